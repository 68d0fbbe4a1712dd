// Two operators on one job: a job form saved after another operator's save, move to
// accounts, allocation or driver change keeps what the other did, counts the client's
// totals once and splits the revenue over the lines the job really has.
#include <string>

#include "dictionary/library/glo.h"
#include "jobs/booking/job_opening.h"
#include "jobs/booking/job_save.h"
#include "jobs/despatch/boards/allocation_steps.h"
#include "jobs/despatch/jobactions/job_action_steps.h"
#include "jobs/despatch/joblists/job_move.h"
#include "platform/ui/message_window.h"
#include "tests/jobs_booking/booking_fixture.h"
#include "tests/jobs_booking/operator_desk.h"

using namespace vok;
using namespace vok::booking;
using namespace vok::test;

// Lets two operators work on the same job and checks what the later save or action leaves. The
// test itself is one operator; `other.run` carries out the second one's steps at a separate desk,
// usually between the first one's opening of the form and the OK. A value changed on one side only
// is kept, while a value changed by both makes the save return Changed and reload the form. Client
// totals and driver shares must follow the charge stored at that moment, not the one a form or
// list read earlier.
static auto* const jobTwoOperatorsTestEnv =
    ::testing::AddGlobalTestEnvironment(new DictionaryDatabase("booking_two_operators"));

namespace {

// Opens job `no` on this thread as the job form does: read, times mirrored, opening copy.
JobFormState openForm(std::uint32_t no) {
  INV = {};
  INV.JOB_NO = no;
  EXPECT_EQ(ACCESS_INV.tryFetch(dict::INV_Record::JOB_NO_KEY), 0) << ACCESS_INV.errorText();
  JobFormState form;
  form.request = Request::Change;
  // Kept before the times are mirrored, so that the opening copy also knows the row exactly as
  // stored and the mirroring does not pass for another operator's change.
  const dict::INV_Record asRead = INV;
  mirrorJobTimes(INV);
  takeOpeningCopy(form, asRead);
  return form;
}

class TwoOperators : public BookingTest {
 protected:
  void SetUp() override {
    BookingTest::SetUp();
    for (const char* t : {"stmsum", "drivlog"}) runOk(std::string("DELETE FROM ") + t);
    // With the sink taken off, messages go through the message windows, where `mine` answers them
    // and remembers their text for saw().
    ErrorManager::current()->setSink(nullptr);
    ui::installMessageWindows();
    previous_ = ui::setEventSource(&mine);
    putControl([](auto& c) {
      c.GST_START_DATE1 = day(2000, 1, 1);
      c.GST_PERCENT1 = dec("10.00");
    });
  }
  void TearDown() override {
    // The event source is put back first, since `mine` is a member and goes away with the fixture.
    ui::setEventSource(previous_);
    BookingTest::TearDown();
  }
  // A quoted job of ACME worth `charge` + 10% GST, dated yesterday, with `status`.
  void putQuotedJob(std::uint32_t no, const char* status, const char* charge) {
    // Marked as quoted, so that a save keeps the charge passed to okJob instead of pricing the
    // job. GST is a tenth to two places: 100.00 gives 10.00, in step with the 10.00 percent in the
    // control record.
    putJob(no, [&](auto& j) {
      j.JOB_DATE = Date::today() - 1;
      j.STATUS = status;
      j.QUOTED_JOB = "Y";
      j.INV_CHG = dec(charge);
      j.GST_AMT = j.INV_CHG.value().divide(Decimal(10), 2);
    });
  }
  // The client whose totals carry exactly the jobs already in accounts.
  void putClientCarrying(const char* charge) {
    const Decimal c = dec(charge);
    // For "100.00" the client owes 110.00 and has sales of 100.00. Tests whose job is still in
    // operations pass "0.00", as such a job is not yet counted.
    putClient("ACME", [&](auto& x) {
      x.TOTAL_OS = c + c.divide(Decimal(10), 2);
      x.CURR_OS = c + c.divide(Decimal(10), 2);
      x.YTD_SALES = c;
      x.CURR_SALES = c;
    });
  }
  static std::string totals() {
    return text(
        "SELECT CONCAT_WS('/', TOTAL_OS, CURR_OS, YTD_SALES, CURR_SALES) FROM custfile"
        " WHERE CLIENT_CODE = 'ACME'");
  }
  // Gives for example "7=150.00,8=150.00". A line whose revenue is NULL drops out of the list, and
  // a job with no lines gives an empty string instead of NULL.
  static std::string shares(std::uint32_t no) {
    return text(
        "SELECT COALESCE(GROUP_CONCAT(CONCAT(DRIVER_CODE, '=', JOB_REVENUE) ORDER BY DRIVER_CODE), '') FROM "
        "inv_driv WHERE JOB_NO = ?",
        {no});
  }

