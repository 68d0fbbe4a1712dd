// The bulk e-mail on the real server and a real SMTP server on loopback: who each
// client's message goes to by the kind of recipients, the status and the code range,
// contacts only when asked, and the redirect that sends every client's message to one
// mailbox with the client's code and address in its subject.
#include "accounts/periodend/bulk_email.h"

#include <gtest/gtest.h>

#include <memory>

#include "dictionary/library/glo.h"
#include "tests/mail/loopback_smtp.h"
#include "tests/support/dictionary_db.h"
#include "tests/ui/table_rows.h"

using namespace vok;
using namespace vok::periodend;
using V = std::vector<std::string>;

// Sends bulk e-mail to a loopback SMTP server and compares the headers that arrive with the
// recipients each request should give. Clients come from custfile and contacts from custcont,
// while the sender, subject and text come from shared GLO fields. One server serves the whole
// suite, so SetUp clears its messages and fills the tables and fields afresh.
static auto* const bulkEmailTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("periodend_bulk_email"));

namespace {

class BulkEmailToClients : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { smtp = std::make_unique<test::LoopbackSmtp>(); }
  static void TearDownTestSuite() { smtp.reset(); }
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no mail is tried without a
    // server.
    ASSERT_TRUE(smtp->running()) << "the loopback SMTP server (python3-aiosmtpd) did not start";
    smtp->clear();
    test::emptyTables({"CUSTFILE", "CUSTCONT"});
    // A1 has both addresses, A2 is inactive and has only an invoice address, and A3 has none.
    test::exec(
        "INSERT INTO custfile (CLIENT_CODE, NAME, STATUS, EMAIL_ACTIVITY_TO_ADDRESS, "
        "EMAIL_INVOICE_TO_ADDRESS) "
        "VALUES ('A1', 'One', 'A', 'a1@x.test', 'i1@x.test'), ('A2', 'Two', 'I', '', 'i2@x.test'), ('A3', "
        "'Three', 'A', '', '')");
    // Cat takes activity mail and Dog invoices. Eel is marked for both but has no address, so must
    // not appear among the recipients.
    test::exec(
        "INSERT INTO custcont (CLIENT_CODE, NAME, EMAIL_ADDRESS, EMAIL_ACTIVITY, EMAIL_INVOICE) VALUES "
        "('A1', "
        "'Cat', 'c1@x.test', 'Y', 'N'), ('A1', 'Dog', 'c2@x.test', 'N', 'Y'), ('A1', 'Eel', '', 'Y', 'Y')");
    GLO.EMAILSERVER = "127.0.0.1";
    GLO.EMAILPORT = static_cast<std::uint16_t>(smtp->port());
    GLO.EMAILFROM = "office@x.test";
    GLO.EMAILSUBJECT = "Hello";
    GLO.EMAILMESSAGETEXT = "Our new prices";
    GLO.EMAILFILELIST.clear();
    GLO.FIRSTTIME = 0;
  }
  // "to|cc|subject" of every message received, in the order sent.
  static V received() {
    V out;
    for (const auto& m : smtp->received())
      out.push_back(m.header("to") + "|" + m.header("cc") + "|" + m.header("subject"));
    return out;
  }
  static inline std::unique_ptr<test::LoopbackSmtp> smtp;
};

TEST_F(BulkEmailToClients, RecipientsByKindStatusAndRange) {
  // The first two texts of a request are the code range; a start without an end, as in A2, picks
  // that one client. For all addresses, A1's activity address goes in the to header and the rest
  // in cc, while A2's invoice address moves up to the to header. Redirected mail is sent even for
  // A3, which has no address.
  struct Case {
    const char* name;
    BulkEmail request;
    V mails;
  } cases[] = {
      {"all clients, all addresses",
       {"", "", "--Select--", "All", true, false, ""},
       {"a1@x.test|i1@x.test, c1@x.test, c2@x.test|Hello", "i2@x.test||Hello"}},
      {"invoice recipients",
       {"", "", "All", "Invoice Recipients", true, false, ""},
       {"i1@x.test|c2@x.test|Hello", "i2@x.test||Hello"}},
      {"active clients' activity recipients",
       {"", "", "Active", "Activity Recipients", true, false, ""},
       {"a1@x.test|c1@x.test|Hello"}},
      {"one client", {"A2", "", "All", "All", true, false, ""}, {"i2@x.test||Hello"}},
      {"without contacts", {"A1", "A1", "All", "All", false, false, ""}, {"a1@x.test|i1@x.test|Hello"}},
      {"redirected",
       {"", "", "--Select--", "--Select--", true, false, "boss@x.test"},
       {"boss@x.test||(A1: c1@x.test) Hello", "boss@x.test||(A2: ) Hello", "boss@x.test||(A3: ) Hello"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    smtp->clear();
    auto r = sendEmailToClients(c.request);
    ASSERT_TRUE(r.done) << r.message;
    // One message is sent per client however many people are copied in, so the count equals the
    // expected list.
    EXPECT_EQ(r.sent, static_cast<int>(c.mails.size()));
    EXPECT_TRUE(r.failures.empty()) << r.failures.front();
    EXPECT_EQ(received(), c.mails);
    // The redirect puts each client's code in front of the subject, and none of that may stay in
    // the shared field for the next run.
    EXPECT_EQ(GLO.EMAILSUBJECT.view(), "Hello");
  }
}

TEST_F(BulkEmailToClients, AFailedSendIsReportedAndTheRunGoesOn) {
  // Contacts are left out of this request, so the bad address is the only one A1 has.
  test::exec("UPDATE custfile SET EMAIL_INVOICE_TO_ADDRESS = 'not an address' WHERE CLIENT_CODE = 'A1'");
  auto r = sendEmailToClients({"", "", "All", "Invoice Recipients", false, false, ""});
  // A failed message does not make the run itself fail; it is listed in failures, and A2 still
  // gets its mail.
  ASSERT_TRUE(r.done);
  EXPECT_EQ(r.sent, 1);
  ASSERT_EQ(r.failures.size(), 1u);
  // Finding the text at position 0 means it starts with the client's code; the rest of the wording
  // is left open.
  EXPECT_EQ(r.failures[0].rfind("A1: ", 0), 0u) << r.failures[0];
  EXPECT_EQ(received(), (V{"i2@x.test||Hello"}));
}

}  // namespace
