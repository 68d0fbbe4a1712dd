// The job references list and form on the real `INV_REFS` table: add, change, delete
// and view; a duplicate reference refused with the form kept open; the refresh list;
// cancelling sends none; the history key.
#include <gtest/gtest.h>

#include "dictionary/tables/inv_refs.h"
#include "jobs/subrecords/job_references.h"
#include "platform/ui/request.h"
#include "tests/jobs_subrecords/subrecord_test_support.h"

using namespace vok;
using namespace vok::ui;

// Drives the job references list and its form through scripted events, then checks three results:
// the rows on screen, the rows in the table and the refresh lists sent. Steps are queued on an
// event source first and run only when `BrowseINV_REFS` or `UpdateINV_REFS` is called. A test that
// needs a second run installs a local event source and puts the fixture's `script` back before
// that local one goes out of scope.
static auto* const referencesTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("subrecord_references"));

namespace {

class References : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"INV", "INV_REFS"});
    test::exec("INSERT INTO inv (JOB_NO) VALUES (10), (11), (12)");  // the references' jobs, as stored
    // The row of job 11 is a control: it must stay out of the list of job 10 and come through each
    // test unchanged.
    test::exec(
        "INSERT INTO inv_refs (JOB_NO, REFERENCE, ITEMS, WEIGHT, CUBIC) VALUES (10, 'PO-1', 2, 12.5, 0.250), "
        "(11, 'OTHER', 1, 1, 0)");
  }
  // Sorting by job and reference keeps the expected text independent of the order in which rows
  // were added.
  std::vector<std::string> stored() {
    return test::column(
        "SELECT CONCAT_WS('/', JOB_NO, REFERENCE, ITEMS, WEIGHT, CUBIC) FROM inv_refs ORDER BY JOB_NO, "
        "REFERENCE");
  }
  // Google Test builds a new fixture for each test, so the counts of lists below start from
  // nothing.
  test::SentRefreshLists sent;
};

}  // namespace

TEST_F(References, AddChangeViewAndDeleteFromTheJobsList) {
  script.expectWindow("References")
      .check([](Window& w) {
        EXPECT_EQ(test::rowsShown(w), (std::vector<std::string>{"PO-1|2|12.5|0.250|10"}));
      })
      .press("&Add")
      .expectWindow("Record Will Be Added")
      .check([](Window& w) {
        EXPECT_EQ(clip(left(w["INVR:JOB_NO"].value)), "10");
      })  // primed with the list's job
      .type("INVR:REFERENCE", "PO-2")
      .type("INVR:ITEMS", "3")
      .type("INVR:WEIGHT", "7.2")
      .type("INVR:CUBIC", "1.5")
      .press("&OK")
      .check([](Window& w) {
        // Typed numbers come back with the field's decimals: weight 7.2 keeps one, cubic 1.5 is
        // shown as 1.500.
        EXPECT_EQ(test::rowsShown(w),
                  (std::vector<std::string>{"PO-1|2|12.5|0.250|10", "PO-2|3|7.2|1.500|10"}));
      })
      .chooseText("List", "PO-1")
      .press("&Edit")
      .expectWindow("Record Will Be Changed")
      .type("INVR:ITEMS", "4")
      .press("&OK")
      .chooseText("List", "PO-2")
      .press("Delete")
      .answer("Confirm Delete", Button::Yes)
      .check([](Window& w) {
        EXPECT_EQ(test::rowsShown(w), (std::vector<std::string>{"PO-1|4|12.5|0.250|10"}));
      })
      .press("Close");
  BrowseINV_REFS(10);
  expectCleanRun();
  EXPECT_EQ(stored(), (std::vector<std::string>{"10/PO-1/4/12.5/0.250", "11/OTHER/1/1.0/0.000"}));
  // One list each for the add, the change and the delete.
  EXPECT_EQ(sent.lists(), std::vector<std::string>(3, "|INV_REFS|INV_REFS|"));

  // View: the five fields are read-only and OK only closes.
  ScriptedEventSource s;
  setEventSource(&s);
  s.expectWindow("View Record")
      .check([](Window& w) {
        for (const char* f : {"INVR:JOB_NO", "INVR:REFERENCE", "INVR:ITEMS", "INVR:WEIGHT", "INVR:CUBIC"})
          EXPECT_TRUE(w[f].readOnly) << f;
      })
      .press("&OK");
  // Here the form is opened without the list, so the record must first be read into the buffer by
  // its job and reference key.
  INV_REFS.JOB_NO = 10;
  INV_REFS.REFERENCE = "PO-1";
  ASSERT_EQ(ACCESS_INV_REFS.open(), 0);
  ASSERT_EQ(ACCESS_INV_REFS.fetch(INV_REFS.JOB_NO_KEY), 0);
  // The form takes its mode from this global, so it has to be set before the call.
  GLOBALREQUEST = request::View;
  UpdateINV_REFS(10);
  ACCESS_INV_REFS.close();
  // Viewing reports Cancelled even though OK was pressed, since nothing was saved.
  EXPECT_EQ(GLOBALRESPONSE, response::Cancelled);
  EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
  setEventSource(&script);
}