  AnsweringSource mine;
  Desk other;

 private:
  ui::EventSource* previous_ = nullptr;
};

// The first save moves the totals from 110.00 to 165.00. Letting the second through from its old
// 100.00 would add 110.00 more, 275.00 in all. Refused and reloaded, it starts from 150.00 and
// adds 55.00, which makes 220.00.
TEST_F(TwoOperators, SecondSaveOverAChangedChargeIsRefusedAndReloadedThenCountsOnce) {
  putClientCarrying("100.00");
  putQuotedJob(800, "A", "100.00");
  JobFormState mineForm = openForm(800);
  JobFormState otherForm;
  other.run([&] { otherForm = openForm(800); });

  ASSERT_EQ(okJob(mineForm, dec("150.00")), SaveOutcome::Saved);
  other.run([&] {
    EXPECT_EQ(okJob(otherForm, dec("200.00")), SaveOutcome::Changed);
    // The form shows the job as it is now, and its next save starts from there.
    EXPECT_EQ(INV.INV_CHG.value(), dec("150.00"));
    EXPECT_EQ(otherForm.opening.job.INV_CHG.value(), dec("150.00"));
  });
  EXPECT_TRUE(other.answers().saw("Record Changed: " + std::string(kRecordChangedText)));
  EXPECT_EQ(text("SELECT INV_CHG FROM inv WHERE JOB_NO = 800"), "150.00");
  EXPECT_EQ(totals(), "165.00/165.00/150.00/150.00");

  other.run([&] { EXPECT_EQ(okJob(otherForm, dec("200.00")), SaveOutcome::Saved); });
  EXPECT_EQ(text("SELECT INV_CHG FROM inv WHERE JOB_NO = 800"), "200.00");
  EXPECT_EQ(totals(), "220.00/220.00/200.00/200.00");
}

// The form was opened while the job was in operations, so writing its old STATUS back would undo
// the move and leave the totals behind. The save must keep the 'A' and, since the move has already
// counted 110.00, add only the 55.00 between the charges.
TEST_F(TwoOperators, FormSavedAfterAMoveToAccountsKeepsTheJobInAccountsAndCountsTheNewCharge) {
  putClientCarrying("0.00");
  putQuotedJob(801, "", "100.00");
  JobFormState form = openForm(801);
  other.run([] { EXPECT_TRUE(despatch::moveJobBetweenOpsAndAccts(801)); });
  EXPECT_EQ(totals(), "110.00/110.00/100.00/100.00");

  INV.COMMENT = "fragile";
  ASSERT_EQ(okJob(form, dec("150.00")), SaveOutcome::Saved);
  EXPECT_EQ(text("SELECT CONCAT_WS('/', STATUS, INV_CHG, COMMENT) FROM inv WHERE JOB_NO = 801"),
            "A/150.00/fragile");
  EXPECT_EQ(totals(), "165.00/165.00/150.00/150.00");

  // Back to operations: the client owes nothing again.
  other.run([] { EXPECT_TRUE(despatch::moveJobBetweenOpsAndAccts(801)); });
  EXPECT_EQ(totals(), "0.00/0.00/0.00/0.00");
}

TEST_F(TwoOperators, FormSavedAfterAnAllocationKeepsTheDespatchAndSplitsOverTheNewLine) {
  putClientCarrying("0.00");
  putQuotedJob(802, "", "100.00");
  JobFormState form = openForm(802);
  other.run([] { EXPECT_TRUE(despatch::allocateJobToDriver(802, 7, Date::today(), hm(10, 0))); });

  INV.COMMENT = "call first";
  ASSERT_EQ(okJob(form, dec("120.00")), SaveOutcome::Saved);
  EXPECT_EQ(text("SELECT CONCAT_WS('/', DATE_DESPATCHED = CURDATE(), TIME_DESPATCHED, COMMENT) FROM inv"),
            "1/10:00:00.00/call first");
  // The form was opened before driver 7 had a line, so the split has to read the job's lines at
  // the time of the save.
  EXPECT_EQ(shares(802), "7=120.00");
}

TEST_F(TwoOperators, DriverAddedOnOneFormAndChargeChangedOnAnotherSplitTheStoredCharge) {
  putClientCarrying("0.00");
  putQuotedJob(803, "", "100.00");
  putDriverLine(803, 7);
  runOk("UPDATE inv_driv SET JOB_REVENUE = 100 WHERE JOB_NO = 803");
  JobFormState form = openForm(803);
  // The driver is added on the form: nothing reaches the database before the save.
  INV_DRIV = {};
  INV_DRIV.JOB_NO = 803;
  INV_DRIV.DRIVER_CODE = 8;
  form.driverLines.push_back({INV_DRIV, -1});
  EXPECT_EQ(shares(803), "7=100.00");

  JobFormState otherForm;
  other.run([&] {
    otherForm = openForm(803);
    EXPECT_EQ(okJob(otherForm, dec("300.00")), SaveOutcome::Saved);
  });
  EXPECT_EQ(shares(803), "7=300.00");
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_audit WHERE FIELD_CHANGED = 'Add Driver to Job'"), 0);

  // 100.00 is the charge this form opened with, so it counts as no change and the stored 300.00
  // stands. The split uses that too: 150.00 each, not 50.00.
  ASSERT_EQ(okJob(form, dec("100.00")), SaveOutcome::Saved);
  EXPECT_EQ(text("SELECT INV_CHG FROM inv WHERE JOB_NO = 803"), "300.00");
  EXPECT_EQ(shares(803), "7=150.00,8=150.00");
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_audit WHERE FIELD_CHANGED = 'Add Driver to Job'"
                  " AND VALUE_AFTER_CHANGE = 'Driver: 8'"),
            1);
}

