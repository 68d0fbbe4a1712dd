// The job's driver-line list on the real `INV_DRIV` table, with a plain record form in
// place of the job forms' driver-line form: the job's lines only, the pay override
// shown (0.00 when none), and add, change and delete through the form.
#include <gtest/gtest.h>

#include "dictionary/reads/inv_driv.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_driv.h"
#include "jobs/subrecords/job_driver_lines.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/request.h"
#include "tests/jobs_subrecords/subrecord_test_support.h"

using namespace vok;
using namespace vok::ui;

// Plays scripted window events against the driver-line list and compares the rows shown with the
// rows stored. The fixture seeds lines for two jobs, installs `lineForm` as the form the list
// calls, and sets the job in `INV`, which the form copies into a new line. Each test queues its
// steps and checks on `script` first; they run only inside `BrowseINV_DRIV`, so the final step
// must close the list.
static auto* const driverLinesTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("subrecord_driver_lines"));

namespace {

// A driver-line form as the job forms call it: a new line takes the job of `INV`.
class LineForm : public RecordForm {
 public:
  explicit LineForm(Window& w)
      : RecordForm("UpdateINV_DRIV", w, RELATE_INV_DRIV, FormStyle::A, "|INV_DRIV|") {}

 protected:
  // The window has no job entry, so an added line gets its job here; otherwise it could not be
  // relied on to land in the list of job 60.
  void primeFields() override { INV_DRIV.JOB_NO = INV.JOB_NO; }
};

void lineForm() {
  Window w("Driver line");
  w.entry("INVD:DRIVER_CODE", Binding::field(&dict::INV_DRIV_Record::DRIVER_CODE), "@n4");
  w.entry("INVD:PAY_OVERRIDE", Binding::field(&dict::INV_DRIV_Record::PAY_OVERRIDE), "@n10.2");
  Control& ok = w.button("OK", "&OK");
  LineForm form(w);
  form.setOkControl(&ok);
  form.run();
}

class DriverLines : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"INV_DRIV"});
    // Driver 7 goes in before driver 3 though the list shows 3 first, so the order cannot come
    // from insertion; the line of job 61 must neither appear nor change.
    test::exec(
        "INSERT INTO inv_driv (JOB_NO, DRIVER_CODE, PAY_OVERRIDE, JOB_REVENUE, JOB_REVENUE_PERCENT, "
        "TRUCK_REG) "
        "VALUES (60, 7, 0, 120.5, 60, 'T1'), (60, 3, 45.25, -10, 40, 'T2'), (61, 9, 1, 1, 100, 'T3')");
    vok::jobs::setDriverLineForm(lineForm);
    // Must match the job passed to `BrowseINV_DRIV` when adding, because the form reads the job
    // from this buffer.
    INV.JOB_NO = 60;
  }
  void TearDown() override {
    // The form setting outlives the fixture, so it is cleared for whatever runs next.
    vok::jobs::setDriverLineForm({});
    test::ScriptedTest::TearDown();
  }
};

}  // namespace

TEST_F(DriverLines, ListsTheJobsLinesAndMaintainsThemThroughTheForm) {
  using V = std::vector<std::string>;
  script.expectWindow("Drivers on Job")
      .check([](Window& w) {
        EXPECT_EQ(test::rowsShown(w), (V{"3|45.25|-10.00|40.00|60", "7|0.00|120.50|60.00|60"}));
      })
      .press("&Add")
      .type("INVD:DRIVER_CODE", "5")
      .type("INVD:PAY_OVERRIDE", "12")
      .press("&OK")
      .check([](Window& w) { EXPECT_EQ(test::rowsShown(w).size(), 3u); })
      .chooseText("List", "7")
      .press("&Edit")
      .type("INVD:PAY_OVERRIDE", "99.5")
      .press("&OK")
      .check([](Window& w) { EXPECT_EQ(test::rowsShown(w)[2], "7|99.50|120.50|60.00|60"); })
      .chooseText("List", "3")
      .key(Key::Delete, "List")
      .answer("Confirm Delete", Button::Yes)
      .check([](Window& w) {
        // Driver 5 has 0.00 revenue and percent because the form offers no entries for them.
        EXPECT_EQ(test::rowsShown(w), (V{"5|12.00|0.00|0.00|60", "7|99.50|120.50|60.00|60"}));
      })
      .key(Key::Esc);
  BrowseINV_DRIV(60);
  expectCleanRun();
  EXPECT_EQ(GLOBALRESPONSE, response::Completed);
  EXPECT_EQ(test::column(
                "SELECT CONCAT(JOB_NO, '/', DRIVER_CODE, '/', PAY_OVERRIDE) FROM inv_driv ORDER BY JOB_NO, "
                "DRIVER_CODE"),
            (V{"60/5/12.00", "60/7/99.50", "61/9/1.00"}));
}

TEST_F(DriverLines, JobWithoutLinesShowsAnEmptyList) {
  script.check([](Window& w) { EXPECT_TRUE(test::rowsShown(w).empty()); }).press("Close");
  // `INV` still holds job 60, which has lines, so the empty list shows that the argument selects
  // the job.
  BrowseINV_DRIV(62);
  expectCleanRun();
}
