// The job's container list and form, and the container tracking list, on the real
// `INV_CONT` table: add, change, delete and view; the radio values; the refresh list;
// cancelling writes nothing; the tracking list's selection; a container added from the
// tracking list is never stored without a job.
#include <gtest/gtest.h>

#include "dictionary/tables/container_type.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_cont.h"
#include "jobs/subrecords/container_form.h"
#include "jobs/subrecords/container_tracking.h"
#include "jobs/subrecords/job_containers.h"
#include "platform/ui/request.h"
#include "tests/jobs_subrecords/subrecord_test_support.h"

using namespace vok;
using namespace vok::ui;

// Drives the job's container list, the entry form and the tracking list with scripted events, then
// compares the rows left in the table. A test queues its whole script first, because the Browse or
// Update call plays it through and returns only when the windows are closed. Checks inside a
// script therefore see the open window, while the database and refresh-list checks come after the
// call. The record buffer and the request and response values are globals shared with the forms,
// so a test that calls a form directly must set them itself.
static auto* const containersTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("subrecord_containers"));

namespace {

// Compared as whole text, so the order of the names counts. One copy is expected for each save
// attempt or delete, and a refused save sends one too.
const char* const kContainerRefresh = "|INV_CONT|INV_CONT|CONTAINER_TYPE|";

class Containers : public test::ScriptedTest {
 protected:
  // Jobs 30 and 31 each hold one container at position 1, so a list that failed to keep to its job
  // would show OTHERJOB.
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"INV_CONT", "CONTAINER_TYPE", "INV"});
    // Stored with 40FT first, so the expected choices 20FT, 40FT prove that the drop list is
    // sorted and not in the order of entry.
    test::exec("INSERT INTO container_type (`TYPE`) VALUES ('40FT'), ('20FT')");
    // The job rows are needed because the form looks up a typed job number and refuses one that
    // has no row here.
    test::exec("INSERT INTO inv (JOB_NO) VALUES (30), (31)");
    test::exec(
        "INSERT INTO inv_cont (JOB_NO, POSITION, CONTAINER_NO, IMP_EXP, FCL_LCL) VALUES "
        "(30, 1, 'MSCU1', 'IMP', 'FCL'), (31, 1, 'OTHERJOB', 'EXP', 'LCL')");
  }
  // The argument goes into the SQL as a raw condition, and the default "1" takes every row.
  // CONCAT_WS skips NULL values, so an empty slot date or time is turned into "-" to keep the
  // later parts in place. A blank text keeps its place as nothing between two slashes.
  std::vector<std::string> stored(const char* where = "1") {
    return test::column(
        std::string("SELECT CONCAT_WS('/', JOB_NO, POSITION, CONTAINER_NO, IMP_EXP, FCL_LCL, "
                    "CONTAINER_TYPE, IFNULL(SLOT_DATE, '-'), IFNULL(SLOT_TIME, '-')) FROM inv_cont "
                    "WHERE ") +
        where + " ORDER BY ID");
  }
  test::SentRefreshLists sent;
};

// The container number sits at a different index in each list: 3 in the job's list, 4 in the
// tracking list.
std::vector<std::string> containerNumbers(Window& w, int column) {
  std::vector<std::string> out;
  for (const auto& r : w.listOf(w["List"]).rows) out.push_back(clip(left(r.cells.at(column).text)));
  return out;
}

}  // namespace