TEST_F(TwoOperators, DriverLineChangedByBothIsRefusedAndTheLineShownAgain) {
  putClientCarrying("0.00");
  putQuotedJob(804, "", "100.00");
  putDriverLine(804, 7);
  JobFormState form = openForm(804);
  ASSERT_EQ(form.driverLines.size(), 1u);
  // Both sides change the same field of the same line, 40.00 here and 55.00 there, so neither
  // value can be kept without losing the other.
  form.driverLines[0].line.PAY_OVERRIDE = dec("40.00");
  other.run([] { BookingTest::runOk("UPDATE inv_driv SET PAY_OVERRIDE = 55 WHERE JOB_NO = 804"); });

  EXPECT_EQ(okJob(form, dec("100.00")), SaveOutcome::Changed);
  EXPECT_TRUE(mine.saw(kRecordChangedText));
  EXPECT_EQ(text("SELECT PAY_OVERRIDE FROM inv_driv WHERE JOB_NO = 804"), "55.00");
  ASSERT_EQ(form.driverLines.size(), 1u);
  EXPECT_EQ(form.driverLines[0].line.PAY_OVERRIDE.value(), dec("55.00"));
}

// The despatch actions take the job's amounts from the row they hold, not from the
// copy read when their list or window showed the job.
TEST_F(TwoOperators, MoveAndHandOverAfterAFormChangedTheChargeUseTheChargeStoredNow) {
  putClientCarrying("0.00");
  putQuotedJob(805, "", "100.00");
  putQuotedJob(806, "", "100.00");
  putDriverLine(806, 7);
  runOk("INSERT INTO drivlog (DRIVER_CODE, LOG_DATE) VALUES (8, ?)", {(Date::today() - 1).toSql()});
  // Leaves the job with its 100.00 charge in the other desk's buffer, as a list would. An ASSERT
  // that fails in here leaves only the lambda, not the test.
  other.run([] {
    INV = {};
    INV.JOB_NO = 805;
    ASSERT_EQ(ACCESS_INV.tryFetch(dict::INV_Record::JOB_NO_KEY), 0);
  });
  JobFormState form = openForm(805);
  ASSERT_EQ(okJob(form, dec("150.00")), SaveOutcome::Saved);
  other.run([] { MoveJobToAccts(); });
  // The move must count the stored 150.00 + 15.00 GST. The copy read earlier would have given
  // 110.00 and 100.00.
  EXPECT_EQ(totals(), "165.00/165.00/150.00/150.00");

  other.run([] {
    INV = {};
    INV.JOB_NO = 806;
    ASSERT_EQ(ACCESS_INV.tryFetch(dict::INV_Record::JOB_NO_KEY), 0);
  });
  form = openForm(806);
  ASSERT_EQ(okJob(form, dec("300.00")), SaveOutcome::Saved);
  // Driver 7 keeps a line and driver 8 gets one, so the stored 300.00 is halved; the charge read
  // earlier would give 50.00 each.
  other.run([] { EXPECT_TRUE(despatch::handJobToDriver({806, 7, 8, "Message Only", "over to you"})); });
  EXPECT_EQ(shares(806), "7=150.00,8=150.00");
}

}  // namespace
