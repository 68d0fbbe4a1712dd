// The entries of the "Select Email Address" window from a client's contacts and its two
// recipients, on the real server.
#include "services/mail/client_addresses.h"

#include <gtest/gtest.h>

#include "dictionary/tables/custfile.h"
#include "platform/db/statement.h"
#include "tests/support/dictionary_db.h"

using namespace vok;

// GoogleTest takes ownership of the environment, so nothing here deletes it. Registration happens
// during static initialisation, before the tests run.
static auto* const clientAddressesTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("mail_clients"));

namespace {
// Returns void because ASSERT_TRUE leaves the function with a bare return. A failure ends this
// helper only; the calling test goes on.
void putContact(const std::string& client, const std::string& name, const std::string& address) {
  db::Statement st;
  ASSERT_TRUE(st.run("INSERT INTO custcont (CLIENT_CODE, NAME, EMAIL_ADDRESS) VALUES (?, ?, ?)",
                     {client, name, address}))
      << st.error().describe();
}
}  // namespace

TEST(ClientEmailChoices, ContactsThenRecipientsNotYetListedInNameOrder) {
  test::emptyTables({"CUSTCONT"});
  putContact("ACME", "Zoe Accounts", "zoe@acme.test");
  putContact("ACME", "Bob Ops", "bob@acme.test");
  // Belongs to a client no case asks for, so it would show up if the lookup ignored the client
  // code.
  putContact("OTHER", "Carl", "carl@other.test");
  putContact("O'NEIL", "Dan", "dan@oneil.test");

  struct Case {
    const char* client;
    const char* activityName;
    const char* invoiceName;
    std::vector<std::pair<std::string, std::string>> expected;
  } cases[] = {
      {"ACME",
       "Anna Activity",
       "Bob Ops",
       {{"Anna Activity", "activity@acme.test"},
        {"Bob Ops", "bob@acme.test"},
        {"Zoe Accounts", "zoe@acme.test"}}},
      {"NOCONTACTS",
       "Anna Activity",
       "Ivan Invoice",
       {{"Anna Activity", "activity@acme.test"}, {"Ivan Invoice", "invoice@acme.test"}}},
      {"O'NEIL", "", "", {{"Dan", "dan@oneil.test"}}},
  };
  for (const auto& c : cases) {
    // The recipients come from this global record, not from a row. Both addresses stay filled in
    // every case, so O'NEIL shows that an empty name alone keeps a recipient out.
    CUSTFILE.EMAIL_ACTIVITY_TO_NAME = c.activityName;
    CUSTFILE.EMAIL_ACTIVITY_TO_ADDRESS = "activity@acme.test";
    CUSTFILE.EMAIL_INVOICE_TO_NAME = c.invoiceName;
    CUSTFILE.EMAIL_INVOICE_TO_ADDRESS = "invoice@acme.test";
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& e : mail::clientEmailChoices(c.client)) got.emplace_back(e.name, e.address);
    EXPECT_EQ(got, c.expected) << c.client;
  }
}
