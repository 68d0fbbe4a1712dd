// The milestone notification rules on the real server: the option drop lists, the client
// and service look-ups, the address type, the image file, the view request and the
// search box.
#include <gtest/gtest.h>

#include "dictionary/tables/custfile.h"
#include "dictionary/tables/notify.h"
#include "dictionary/tables/notify_options.h"
#include "dictionary/tables/service.h"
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

// Runs the rule list and its form from scripted input and compares the notify table, the drop
// lists and the refresh lists sent with fixed expectations. SetUp fills the look-up tables with
// codes that share prefixes, so that a partly typed code opens a selection window. The adding and
// changing test goes through the list, whereas the view test loads a rule into the NOTIFY buffer
// itself and calls the form with GLOBALREQUEST set.
static auto* const notifyRulesTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("maint_notify_rules"));

namespace {

// The stored rules as "client|service|action|type|format|login|image", in id order.
V stored() {
  db::Statement st;
  // Number order makes the positions predictable: BETA first, ACME second, and an added rule after
  // them.
  EXPECT_TRUE(
      st.run("SELECT CLIENT_CODE, SERVICE, ACTION, ADDRESS_TYPE, FORMAT, LOGIN, IMAGE_ON_DOC FROM notify "
             "ORDER BY ID"));
  V out;
  while (st.fetch()) {
    std::string row;
    // Columns count from 1. A null and an empty text both come out as nothing between the bars, so
    // BETA without a service reads "BETA||DELIVERY".
    for (int i = 1; i <= 7; ++i) row += (i > 1 ? "|" : "") + st.text(i).value_or("");
    out.push_back(row);
  }
  return out;
}

class NotificationRules : public test::ScriptedTest {
 protected:
  void SetUp() override {
    ScriptedTest::SetUp();
    test::emptyTables({"NOTIFY", "NOTIFY_OPTIONS", "CUSTFILE", "SERVICE"});
    // "ac" begins ACME and ACORN but not BETA, which serves both the client look-up and the search
    // box.
    for (const char* code : {"ACME", "ACORN", "BETA"})
      test::exec("INSERT INTO custfile (CLIENT_CODE, NAME, STATUS) VALUES (?, ?, 'A')",
                 {std::string(code), std::string(code) + " Freight"});
    // "ov" begins OVN and OVX, so it matches no code exactly and has two candidates.
    for (const char* code : {"LOC", "OVN", "OVX"})
      test::exec("INSERT INTO service (SERVICE, DESCR) VALUES (?, ?)",
                 {std::string(code), std::string(code)});
    // Values longer than the rule's fields, and the same value twice.
    test::exec(
        "INSERT INTO notify_options (OPTION_TYPE, OPTION_VALUE) VALUES ('ACTION', 'DELIVERY'), "
        "('ACTION', 'DELIVERED-LATE'), ('FORMAT', 'PDF'), ('FORMAT', 'BRQ'), ('FORMAT', 'BRQ'), "
        "('FILE_NAMING', 'JOBNO-DATE'), ('ACTION', '')");
    // BETA goes in before ACME so that rule-number order and client order differ; otherwise a list
    // sorted the wrong way would still pass.
    test::exec(
        "INSERT INTO notify (CLIENT_CODE, SERVICE, ACTION, ADDRESS, ADDRESS_TYPE, FORMAT, IMAGE_ON_DOC) "
        "VALUES "
        "('BETA', '', 'DELIVERY', 'ops@beta', 'EM', 'PDF', 'c:\\\\logo.gif'), "
        "('ACME', 'LOC', 'DELIVERY', 'a@acme', 'SMS', 'BRQ', '')");
  }
  // Collects the refresh lists sent while a test runs. The rows written by SetUp go in by plain
  // SQL and add nothing to what the tests expect here.
  test::SentRefreshLists sent;
};

TEST_F(NotificationRules, AddLooksUpCodesOffersTheOptionsAndKeepsTheImage) {
  script.expectWindow("Notification records")
      .check([](Window& w) {
        EXPECT_EQ(test::listColumn(w, 0), (V{"BETA", "ACME"}));  // in rule-number order
        EXPECT_EQ(test::listColumn(w, 5), (V{"EM", "SMS"}));
      })
      .press("&Add")
      .expectWindow("Record Will Be Added")
      .check([](Window& w) {
        // The form shows "Email" where the table holds "EM"; the edit of BETA further down shows
        // the same pair from the stored side.
        EXPECT_EQ(w["JNOT:ADDRESS_TYPE"].value, "Email");  // a new rule is an e-mail rule
        // The choices come sorted and cut to the ten characters of the field: "DELIVERED-LATE"
        // becomes "DELIVERED-". The blank option is kept and sorts first.
        EXPECT_EQ(w["JNOT:ACTION"].choices, (V{"", "DELIVERED-", "DELIVERY"}));
        // A value stored twice is offered twice, as nothing removes duplicates.
        EXPECT_EQ(w["JNOT:FORMAT"].choices, (V{"BRQ", "BRQ", "PDF"}));
        EXPECT_EQ(w["JNOT:FILE_NAMING"].choices, (V{"JOBNO-DATE"}));
        // A new rule shows no number while it is being entered.
        EXPECT_EQ(clip(left(w["JNOT:ID"].value)), "");
      })
      .type("JNOT:CLIENT_CODE", "ac")  // no such client: chosen among those beginning with it
      .expectWindow("Select Client")
      .chooseText("List", "ACORN")
      .press("&Select")
      .check([](Window& w) {
        // The selected code replaces the typed letters, and the client's name is fetched with it.
        EXPECT_EQ(clip(w["JNOT:CLIENT_CODE"].value), "ACORN");
        EXPECT_EQ(clip(w["CST:NAME"].value), "ACORN Freight");
      })
      .type("JNOT:SERVICE", "ov")
      .expectWindow("Select Service Code")
      .press("Close")  // refused: back on the field with the typed code
      .check([](Window& w) {
        // Unlike the client above, closing the service selection leaves the typed text in place,
        // in capitals.
        EXPECT_EQ(w.focus, w["JNOT:SERVICE"].id);
        EXPECT_EQ(clip(w["JNOT:SERVICE"].value), "OV");
      })
      .type("JNOT:SERVICE", "OVX")
      .type("JNOT:ACTION", "DELIVERED-")
      .type("JNOT:FORMAT", "BRQ")
      .type("JNOT:ADDRESS", "ftp.example")
      .type("JNOT:ADDRESS_TYPE", "FTP")
      .type("JNOT:LOGIN", "user1")
      .press("ImageLookup")
      .answerFile("c:\\img\\pod.jpg")
      .check([](Window& w) { EXPECT_EQ(clip(w["JNOT:IMAGE_ON_DOC"].value), "c:\\img\\pod.jpg"); })
      .press("&OK")
      .expectWindow("Notification records")
      .check([](Window& w) {
        // The list still stands in rule-number order, so the added rule comes last, although ACORN
        // would sort between the other two by client.
        EXPECT_EQ(test::listColumn(w, 0), (V{"BETA", "ACME", "ACORN"}));
      })
      .chooseText("List", "BETA")
      .press("&Edit")
      .expectWindow("Record Will Be Changed")
      .check([](Window& w) {
        EXPECT_EQ(w["JNOT:ADDRESS_TYPE"].value, "Email");
        EXPECT_EQ(clip(w["CST:NAME"].value), "BETA Freight");
      })
      .press("ImageLookup")
      .answerFile(std::nullopt)  // a cancelled dialog clears the path it had
      .press("&OK")
      .press("&Close");
  BrowseNOTIFY();
  expectCleanRun();
  // BETA lost its logo path through the cancelled file dialog. ACORN's login was typed as "user1"
  // and is stored in capitals.
  EXPECT_EQ(stored(), (V{"BETA||DELIVERY|EM|PDF||", "ACME|LOC|DELIVERY|SMS|BRQ||",
                         "ACORN|OVX|DELIVERED-|FTP|BRQ|USER1|c:\\img\\pod.jpg"}));
  // One list per save, for the added rule and the changed one, each naming the table twice.
  EXPECT_EQ(sent.lists(), (V{"|NOTIFY|NOTIFY|", "|NOTIFY|NOTIFY|"}));
}

TEST_F(NotificationRules, TheClientIsRequiredAndAViewWritesNothing) {
  script.press("&Add")
      .press("&OK")  // no client: the selection opens, and cancelling it refuses the rule
      .expectWindow("Select Client")
      .press("Cancel")
      .expectWindow("Record Will Be Added")
      .check([](Window& w) { EXPECT_EQ(w.focus, w["JNOT:CLIENT_CODE"].id); })
      .press("&Cancel")
      .press("&Close");
  BrowseNOTIFY();
  expectCleanRun();
  EXPECT_EQ(stored().size(), 2u);

  db::Statement id;
  // The inserts give no ID, so the number has to be read back before the rule can be fetched by
  // it.
  ASSERT_TRUE(id.run("SELECT ID FROM notify WHERE CLIENT_CODE = 'BETA'"));
  ASSERT_TRUE(id.fetch());
  const std::string betaId = id.text(1).value_or("");
  ACCESS_NOTIFY.open();
  // The key field is set in the shared buffer, and a fetch that returns 0 fills the rest of the
  // record there for the form to show.
  NOTIFY.ID = static_cast<std::uint32_t>(std::stoul(betaId));
  ASSERT_EQ(ACCESS_NOTIFY.tryFetch(NOTIFY.REC_ID_KEY), 0);
  ACCESS_NOTIFY.close();
  script.expectWindow("View Record")
      .check([betaId](Window& w) {
        // Text fields are read-only in a view, while the address type and the image button are
        // disabled altogether.
        EXPECT_TRUE(w["JNOT:CLIENT_CODE"].readOnly);
        EXPECT_TRUE(w["JNOT:PASSWORD"].readOnly);
        EXPECT_TRUE(w["JNOT:ADDRESS_TYPE"].disabled);
        EXPECT_TRUE(w["ImageLookup"].disabled);
        EXPECT_EQ(clip(left(w["JNOT:ID"].value)), betaId);
      })
      .type("JNOT:SERVICE", "ZZZ")  // read-only: no selection window opens
      .press("&OK");
  // Set immediately before the call, since the browse above worked with the same global.
  GLOBALREQUEST = request::View;
  UpdateNOTIFY();
  expectCleanRun();
  // OK on a viewed record still reports Cancelled, so a caller sees that nothing was saved.
  EXPECT_EQ(GLOBALRESPONSE, response::Cancelled);
  EXPECT_EQ(stored()[0], "BETA||DELIVERY|EM|PDF||c:\\logo.gif");
  // Covers both halves of the test: neither the abandoned new rule nor the view sent a refresh.
  EXPECT_TRUE(sent.lists().empty());
}

TEST_F(NotificationRules, SearchFiltersTheClientOrderInCapitals) {
  // Added last, so by number the rows run BETA, ACME, ACORN; only a switch to client order gives
  // the sequence expected below.
  test::exec(
      "INSERT INTO notify (CLIENT_CODE, ACTION, ADDRESS, ADDRESS_TYPE, FORMAT) VALUES "
      "('ACORN', 'DELIVERY', 'x@acorn', 'EM', 'PDF')");
  // A click on the first column's header changes the order to client code, which the search text
  // then filters by prefix.
  script.clickHeader("List", 0)
      .check([](Window& w) {
        EXPECT_EQ(test::listColumn(w, 0), (V{"ACME", "ACORN", "BETA"}));
      })
      .type("Locator", "ac")
      .check([](Window& w) {
        // The lower-case "ac" is turned into capitals in the box itself and leaves the two clients
        // that begin with it.
        EXPECT_EQ(w["Locator"].value, "AC");
        EXPECT_EQ(test::listColumn(w, 0), (V{"ACME", "ACORN"}));
      })
      .press("ClearLocator")
      .check([](Window& w) { EXPECT_EQ(test::listColumn(w, 0).size(), 3u); })
      .press("&Close");
  BrowseNOTIFY();
  expectCleanRun();
}

}  // namespace