TEST_F(Containers, JobListAddsChangesAndDeletesTheJobsContainers) {
  // The new line must take its job from the argument 30, so 999 must not show in the form.
  INV_CONT.JOB_NO = 999;  // whatever the buffer held before
  script.expectWindow("Containers")
      .check([](Window& w) { EXPECT_EQ(containerNumbers(w, 3), (std::vector<std::string>{"MSCU1"})); })
      .press("Add")
      .expectWindow("Record Will Be Added")
      .check([](Window& w) {
        EXPECT_EQ(clip(left(w["CONT:JOB_NO"].value)), "30");
        EXPECT_TRUE(w["CONT:JOB_NO"].readOnly);
        EXPECT_EQ(w["CONT:CONTAINER_TYPE"].choices, (std::vector<std::string>{"20FT", "40FT"}));
      })
      .type("CONT:POSITION", "1")  // two containers may share a position
      .type("CONT:CONTAINER_NO", "TGHU2")
      .press("EXPORT")
      .press("LCL")
      .type("CONT:CONTAINER_TYPE", "20FT")
      .type("CONT:SLOT_DATE", "31/03/2010")
      .type("CONT:SLOT_TIME", "14:30")
      .press("&OK")
      .check([](Window& w) {
        EXPECT_EQ(containerNumbers(w, 3), (std::vector<std::string>{"MSCU1", "TGHU2"}));
      })
      .press("Add")
      .type("CONT:CONTAINER_NO", "PLAIN")
      .press("IMPORT")
      .press("&OK")
      .chooseText("List", "MSCU1")
      .press("Edit")
      .expectWindow("Record Will Be Changed")
      .type("CONT:CONTAINER_NO", "MSCU1X")
      .press("&OK")
      .chooseText("List", "PLAIN")
      .press("Delete")
      .answer("Confirm Delete", Button::Yes)
      .check([](Window& w) {
        EXPECT_EQ(containerNumbers(w, 3), (std::vector<std::string>{"MSCU1X", "TGHU2"}));
      })
      .press("Close");
  BrowseINVcontainers(30);
  expectCleanRun();
  // The typed 31/03/2010 and 14:30 come back as 2010-03-31 and 14:30:00.00. PLAIN is gone, and
  // MSCU1X is still the first row because a change keeps its ID.
  EXPECT_EQ(stored("JOB_NO = 30"),
            (std::vector<std::string>{"30/1/MSCU1X/IMP/FCL//-/-",
                                      "30/1/TGHU2/EXP/LCL/20FT/2010-03-31/14:30:00.00"}));
  // Two adds, one change and one delete make four; opening and closing the list send nothing.
  EXPECT_EQ(sent.lists(), std::vector<std::string>(4, kContainerRefresh));
}

TEST_F(Containers, ImportOrExportMustBeChosenAndCancelWritesNothing) {
  // The table's rule on `CONT.IMP_EXP` takes "IMP" or "EXP" only; FCL/LCL may stay blank.
  script.press("Add")
      .type("CONT:CONTAINER_NO", "BLANKS")
      .press("&OK")
      .answer("Value Error", Button::Ok)
      .expectWindow("Record Will Be Added")
      .press("IMPORT")
      .press("&OK")
      .press("Add")
      .type("CONT:CONTAINER_NO", "DROPPED")
      .press("&Cancel")
      .answer("Changes will be lost!", Button::Yes)
      .press("Close");
  BrowseINVcontainers(30);
  expectCleanRun();
  // The refused form kept its text, so pressing IMPORT was enough to save BLANKS. Its untyped
  // position is stored as 0, and DROPPED left no row.
  EXPECT_EQ(stored("JOB_NO = 30"),
            (std::vector<std::string>{"30/1/MSCU1/IMP/FCL//-/-", "30/0/BLANKS/IMP///-/-"}));
  // The refused save and the good one.
  EXPECT_EQ(sent.lists(), std::vector<std::string>(2, kContainerRefresh));
}

