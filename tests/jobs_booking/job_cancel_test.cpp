// Numbering a new job, giving the number back, and cancelling a stored job.
#include "jobs/booking/job_cancel.h"

#include "jobs/booking/job_opening.h"
#include "tests/jobs_booking/booking_fixture.h"
#include "tests/jobs_booking/operator_desk.h"
#include "tests/jobs_rules/job_rows.h"

using namespace vok;
using namespace vok::booking;
using namespace vok::test;

static auto* const jobCancelTestEnv =
    ::testing::AddGlobalTestEnvironment(new DictionaryDatabase("booking_cancel"));

namespace {

class JobCancelTest : public BookingTest {
 protected:
  void counterAt(std::uint32_t n) {
    runOk("INSERT INTO counters (COUNTER_NAME, LAST_NUM_USED) VALUES ('INV', ?)", {n});
  }
  void storedJobWithRows(std::uint32_t jobNo) {
    putJob(jobNo, [](auto& j) {
      j.INV_CHG = dec("88.50");
      j.QUOTED_JOB = "Y";
      j.REFERENCE = "PO-77";
    });
    putLeg(jobNo, 10, [](auto&) {});
    runOk("INSERT INTO inv_addc (JOB_NO, LINE_NO, CHARGE_AMT) VALUES (?, 5, 12.00)", {jobNo});
    runOk("INSERT INTO inv_audit (JOB_NO, FIELD_CHANGED) VALUES (?, 'Reference')", {jobNo});
    runOk("INSERT INTO inv_notes (REC_ID, JOB_NO, NOTES) VALUES (1, ?, 'call first')", {jobNo});
    runOk("INSERT INTO inv_detail (JOB_NO, POSITION, DESCRIPTION) VALUES (?, 1, 'box')", {jobNo});
    loadJob(jobNo);
  }
  long long dependents(std::uint32_t jobNo) {
    long long n = 0;
    for (const char* t : {"inv_addc", "inv_audit", "inv_driv", "inv_detail", "inv_foj", "inv_notes"})
      n += count(std::string("SELECT COUNT(*) FROM ") + t + " WHERE JOB_NO = ?", {jobNo});
    return n;
  }
};

TEST_F(JobCancelTest, NewJobTakesTheCounterAndTheControlDefaults) {
  counterAt(4999);
  putControl([](auto& c) {
    c.DEFAULT_JOB_TO_CON = 1;
    c.DEFAULT_JOB_DATE = 1;
    c.DEFAULT_ITEMS_FLAG = "Y";
    c.DEFAULT_WEIGHT_FLAG = "Y";
  });
  JobFormState form;
  ASSERT_TRUE(primeNewJob(form));
  EXPECT_EQ(INV.JOB_NO, 5000u);
  EXPECT_EQ(INV.CON_NOTE.clip(), "5000");
  EXPECT_EQ(INV.JOB_DATE, Date::today());
  EXPECT_EQ(INV.ITEMS, 1);
  EXPECT_EQ(INV.WEIGHT.value(), dec("1.0"));
  EXPECT_EQ(INV.BOOKED_BY.clip(), "TESTER");
  EXPECT_EQ(INV.TO_ACTION.clip(), "D");
  EXPECT_EQ(INV.JOB_SOURCE.clip(), "Local");
  EXPECT_EQ(INV.JOB_TYPE.clip(), "OTH");
  EXPECT_TRUE(INV.STATUS.empty());
}

TEST_F(JobCancelTest, NewJobWithoutControlFlagsKeepsItsFieldsEmpty) {
  counterAt(10);
  JobFormState form;
  ASSERT_TRUE(primeNewJob(form));
  EXPECT_EQ(INV.JOB_NO, 11u);
  EXPECT_TRUE(INV.CON_NOTE.empty());
  EXPECT_TRUE(INV.JOB_DATE.empty());
  EXPECT_EQ(INV.ITEMS, 0);
}

TEST_F(JobCancelTest, CancellingANewJobGivesItsNumberBackAndDropsItsRows) {
  counterAt(120);
  JobFormState form;
  ASSERT_TRUE(primeNewJob(form));
  const auto number = INV.JOB_NO;
  putLeg(number, 10, [](auto&) {});  // written at once by the leg form
  ASSERT_TRUE(giveUpNewJob(number));
  EXPECT_EQ(dependents(number), 0);
  JobFormState next;
  ASSERT_TRUE(primeNewJob(next));
  EXPECT_EQ(INV.JOB_NO, number);
}

TEST_F(JobCancelTest, CancelledJobKeepsItsReasonAndLosesItsRows) {
  storedJobWithRows(900);
  EXPECT_EQ(cancelStoredJob([] { return std::string("client rang to cancel"); }), CancelOutcome::Cancelled);
  EXPECT_EQ(
      text("SELECT CONCAT_WS('/', CANCELLED_BY, REASON_FOR_CANCELLATION, INV_CHG, REFERENCE, QUOTED_JOB)"
           " FROM inv_can WHERE JOB_NO = 900"),
      "TESTER/client rang to cancel/88.50/PO-77/1");
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv WHERE JOB_NO = 900"), 0);
  EXPECT_EQ(dependents(900), 0);
  EXPECT_TRUE(sink.saw("Job has been cancelled."));
}

// The job's own tables are those the job table relates by the job's number: its client
// is a look-up, and its cancelled copy is kept.
TEST_F(JobCancelTest, TheJobsOwnTablesComeFromTheJobTablesRelations) {
  EXPECT_EQ(
      everyJobTable(true),
      "inv_refs inv_detail inv_addc inv_driv inv_foj inv_audit inv_carrinv inv_carrinv_pay inv_cont inv_dim "
      "inv_misc inv_notes inv_packid inv_triggers");
}

// Whatever the job had under its number goes with it, in every table of its own rows
// (its job events too: no notice of a cancelled job goes out), whether it is a stored job
// cancelled or a new one given up (whose forms may have written driver lines already).
TEST_F(JobCancelTest, CancelAndGiveUpLeaveNoRowInAnyOfTheJobsTables) {
  storedJobWithRows(904);
  putRowInEveryJobTable(904);
  ASSERT_EQ(jobTablesHolding(904), everyJobTable());
  EXPECT_EQ(cancelStoredJob([] { return std::string("client rang to cancel"); }), CancelOutcome::Cancelled);
  EXPECT_EQ(jobTablesHolding(904), "");
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_can WHERE JOB_NO = 904"), 1);

  counterAt(130);
  JobFormState form;
  ASSERT_TRUE(primeNewJob(form));
  const auto number = INV.JOB_NO;
  putRowInEveryJobTable(number, true);
  ASSERT_EQ(jobTablesHolding(number), everyJobTable(true));
  ASSERT_TRUE(giveUpNewJob(number));
  EXPECT_EQ(jobTablesHolding(number), "");
}

// A carrier's invoice and what was paid on it are the accounts' records: a job that has
// one is not cancelled, and nothing of it goes.
TEST_F(JobCancelTest, AJobWithACarriersInvoiceIsKeptWithIt) {
  storedJobWithRows(905);
  runOk(
      "INSERT INTO inv_carrinv_pay (JOB_NO, CARR_CODE, CARR_INV_NO, CARR_CHARGE, AMOUNT_PAID) "
      "VALUES (905, 'COASTAL', 'CF-881', 40.00, 40.00)");
  EXPECT_EQ(cancelStoredJob([] { return std::string("client rang to cancel"); }), CancelOutcome::Failed);
  EXPECT_TRUE(sink.saw("The job could not be cancelled; it has been kept as it was."));
  EXPECT_FALSE(sink.saw("Job has been cancelled."));
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv WHERE JOB_NO = 905"), 1);
  EXPECT_EQ(dependents(905), 5);
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_carrinv_pay WHERE JOB_NO = 905 AND AMOUNT_PAID = 40.00"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_can"), 0);
}

