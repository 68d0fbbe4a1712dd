// The driver pay exception list and form on the real server: the client and service
// lookups, the percentage check, the duplicate key, the search box and the refresh list.
#include <gtest/gtest.h>

#include "dictionary/tables/custfile.h"
#include "dictionary/tables/custpayx.h"
#include "dictionary/tables/service.h"
#include "maintenance/services/service_windows.h"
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

// Plays scripted sessions through the pay exception list, its form and the client and service
// selections they open. SetUp loads clients, services and three exceptions whose codes share
// chosen prefixes, so that a partly typed code leads to a known selection. BrowseCUSTPAYX consumes
// the queued script, and stored() and sent are compared once it has returned.
static auto* const servicesPayExceptionsTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("maint_services_payx"));

namespace {

// The stored exceptions as "client service percentage amount", in key order.
V stored() {
  db::Statement st;
  // Orders by client, then service, so the expected lists can be written in a fixed order. A row
  // reads "ACORN OVX 100.00 2.50"; a null would leave its place empty.
  EXPECT_TRUE(st.run("SELECT CLIENT_CODE, SERVICE, PERCENTAGE_RATE, DOLLAR_AMT FROM custpayx ORDER BY 1, 2"));
  V out;
  while (st.fetch())
    out.push_back(st.text(1).value_or("") + " " + st.text(2).value_or("") + " " + st.text(3).value_or("") +
                  " " + st.text(4).value_or(""));
  return out;
}

class PayExceptions : public test::ScriptedTest {
 protected:
  void SetUp() override {
    ScriptedTest::SetUp();
    // Emptying all three tables matters because the selections list clients and services, and a
    // leftover code would change what they show.
    test::emptyTables({"CUSTPAYX", "CUSTFILE", "SERVICE"});
    // The codes are tied to the prefixes the tests type: "AC" fits ACME and ACORN, and "Z" fits
    // ZED alone. Adding a client with one of these beginnings changes the selections.
    for (const char* code : {"ACME", "ACORN", "BETA", "ZED"})
      test::exec("INSERT INTO custfile (CLIENT_CODE, NAME, STATUS) VALUES (?, ?, 'A')",
                 {std::string(code), std::string(code)});
    // "OV" fits two services and is itself none, so typing it must open the selection.
    for (const char* code : {"LOC", "OVN", "OVX"})
      test::exec("INSERT INTO service (SERVICE, DESCR) VALUES (?, ?)",
                 {std::string(code), std::string(code)});
    // The rows cover a percentage alone, an amount alone and both together.
    test::exec(
        "INSERT INTO custpayx (CLIENT_CODE, SERVICE, PERCENTAGE_RATE, DOLLAR_AMT) VALUES ('ACME', 'LOC', 10, "
        "0), ('BETA', 'OVN', 0, 25), ('ZED', 'LOC', 5, 1)");
  }
  test::SentRefreshLists sent;
};

TEST_F(PayExceptions, LookupsFillTheCodesAndTheRecordIsChecked) {
  script.expectWindow("Driver Pay Exceptions")
      .check([](Window& w) {
        EXPECT_EQ(test::listColumn(w, 0), (V{"ACME", "BETA", "ZED"}));
        EXPECT_EQ(test::listColumn(w, 2), (V{"10.00", "0.00", "5.00"}));
        EXPECT_EQ(test::listColumn(w, 3), (V{"0.00", "25.00", "1.00"}));
      })
      .press("&Add")
      .expectWindow("Adding a Pay Exception Record")
      .type("CPX:CLIENT_CODE", "AC")  // no such client: the selection of codes beginning with it
      .expectWindow("Select Client")
      .check([](Window& w) {
        // BETA and ZED are absent because the selection is limited to the typed beginning.
        EXPECT_EQ(test::listColumn(w, 0), (V{"ACME", "ACORN"}));
      })
      .chooseText("List", "ACORN")
      .press("&Select")
      .check([](Window& w) { EXPECT_EQ(clip(w["CPX:CLIENT_CODE"].value), "ACORN"); })
      .type("CPX:SERVICE", "OV")
      .expectWindow("Select Service Code")
      .press("Close")  // back on the field with the typed code
      .check([](Window& w) {
        // Closing the selection without a choice must neither clear the typed code nor move on, so
        // the user can correct it in place.
        EXPECT_EQ(w.focus, w["CPX:SERVICE"].id);
        EXPECT_EQ(clip(w["CPX:SERVICE"].value), "OV");
      })
      .type("CPX:SERVICE", "OVX")  // a service: no selection
      .type("CPX:PERCENTAGE_RATE", "100.01")
      .answer("Invalid Entry", Button::Ok)
      .check([](Window& w) { EXPECT_EQ(w.focus, w["CPX:PERCENTAGE_RATE"].id); })
      .type("CPX:PERCENTAGE_RATE", "100")
      .type("CPX:DOLLAR_AMT", "2.5")
      .press("&OK")
      .check([](Window& w) {
        // The new exception takes its place in client order, between ACME and BETA.
        EXPECT_EQ(test::listColumn(w, 0), (V{"ACME", "ACORN", "BETA", "ZED"}));
      })
      .press("&Add")  // the same client and service again
      .type("CPX:CLIENT_CODE", "ACORN")
      .type("CPX:SERVICE", "OVX")
      .press("&OK")
      .answer("Duplicate Key Error", Button::Ok)
      .press("&Cancel")
      .answer("Save Record", Button::No)
      .press("&Close");
  BrowseCUSTPAYX();
  expectCleanRun();
  const auto shown = script.messages();
  // The three messages are the refused percentage, the duplicate key error and the question about
  // saving. The selection windows do not count as messages.
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].text, "% Rate to Pay Driver must be a number from 0 to 100.");
  // ACORN OVX appears once, with the first entry's values: the limit of 100 was accepted, and the
  // refused second entry changed nothing.
  EXPECT_EQ(stored(),
            (V{"ACME LOC 10.00 0.00", "ACORN OVX 100.00 2.50", "BETA OVN 0.00 25.00", "ZED LOC 5.00 1.00"}));
  EXPECT_EQ(sent.lists(), (V{"|CUSTPAYX|", "|CUSTPAYX|"}));  // the save and the refused one
}