TEST_F(Containers, ViewIsReadOnly) {
  script.expectWindow("View Record")
      .check([](Window& w) {
        EXPECT_TRUE(w["CONT:CONTAINER_NO"].readOnly);
        EXPECT_TRUE(w["CONT:CONTAINER_TYPE"].disabled);
      })
      .press("&OK");
  INV_CONT.ID = 0;
  // Makes sure there is exactly one row before the next statement takes element 0.
  ASSERT_EQ(test::column("SELECT ID FROM inv_cont WHERE CONTAINER_NO = 'MSCU1'").size(), 1u);
  INV_CONT.ID = static_cast<std::uint32_t>(
      std::stoul(test::column("SELECT ID FROM inv_cont WHERE CONTAINER_NO = 'MSCU1'")[0]));
  // The form is called without its list here, so the test loads the record into the buffer itself,
  // by the ID set above.
  ASSERT_EQ(ACCESS_INV_CONT.open(), 0);
  ASSERT_EQ(ACCESS_INV_CONT.fetch(INV_CONT.ID_KEY), 0);
  GLOBALREQUEST = request::View;
  UpdateINV_CONT(30);
  ACCESS_INV_CONT.close();
  expectCleanRun();
  // Viewing saves nothing, so even leaving with OK answers Cancelled.
  EXPECT_EQ(GLOBALRESPONSE, response::Cancelled);
}

TEST_F(Containers, TrackingListFollowsItsSelection) {
  test::emptyTables({"INV_CONT"});
  const Date today = Date::today();
  // The one bound value is today's date, so AVAILABLE has reached its first available date
  // whatever day the test runs.
  test::exec(
      "INSERT INTO inv_cont (JOB_NO, CONTAINER_NO, IMP_EXP, FCL_LCL, DOCS_RECEIVED_DATE, "
      "FIRST_AVAILABLE_DATE, "
      "LAST_AVAILABLE_DATE, DATE_AT_CLIENT) VALUES "
      "(30, 'NODOCS', 'IMP', 'FCL', NULL, NULL, NULL, NULL),"
      "(30, 'AVAILABLE', 'EXP', 'FCL', '2010-01-01', ?, NULL, NULL),"
      "(31, 'WINDOW', 'IMP', 'LCL', '2010-01-01', '2010-02-01', '2010-03-20', NULL),"
      "(31, 'DONE', 'IMP', 'FCL', '2010-01-01', '2010-02-01', '2010-02-20', '2010-02-10')",
      {today.toSql()});
  using V = std::vector<std::string>;
  script.expectWindow("Containers")
      .check([](Window& w) {
        // The list opens with both boxes at Y: NODOCS still lacks its documents, AVAILABLE and
        // WINDOW have passed their first date, and DONE stays out as it has reached the client.
        EXPECT_EQ(containerNumbers(w, 4), (V{"NODOCS", "AVAILABLE", "WINDOW"}));
      })
      .type("SEL_IMP_EXP", "IMPORT")
      .type("SEL_FCL_LCL", "FCL")
      .press("SEL_NO_DOCS")
      .press("SEL_AVAILABLE")
      .press("&Get Records")
      .check([](Window& w) {
        // Each press turned a box off, leaving only IMPORT and FCL to select by. DONE now appears
        // although it has reached the client.
        EXPECT_EQ(containerNumbers(w, 4), (V{"NODOCS", "DONE"}));
      })
      .press("ClearSelection")
      .check([](Window& w) {
        EXPECT_EQ(w["SEL_IMP_EXP"].value, "ALL");
        EXPECT_EQ(w["SEL_NO_DOCS"].value, "Y");
        EXPECT_EQ(containerNumbers(w, 4), (V{"NODOCS", "DONE"}));  // the rows stay
      })
      .press("SEL_NO_DOCS")
      .press("SEL_AVAILABLE")
      .type("SEL_AVAIL_TO", "31/03/2010")
      .press("&Get Records")
      .check([](Window& w) {
        // Typing only the end date fills in the start date.
        EXPECT_EQ(w["SEL_AVAIL_FROM"].value, "01/01/2001");
        // WINDOW's dates, 2010-02-01 and 2010-03-20, lie within 01/01/2001 to 31/03/2010. DONE's
        // do as well, but it is already at the client; the other two have no last date.
        EXPECT_EQ(containerNumbers(w, 4), (V{"WINDOW"}));
      })
      .press("ClearSelection")
      .press("SEL_NO_DOCS")
      .press("SEL_AVAILABLE")
      .press("&Get Records")
      .check([](Window& w) { EXPECT_EQ(containerNumbers(w, 4).size(), 4u); })
      .press("Close");
  BrowseINV_CONT();
  expectCleanRun();
}