TEST_F(JobCancelTest, RefusalsLeaveTheJobAsItWas) {
  struct Case {
    const char* name;
    const char* status;
    bool driver;
    const char* reason;
    CancelOutcome outcome;
    const char* message;
  };
  const Case cases[] = {
      {"quote", "Q", false, "x", CancelOutcome::Refused, "Only \"Jobs in Operations\" can be deleted."},
      {"accounts", "A", false, "x", CancelOutcome::Refused, "Only \"Jobs in Operations\" can be deleted."},
      {"driver on the job", "", true, "x", CancelOutcome::Refused, "You must remove Driver from this job"},
      {"blank reason", "", false, "   ", CancelOutcome::NotCancelled, "Job was not cancelled."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    storedJobWithRows(901);
    if (c.driver) putDriverLine(901, 7);
    INV.STATUS = c.status;
    EXPECT_EQ(cancelStoredJob([&] { return std::string(c.reason); }), c.outcome);
    EXPECT_TRUE(sink.saw(c.message));
    EXPECT_FALSE(sink.saw("Job has been cancelled."));
    EXPECT_EQ(count("SELECT COUNT(*) FROM inv WHERE JOB_NO = 901"), 1);
    EXPECT_EQ(dependents(901), c.driver ? 6 : 5);
    EXPECT_EQ(count("SELECT COUNT(*) FROM inv_can"), 0);
    TearDown();
  }
}

TEST_F(JobCancelTest, AmountsAtTheJobsFullWidthAreKeptWholeInTheCancelledJobs) {
  // The cancelled-jobs columns are as wide as the job's own, so no amount is cut or lost.
  putJob(902, [](auto& j) {
    j.INV_CHG = dec("1234567.00");
    j.INV_COST = dec("7654321.00");
    j.FUEL_SURCHARGE_AMT = dec("12345.67");
    j.CUBIC = dec("1234.567");
  });
  EXPECT_NE(cancelStoredJob([] { return std::string("duplicate"); }), CancelOutcome::Failed);
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv WHERE JOB_NO = 902"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_can WHERE JOB_NO = 902 AND INV_CHG = 1234567.00 AND INV_COST = "
                  "7654321.00 AND FUEL_SURCHARGE_AMT = 12345.67 AND CUBIC = 1234.567"),
            1);
}