TEST_F(PayExceptions, SearchBoxPositionsOnAClientChosenWhenTheCodeIsNone) {
  // BETA is an existing client, so the list moves there with no selection in between.
  script.type("Search", "BETA")
      .check([](Window& w) { EXPECT_EQ(test::listColumn(w, 0).front(), "BETA"); })
      .type("Search", "Z")  // not a client: chosen from the clients beginning with it
      .expectWindow("Select Client")
      .press("&Select")
      .expectWindow("Driver Pay Exceptions")
      .check([](Window& w) {
        // The chosen code replaces the typed "Z" in the box, and the list is then positioned by
        // it. No row needs choosing before Select, since ZED is the sole match.
        EXPECT_EQ(clip(w["Search"].value), "ZED");
        EXPECT_EQ(test::listColumn(w, 0).front(), "ZED");
      })
      .chooseText("List", "ZED")
      .press("&Edit")
      .expectWindow("Changing a Pay Exception Record")
      .type("CPX:DOLLAR_AMT", "3")
      .press("&OK")
      .chooseText("List", "ZED")
      .press("Delete")
      .answer("Confirm Delete", Button::Yes)
      .press("&Close");
  BrowseCUSTPAYX();
  expectCleanRun();
  // The edit to 3 leaves no trace here because the same row was deleted afterwards.
  EXPECT_EQ(stored(), (V{"ACME LOC 10.00 0.00", "BETA OVN 0.00 25.00"}));
  // One list for the edit and one for the delete.
  EXPECT_EQ(sent.lists(), (V{"|CUSTPAYX|", "|CUSTPAYX|"}));
}

}  // namespace