// PO-1 already exists on job 10, so the first OK is refused; the script then expects the same form
// again, replaces the reference with PO-3 and saves.
TEST_F(References, DuplicateReferenceIsRefusedAndTheFormStaysOpen) {
  script.press("&Add")
      .type("INVR:REFERENCE", "PO-1")
      .press("&OK")
      .answer("Duplicate Key Error", Button::Ok)
      .expectWindow("Record Will Be Added")
      .type("INVR:REFERENCE", "PO-3")
      .press("&OK")
      .press("Close");
  BrowseINV_REFS(10);
  expectCleanRun();
  // PO-3 is stored once, with zeros for the numbers that were not typed, and the original PO-1
  // keeps its values.
  EXPECT_EQ(stored(), (std::vector<std::string>{"10/PO-1/2/12.5/0.250", "10/PO-3/0/0.0/0.000",
                                                "11/OTHER/1/1.0/0.000"}));
  // The same reference on another job is no duplicate.
  ScriptedEventSource s;
  setEventSource(&s);
  s.check([](Window& w) { EXPECT_TRUE(test::rowsShown(w).empty()); })
      .press("&Add")
      .type("INVR:REFERENCE", "PO-1")
      .press("&OK")
      .press("Close");
  // Job 12 starts with no references, and PO-1 is accepted there although job 10 holds it: the
  // reference has to be unique within a job only.
  BrowseINV_REFS(12);
  EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
  EXPECT_EQ(test::column("SELECT REFERENCE FROM inv_refs WHERE JOB_NO = 12"),
            (std::vector<std::string>{"PO-1"}));
  setEventSource(&script);
}

// The cancelled form comes first so that the check in the middle of the script sees no list sent
// yet. PO-5 is then saved with weight 33.3, and Ctrl+H in the weight of the next form fills in
// that value.
TEST_F(References, CancelSendsNoRefreshListAndHistoryKeyRepeatsTheLastReference) {
  script.press("&Add")
      .type("INVR:REFERENCE", "DROPPED")
      .press("&Cancel")
      .answer("Changes will be lost!", Button::Yes)
      .check([&](Window&) { EXPECT_TRUE(sent.lists().empty()); })
      .press("&Add")
      .type("INVR:REFERENCE", "PO-5")
      .type("INVR:WEIGHT", "33.3")
      .press("&OK")
      .press("&Add")
      .type("INVR:REFERENCE", "PO-6")
      .key(Key::CtrlH, "INVR:WEIGHT")
      .press("&OK")
      .press("Close");
  BrowseINV_REFS(10);
  expectCleanRun();
  // PO-6 has 33.3 although no weight was typed for it, and DROPPED is absent.
  EXPECT_EQ(test::column(
                "SELECT CONCAT(REFERENCE, '/', WEIGHT) FROM inv_refs WHERE JOB_NO = 10 ORDER BY REFERENCE"),
            (std::vector<std::string>{"PO-1/12.5", "PO-5/33.3", "PO-6/33.3"}));
  // Two saved adds; the cancelled one contributes nothing.
  EXPECT_EQ(sent.lists().size(), 2u);
}
