// Record navigation from a form called by its list: the record buttons save as OK
// does, and the list calls the form again for the row in that direction, reading
// pages as it goes; a refused save stays on the record; forms not called by a list for
// a change or a view have no record buttons.
#include <gtest/gtest.h>

#include "dictionary/tables/service.h"
#include "platform/base/error_object.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/ui/patterns/key_browse.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/request.h"
#include "tests/ui/service_rows.h"
#include "tests/ui/service_windows.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;

static auto* const recordNavigationTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("ui_record_nav"));

namespace {

// What the form shows and which record buttons it offers.
struct FormState {
  std::string code;
  bool first, prior, next, last;
};

FormState stateOf(Window& w) {
  auto on = [&](const char* name) {
    const Control* c = w.find(name);
    return c && c->usable();
  };
  return {clip(w["SER:SERVICE"].value), on("FirstRecord"), on("PriorRecord"), on("NextRecord"),
          on("LastRecord")};
}

void expectForm(Window& w, const std::string& code, bool backwards, bool forwards) {
  FormState s = stateOf(w);
  EXPECT_EQ(w.title, "Record Will Be Changed");
  EXPECT_EQ(s.code, code);
  EXPECT_EQ(s.first, backwards) << code;
  EXPECT_EQ(s.prior, backwards) << code;
  EXPECT_EQ(s.next, forwards) << code;
  EXPECT_EQ(s.last, forwards) << code;
}

class RecordNavigation : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"SERVICE"});
    for (const char* code : {"A1", "A2", "A3", "A4", "A5"})
      ASSERT_TRUE(db::Connection::forThread().execute("INSERT INTO service (SERVICE, DESCR) VALUES (?, ?)",
                                                      {std::string(code), std::string("Service ") + code}));
  }
};

}  // namespace

TEST_F(RecordNavigation, RecordButtonsSaveAndMoveAcrossPages) {
  // Two rows a page, so that next and prior cross pages and last reads the final page.
  script.listRows("List", 2)
      .resize(300, 120)
      .check([](Window& w) { EXPECT_EQ(w.listOf(w["List"]).rows.size(), 2u); })
      .chooseText("List", "A1")
      .press("&Edit")
      .check([](Window& w) {
        expectForm(w, "A1", false, true);
        EXPECT_EQ(ErrorManager::current()->procedureName(), "UpdateSERVICE");
      })
      .type("SER:DESCR", "Changed on the way")
      .press("NextRecord")
      .check([](Window& w) {
        expectForm(w, "A2", true, true);
        EXPECT_EQ(test::storedServiceDescr("A1"), "Changed on the way");  // saved before moving on
      })
      .press("NextRecord")  // over the page's end
      .check([](Window& w) { expectForm(w, "A3", true, true); })
      .press("LastRecord")
      .check([](Window& w) { expectForm(w, "A5", true, false); })
      .press("PriorRecord")
      .check([](Window& w) { expectForm(w, "A4", true, true); })
      .press("FirstRecord")
      .check([](Window& w) { expectForm(w, "A1", false, true); })
      .press("Cancel")
      .check([](Window& w) {
        EXPECT_EQ(w.title, "Service Codes");
        const ListModel& m = w.listOf(w["List"]);
        ASSERT_TRUE(m.hasSelection());
        EXPECT_EQ(clip(m.rows[m.selected].cells[0].text), "A1");  // the list stands on the last record shown
        EXPECT_EQ(ErrorManager::current()->procedureName(), "BrowseSERVICE");
      })
      .press("Close");
  test::BrowseSERVICE();
  expectCleanRun();
  for (const char* code : {"A2", "A3", "A4", "A5"})
    EXPECT_EQ(test::storedServiceDescr(code), std::string("Service ") + code);
}

TEST_F(RecordNavigation, ARefusedSaveStaysOnTheRecordAndALaterOkDoesNotMove) {
  script.chooseText("List", "A1")
      .press("&Edit")
      .type("SER:SERVICE", "A3")  // a duplicate key: the save is refused
      .press("NextRecord")
      .answer("Duplicate Key Error", Button::Ok)
      .check([](Window& w) { expectForm(w, "A3", false, true); })
      .type("SER:SERVICE", "A1")
      .type("SER:DESCR", "Fixed")
      .press("OK")
      .check([](Window& w) { EXPECT_EQ(w.title, "Service Codes"); })  // OK ends at the list
      .press("Close");
  test::BrowseSERVICE();
  expectCleanRun();
  EXPECT_EQ(test::storedServiceDescr("A1"), "Fixed");
}

TEST_F(RecordNavigation, NothingMovesPastTheEnds) {
  script.chooseText("List", "A5")
      .press("&Edit")
      .press("NextRecord")  // disabled at the last row: the press is dropped
      .check([](Window& w) { expectForm(w, "A5", true, false); })
      .press("Cancel")
      .press("Close");
  test::BrowseSERVICE();
  expectCleanRun();
}

TEST_F(RecordNavigation, FormsNotCalledByAListForAChangeHaveNoRecordButtons) {
  script.press("&Add")
      .check([](Window& w) {
        EXPECT_EQ(w.title, "Record Will Be Added");
        EXPECT_EQ(w.find("NextRecord"), nullptr);
      })
      .press("Cancel")
      .press("Close");
  test::BrowseSERVICE();
  // Called straight for a change, with no list behind it.
  script
      .check([](Window& w) {
        EXPECT_EQ(w.title, "Record Will Be Changed");
        EXPECT_EQ(w.find("NextRecord"), nullptr);
      })
      .press("Cancel");
  SERVICE.SERVICE = "A2";
  ASSERT_EQ(ACCESS_SERVICE.tryFetch(SERVICE.BY_SERVICE), Level::Benign);
  GLOBALREQUEST = request::Change;
  test::UpdateSERVICE();
  expectCleanRun();
}

TEST_F(RecordNavigation, FormsTakeTheirDesignAsLeastSize) {
  script
      .check([](Window& w) {
        EXPECT_EQ(w.minWidth, 220);
        EXPECT_EQ(w.minHeight, 140);
      })
      .press("Cancel");
  GLOBALREQUEST = request::Insert;
  test::UpdateSERVICE();
  expectCleanRun();
}

// The same moves on a list read in key order through the access object.
TEST_F(RecordNavigation, AKeyOrderListMovesTheSameWay) {
  Window w("Services in key order", {0, 0, 200, 150});
  Control& list = w.list("List");
  Control& change = w.button("Change", "&Edit");
  Control& close = w.button("Close", "Close");
  KeyBrowse rows(w, list, ACCESS_SERVICE, SERVICE.BY_SERVICE);
  rows.addColumn("Code", &dict::SERVICE_Record::SERVICE, "@s10");
  rows.model().pageRows = 2;
  ListWindow browse("BrowseServicesByKey", w, RELATE_SERVICE, rows, list);
  browse.setButtons({.change = &change, .close = &close});
  browse.setForm([] { test::UpdateSERVICE(); });
  script.chooseText("List", "A2")
      .press("&Edit")
      .press("LastRecord")
      .check([](Window& f) { expectForm(f, "A5", true, false); })
      .press("PriorRecord")
      .check([](Window& f) { expectForm(f, "A4", true, true); })
      .press("PriorRecord")  // back over the page's start
      .check([](Window& f) { expectForm(f, "A3", true, true); })
      .press("FirstRecord")
      .check([](Window& f) { expectForm(f, "A1", false, true); })
      .press("NextRecord")
      .check([](Window& f) { expectForm(f, "A2", true, true); })
      .press("Cancel")
      .press("Close");
  browse.run();
  expectCleanRun();
}