TEST_F(JobCancelTest, RefusedDeleteUndoesTheCopyAndTheDependents) {
  storedJobWithRows(903);
  runOk("CREATE TRIGGER refuse_delete BEFORE DELETE ON inv FOR EACH ROW SIGNAL SQLSTATE '45000'");
  EXPECT_EQ(cancelStoredJob([] { return std::string("wrong client"); }), CancelOutcome::Failed);
  runOk("DROP TRIGGER refuse_delete");
  EXPECT_FALSE(sink.saw("Job has been cancelled."));
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv WHERE JOB_NO = 903"), 1);
  EXPECT_EQ(dependents(903), 5);
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_can"), 0);
}

// The cancel writes the job as stored when it cancels it, not as the form read it: what
// another operator saved while the reason was typed is in the cancelled copy; a driver
// another operator gave the job meanwhile keeps it, with the message a driver there from
// the start gives.
TEST_F(JobCancelTest, TheCancelCopiesTheJobAsStoredAndCountsItsDriversUnderItsLock) {
  Desk other;
  storedJobWithRows(906);  // the form holds 88.50 and PO-77
  EXPECT_EQ(
      cancelStoredJob([&] {
        other.run([] { runOk("UPDATE inv SET REFERENCE = 'PO-91', INV_CHG = 95.00 WHERE JOB_NO = 906"); });
        return std::string("client rang to cancel");
      }),
      CancelOutcome::Cancelled);
  EXPECT_EQ(text("SELECT CONCAT_WS('/', INV_CHG, REFERENCE, QUOTED_JOB) FROM inv_can WHERE JOB_NO = 906"),
            "95.00/PO-91/1");
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv WHERE JOB_NO = 906"), 0);

  storedJobWithRows(907);
  sink.said.clear();
  EXPECT_EQ(
      cancelStoredJob([&] {
        other.run([] { runOk("INSERT INTO inv_driv (JOB_NO, DRIVER_CODE, STATUS) VALUES (907, 7, 'A')"); });
        return std::string("client rang to cancel");
      }),
      CancelOutcome::Refused);
  ASSERT_EQ(sink.said.size(), 1u);
  EXPECT_EQ(sink.said[0].caption, "Warning");
  EXPECT_EQ(sink.said[0].text, "You must remove Driver from this job before it can be cancelled.");
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv WHERE JOB_NO = 907"), 1);
  EXPECT_EQ(dependents(907), 6);
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_can WHERE JOB_NO = 907"), 0);
}

}  // namespace