// No job is passed in from this list, so the job number is open for typing and has the focus. A
// blank number and the unknown 77 are both refused with the form kept open, until 31 is accepted.
TEST_F(Containers, TrackingListAddGivesTheContainerAJob) {
  script.press("Add")
      .expectWindow("Record Will Be Added")
      .check([](Window& w) {
        EXPECT_FALSE(w["CONT:JOB_NO"].readOnly);
        EXPECT_EQ(w.focus, w["CONT:JOB_NO"].id);
      })
      .type("CONT:CONTAINER_NO", "NOJOB")
      .press("EXPORT")
      .press("&OK")
      .answer("Job Number", Button::Ok)
      .expectWindow("Record Will Be Added")
      .check([](Window& w) { EXPECT_EQ(w.focus, w["CONT:JOB_NO"].id); })
      .type("CONT:JOB_NO", "77")  // no such job
      .press("&OK")
      .answer("Job Number", Button::Ok)
      .type("CONT:JOB_NO", "31")
      .press("&OK")
      .press("Close");
  BrowseINV_CONT();
  expectCleanRun();
  // One message for the blank number and one for 77; the count is asserted before the first is
  // read.
  ASSERT_EQ(script.messages().size(), 2u);
  EXPECT_EQ(script.messages()[0].text, "A container must belong to a job. Please enter its job number.");
  EXPECT_EQ(stored("CONTAINER_NO = 'NOJOB'"), (std::vector<std::string>{"31/0/NOJOB/EXP///-/-"}));
  EXPECT_EQ(test::column("SELECT COUNT(*) FROM inv_cont WHERE JOB_NO = 0"), std::vector<std::string>{"0"});
}

// The office follows a container up after its job was invoiced (the dehire comes later):
// the tracking list edits it whatever the stage of its job.
TEST_F(Containers, TrackingListEditsWithTheContainersOwnJob) {
  struct Case {
    const char* name;
    const char* job;  // how job 31 stands
  };
  // The cases run in order on the same job row and nothing is reset between them, so the third
  // still carries the invoice stamps of the second.
  const Case cases[] = {
      {"in operations", "UPDATE inv SET STATUS = '' WHERE JOB_NO = 31"},
      {"invoiced", "UPDATE inv SET DATE_BILLED = '2026-03-31', INVOICE_BILLED = 4711 WHERE JOB_NO = 31"},
      {"billed by the period end", "UPDATE inv SET STATUS = 'B' WHERE JOB_NO = 31"},
  };
  int dehire = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::exec(c.job);
    // Each pass types a new date, so a value left by the pass before cannot satisfy the check: the
    // second types 02/04/2026 and expects 2026-04-02. The leading "0" suits up to nine cases.
    const std::string date = "0" + std::to_string(++dehire) + "/04/2026";
    // ClearSelection puts both boxes at Y, so the two presses are sure to turn them off and the
    // list shows every container.
    script.press("ClearSelection")
        .press("SEL_NO_DOCS")
        .press("SEL_AVAILABLE")
        .press("&Get Records")
        .chooseText("List", "OTHERJOB")
        .press("Edit")
        .check([](Window& w) { EXPECT_EQ(clip(left(w["CONT:JOB_NO"].value)), "31"); })
        .type("CONT:HIRE_DEHIRE_DATE", date)
        .type("CONT:HIRE_DEHIRE_DEPOT", "Fremantle")
        .press("&OK")
        .press("Close");
    BrowseINV_CONT();
    expectCleanRun();
    EXPECT_EQ(test::column("SELECT CONCAT_WS('/', JOB_NO, HIRE_DEHIRE_DATE, HIRE_DEHIRE_DEPOT) FROM inv_cont "
                           "WHERE CONTAINER_NO = 'OTHERJOB'"),
              std::vector<std::string>{"31/2026-04-0" + std::to_string(dehire) + "/Fremantle"});
  }
}
