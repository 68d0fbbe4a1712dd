// The partner XML notification addresses on the real server: the setting name built from
// the client code, the address check, the stored code shown on a change, a name without
// the prefix, and the duplicate client.
#include <gtest/gtest.h>

#include "dictionary/tables/custfile.h"
#include "dictionary/tables/systable.h"
#include "maintenance/notify/notify_windows.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/ui/request.h"
#include "platform/ui/window.h"
#include "tests/ui/sent_refresh_lists.h"
#include "tests/ui/table_rows.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using V = std::vector<std::string>;

// Plays scripted user input into the address list and its form against a test database, then
// compares the systable rows with what that input should have left. A windowed test queues its
// steps on the fixture's script, calls the window procedure that consumes them, and then checks
// the run and the table. The record buffer SYSTABLE and the globals GLOBALREQUEST and
// GLOBALRESPONSE are shared with the form, so a test that calls the form directly fills them
// first.
static auto* const notifyPartnerAddressesTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("maint_notify_partner"));

namespace {

// Forty characters with the closing space, so a ten-character client code brings the name to
// exactly fifty.
const std::string kPrefix = "QDEX-XML Email Notification For Account ";

// Every stored setting as "name=value", in name order.
V storedAddresses() {
  db::Statement st;
  // EXPECT and not ASSERT, because a failing ASSERT returns without a value and this helper has to
  // return rows.
  EXPECT_TRUE(st.run("SELECT VARIABLENAME, VARIABLEVALUE FROM systable ORDER BY VARIABLENAME"));
  // The name is clipped of its padding but the value is not, and a null value reads as empty text.
  V out;
  while (st.fetch()) out.push_back(clip(st.text(1).value_or("")) + "=" + st.text(2).value_or(""));
  return out;
}

class PartnerAddresses : public test::ScriptedTest {
 protected:
  void SetUp() override {
    ScriptedTest::SetUp();
    // Both tables start empty, since the tests compare whole row lists and fixed positions in
    // them.
    test::emptyTables({"SYSTABLE", "CUSTFILE"});
    // ABC and ABCDEFGHIJ share their first letters, so typing "ab" leaves a choice to make, while
    // "abc" meets one code exactly.
    for (const char* code : {"ABC", "ABCDEFGHIJ", "XYZ"})
      test::exec("INSERT INTO custfile (CLIENT_CODE, NAME, STATUS) VALUES (?, ?, 'A')",
                 {std::string(code), std::string(code)});
    // One setting carries the prefix and one does not, which proves that the list filters. The
    // path is escaped for C++ and again for SQL, so four backslashes here reach the table as one.
    test::exec(
        "INSERT INTO systable (VARIABLENAME, VARIABLEVALUE) VALUES (?, 'ops@xyz'), ('Milestone Files "
        "Folder', "
        "'c:\\\\out')",
        {kPrefix + "XYZ"});
  }
  test::SentRefreshLists sent;
};

TEST(PartnerAddressName, IsThePrefixAndTheCodePaddedToFifty) {
  // ABC takes seven blanks, 40 + 3 + 7 = 50. An empty or blank code gives an empty name, not the
  // bare prefix.
  const struct {
    const char* code;
    std::string name;
  } cases[] = {{"ABC", kPrefix + "ABC       "}, {"ABCDEFGHIJ", kPrefix + "ABCDEFGHIJ"}, {"", ""}, {"  ", ""}};
  for (const auto& c : cases) EXPECT_EQ(maint::qdexNotificationName(c.code), c.name) << c.code;
}

TEST_F(PartnerAddresses, AddBuildsTheNameAndChecksTheAddress) {
  script.expectWindow("QDEX XML Email Notification for Account")
      .check(
          [](Window& w) { EXPECT_EQ(test::listColumn(w, 0), (V{kPrefix + "XYZ"})); })  // only these settings
      .press("Add")
      .expectWindow("Record Will Be Added")
      .type("SELECTED_CLIENT_CODE", "abc")
      .check([](Window& w) { EXPECT_EQ(w["SYS:VARIABLENAME"].value, kPrefix + "ABC       "); })
      .type("SELECTED_CLIENT_CODE", "")  // blanking the code blanks the name
      .check([](Window& w) { EXPECT_EQ(clip(w["SYS:VARIABLENAME"].value), ""); })
      .type("SELECTED_CLIENT_CODE", "ab")  // no such client: chosen among those beginning with it
      .expectWindow("Select Client")
      .chooseText("List", "ABCDEFGHIJ")
      .press("&Select")
      .check([](Window& w) { EXPECT_EQ(w["SYS:VARIABLENAME"].value, kPrefix + "ABCDEFGHIJ"); });
  // Refused addresses, then one that merely ends in "@".
  for (const char* bad : {"@abc.com", "nobody"})
    script.type("SYS:VARIABLEVALUE", bad)
        .press("&OK")
        .answer("Invalid email address", Button::Ok)
        .check([](Window& w) { EXPECT_EQ(w.focus, w["SYS:VARIABLEVALUE"].id); });
  // "ops@" passes with nothing after the sign, while "@abc.com" was refused for having nothing
  // before it. The second record builds the name that SetUp already stored for XYZ, so its save
  // fails on the key and the form stays open until it is cancelled.
  script.type("SYS:VARIABLEVALUE", "ops@")
      .press("&OK")
      .expectWindow("QDEX XML Email Notification for Account")
      .press("Add")
      .type("SELECTED_CLIENT_CODE", "XYZ")  // the same client twice
      .type("SYS:VARIABLEVALUE", "other@xyz")
      .press("&OK")
      .answer("Duplicate Key Error", Button::Ok)
      .press("&Cancel")
      .answer("Changes will be lost!", Button::Yes)
      .press("&Close");
  BrowseQDEX_XML_EMAIL_NOTIFICATION();
  expectCleanRun();
  // XYZ still has its first address, so the refused duplicate did not overwrite the row.
  EXPECT_EQ(storedAddresses(),
            (V{"Milestone Files Folder=c:\\out", kPrefix + "ABCDEFGHIJ=ops@", kPrefix + "XYZ=ops@xyz"}));
  EXPECT_EQ(sent.lists(), (V{"|SYSTABLE|", "|SYSTABLE|"}));  // the save and the refused duplicate
}

TEST_F(PartnerAddresses, ChangeShowsTheStoredClientAndKeepsIt) {
  test::exec("INSERT INTO systable (VARIABLENAME, VARIABLEVALUE) VALUES (?, 'a@abc')",
             {kPrefix + "ABCDEFGHIJ"});
  // The form gets no client code from the table here; it has to recover it from the stored name
  // behind the prefix.
  script.chooseText("List", kPrefix + "ABCDEFGHIJ")
      .press("Edit")
      .expectWindow("Record Will Be Changed")
      .check([](Window& w) {
        EXPECT_EQ(clip(w["SELECTED_CLIENT_CODE"].value), "ABCDEFGHIJ");
        EXPECT_TRUE(w["SELECTED_CLIENT_CODE"].disabled);
        EXPECT_EQ(w.focus, w["SYS:VARIABLEVALUE"].id);
      })
      .type("SYS:VARIABLEVALUE", "b@abc")
      .press("&OK")
      .press("&Close");
  BrowseQDEX_XML_EMAIL_NOTIFICATION();
  expectCleanRun();
  // Position 1 in name order: "Milestone Files Folder" sorts first and XYZ last.
  EXPECT_EQ(storedAddresses()[1], kPrefix + "ABCDEFGHIJ=b@abc");
}

TEST_F(PartnerAddresses, ANameWithoutThePrefixIsNotOpened) {
  // A standing answer, because the loop below raises the same message once per request.
  script.answerAlways("Error on editing record", Button::Ok);
  // The record is put straight into the buffer, without a list, since the list would not offer a
  // name that lacks the prefix.
  SYSTABLE.VARIABLENAME = std::string_view("Milestone Files Folder");
  SYSTABLE.VARIABLEVALUE = std::string_view("c:\\out");
  for (int request : {request::Change, request::View}) {
    GLOBALREQUEST = static_cast<std::uint8_t>(request);
    UpdateQDEX_XML_EMAIL_NOTIFICATION();
    EXPECT_EQ(GLOBALRESPONSE, response::Cancelled);
  }
  expectCleanRun();
  const auto shown = script.messages();
  // ASSERT guards the indexing below: one message for Change and one for View.
  ASSERT_EQ(shown.size(), 2u);
  // rfind with position 0 tests that the text begins with these words, whatever detail follows
  // them.
  EXPECT_EQ(shown[0].text.rfind("Error on editing record: ", 0), 0u);
  EXPECT_TRUE(script.opened().empty());
}

TEST_F(PartnerAddresses, AddWithoutAClientAsksForOne) {
  // The address is a valid one, so the missing client is the one thing left to stop the save.
  script.press("Add")
      .type("SYS:VARIABLEVALUE", "x@y")
      .press("&OK")
      .expectWindow("Select Client")
      .press("Cancel")
      .expectWindow("Record Will Be Added")
      .check([](Window& w) { EXPECT_EQ(w.focus, w["SELECTED_CLIENT_CODE"].id); })
      .press("&Cancel")
      .answer("Changes will be lost!", Button::Yes)
      .press("&Close");
  BrowseQDEX_XML_EMAIL_NOTIFICATION();
  expectCleanRun();
  // Just the two rows from SetUp remain.
  EXPECT_EQ(storedAddresses().size(), 2u);
}

}  // namespace
