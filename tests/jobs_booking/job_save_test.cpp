// The save of the job form: every row it leaves, one transaction, nothing counted twice.
#include "jobs/booking/job_save.h"

#include "jobs/booking/job_opening.h"
#include "platform/db/work.h"
#include "tests/jobs_booking/booking_fixture.h"

using namespace vok;
using namespace vok::booking;
using namespace vok::test;

// Runs okJob, the save behind the job form, against a database and checks the rows it leaves. Each
// test stores its rows, takes the opening copy into the form state, then edits the INV buffer as
// the operator would and saves. That order matters: the save measures changes and client totals
// from the opening copy. Failures are forced by triggers that refuse the job's write, or by losing
// the connection at the COMMIT.
static auto* const jobSaveTestEnv =
    ::testing::AddGlobalTestEnvironment(new DictionaryDatabase("booking_save"));

namespace {

class JobSaveTest : public BookingTest {
 protected:
  // An accounts job of ACME worth 100.00 + 10.00 GST, quoted so that repricing keeps it,
  // despatched and not delivered, with one device message already sent.
  void accountsJobOnDevice() {
    // These totals already include the job's 110.00 owed and 100.00 sold, so the save may add only
    // the difference. A new charge of 120.00 gives 500.00 - 110.00 + 132.00 = 522.00 owed.
    putClient("ACME", [](auto& c) {
      c.TOTAL_OS = dec("500.00");
      c.CURR_OS = dec("500.00");
      c.YTD_SALES = dec("1000.00");
      c.CURR_SALES = dec("300.00");
    });
    putControl([](auto& c) {
      c.GST_START_DATE1 = day(2000, 1, 1);
      c.GST_PERCENT1 = dec("10.00");
    });
    putJob(700, [](auto& j) {
      j.STATUS = "A";
      j.QUOTED_JOB = "Y";
      j.INV_CHG = dec("100.00");
      j.GST_AMT = dec("10.00");
      j.TIME_DESPATCHED = hm(9, 0);
      j.TO_LOC = "NORTH";
    });
    putLeg(700, 10, [](auto& l) { l.TO_LOC = "EAST"; });
    putDriverLine(700, 7);
    // The message is marked as sent, so a save that queues it again shows as the flag going from Y
    // to N.
    runOk("INSERT INTO mdtxout (MSG_SENT_FLAG, MSG_TYPE, JOB_NO, DRIVER) VALUES ('Y', 'JOB', 700, 7)");
    GLO.MDT_SYSTEM = "Y";
    form.request = Request::Change;
    takeOpeningCopy(form);
  }
  // The job is changed as an operator would on the form: new charge, new suburb and a
  // delivery time recorded.
  void changeOnForm() {
    INV.TO_LOC = "SOUTH";
    INV.TO_DATE = day(2026, 3, 2);
    INV.TO_TIME = hm(15, 30);
  }
  // What a save of job 700 moves, read as text and counts so that the defaulted == compares two
  // readings. A refused save must leave them equal.
  struct Snapshot {
    std::string totals, job, sent;
    long long audit, triggers;
    bool operator==(const Snapshot&) const = default;
  };
  // CONCAT_WS leaves out NULLs, so IFNULL puts '-' where a date is missing and keeps the places
  // apart. The inner SELECT fails if job 700 has more than one driver line.
  Snapshot snapshot() {
    return {
        text("SELECT CONCAT_WS('/', TOTAL_OS, CURR_OS, YTD_SALES, CURR_SALES, IFNULL(LAST_SALE,'-')) FROM "
             "custfile"
             " WHERE CLIENT_CODE = 'ACME'"),
        text(
            "SELECT CONCAT_WS('/', TO_LOC, INV_CHG, IFNULL(DATE_DELIVERED,'-')) FROM inv WHERE JOB_NO = 700"),
        text("SELECT CONCAT(MSG_SENT_FLAG, (SELECT JOB_REVENUE FROM inv_driv WHERE JOB_NO = 700)) FROM "
             "mdtxout"),
        count("SELECT COUNT(*) FROM inv_audit"), count("SELECT COUNT(*) FROM inv_triggers")};
  }

  JobFormState form;
};

TEST_F(JobSaveTest, OkWritesTotalsAuditEventRequeueAndJobTogether) {
  accountsJobOnDevice();
  changeOnForm();
  ASSERT_EQ(okJob(form, dec("120.00")), SaveOutcome::Saved);

  // The job now carries 120.00 + 12.00; the client moves by the difference once.
  EXPECT_EQ(text("SELECT CONCAT_WS('/', TOTAL_OS, CURR_OS, YTD_SALES, CURR_SALES, LAST_SALE) FROM custfile"),
            "522.00/522.00/1020.00/320.00/2026-03-02");
  EXPECT_EQ(text("SELECT CONCAT_WS('/', TO_LOC, INV_CHG, GST_AMT, DATE_DELIVERED, TIME_DELIVERED) FROM inv"),
            "SOUTH/120.00/12.00/2026-03-02/15:30:00.00");
  EXPECT_EQ(
      count("SELECT COUNT(*) FROM inv_audit WHERE JOB_NO = 700 AND FIELD_CHANGED = 'Delivery suburb'"
            " AND VALUE_BEFORE_CHANGE = 'NORTH' AND VALUE_AFTER_CHANGE = 'SOUTH' AND CHANGED_BY = 'TESTER'"),
      1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_triggers WHERE JOB_NO = 700 AND ACTION = 'DELIVERY'"), 1);
  EXPECT_EQ(text("SELECT MSG_SENT_FLAG FROM mdtxout WHERE JOB_NO = 700"), "N");
  EXPECT_EQ(text("SELECT JOB_REVENUE FROM inv_driv WHERE JOB_NO = 700"), "120.00");
  EXPECT_TRUE(form.closeAllowed);
}

TEST_F(JobSaveTest, RefusedJobWriteLeavesEveryRowAsItWasAndASecondOkCountsOnce) {
  accountsJobOnDevice();
  const Snapshot before = snapshot();
  runOk(
      "CREATE TRIGGER refuse_job BEFORE UPDATE ON inv FOR EACH ROW "
      "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'job writes refused by the test'");
  changeOnForm();
  // EXPECT and not ASSERT: ASSERT would return at once on a wrong outcome, before the trigger is
  // dropped.
  EXPECT_EQ(okJob(form, dec("120.00")), SaveOutcome::Failed);
  runOk("DROP TRIGGER refuse_job");
  EXPECT_EQ(snapshot(), before);
  // Told in plain words: the server's own text reaches nobody.
  EXPECT_TRUE(sink.saw("The database refused the operation; nothing of this work was saved."));
  EXPECT_FALSE(sink.saw("job writes refused by the test"));
  EXPECT_FALSE(form.closeAllowed);

  // The operator presses OK again: everything lands once.
  ASSERT_EQ(okJob(form, dec("120.00")), SaveOutcome::Saved);
  // INV still holds the edits and the form its opening copy, so the difference is again 22.00. Had
  // the failed try left its 22.00 behind, this would read 544.00; had it moved the opening copy
  // on, 500.00.
  EXPECT_EQ(text("SELECT TOTAL_OS FROM custfile"), "522.00");
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_triggers"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_audit WHERE FIELD_CHANGED = 'Delivery suburb'"), 1);
}

TEST_F(JobSaveTest, RefusedInsertOfANewJobLeavesNothing) {
  putClient("ACME", [](auto&) {});
  ASSERT_TRUE(primeNewJob(form));
  form.request = Request::Insert;
  // Taken after priming and before the fields are filled, so the client and the delivery count as
  // entered by the operator.
  takeOpeningCopy(form);
  INV.CLIENT_CODE = "ACME";
  INV.TO_DATE = day(2026, 3, 2);
  INV.TO_TIME = hm(11, 0);
  runOk("CREATE TRIGGER refuse_new BEFORE INSERT ON inv FOR EACH ROW SIGNAL SQLSTATE '45000'");
  EXPECT_EQ(okJob(form, Decimal()), SaveOutcome::Failed);
  runOk("DROP TRIGGER refuse_new");
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv"), 0);
  // An event left behind by the refused insert would tell of a job that does not exist, and would
  // make the count after the second OK 2 instead of 1.
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_triggers"), 0);
  ASSERT_EQ(okJob(form, Decimal()), SaveOutcome::Saved);
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_triggers"), 1);
}

TEST_F(JobSaveTest, MissingReferenceStopsBeforeAnythingIsWritten) {
  putClient("ACME", [](auto&) {});
  // A rule the job breaks ends in Stopped, while a write the database refuses ends in Failed.
  putControl([](auto& c) { c.REFERENCE_REQUIRED = "Y"; });
  putJob(701, [](auto& j) { j.TO_LOC = "NORTH"; });
  form.request = Request::Change;
  takeOpeningCopy(form);
  INV.TO_LOC = "SOUTH";
  EXPECT_EQ(okJob(form, Decimal()), SaveOutcome::Stopped);
  EXPECT_TRUE(sink.saw("The Reference field cannot be left empty."));
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_audit"), 0);
  EXPECT_EQ(text("SELECT TO_LOC FROM inv"), "NORTH");
}

// A change its pricing refuses (a leg's charge past what a leg can hold) is not stored
// with the figures the job had before it.
TEST_F(JobSaveTest, ARefusedPricingStopsTheSaveAndSaysWhy) {
  putClient("ACME", [](auto&) {});
  runOk("UPDATE custfile SET RATE_DATE1 = '2024-01-01', RATE_DATE_CHANGE = '2099-01-01'");
  runOk("INSERT INTO locfile (LOC, GRID_NO) VALUES ('CARLTON', 1), ('FAR REACH', 2), ('NEAR', 3)");
  runOk("INSERT INTO distfile (FR_GRID_NO, TO_GRID_NO, KM) VALUES (1, 2, 9000), (1, 3, 5)");
  // The test does not mark the job as quoted, so the save prices it from this rate. To NEAR, 10.00
  // + 5 km x 20.000 is the 110.00 the job already has. To FAR REACH, 9000 km x 20.000 is
  // 180000.00, past the 99999.99 a leg can hold.
  runOk(
      "INSERT INTO rates (REC_ID, RATE_DATE, SERVICE, BASIC_CHG, KM_BRK, KM_RATE1) VALUES (1, '2024-01-01', "
      "'VAN', 10.00, 10000, 20.000)");
  putJob(703, [](auto& j) {
    j.SERVICE = "VAN";
    j.JOB_DATE = day(2026, 3, 2);
    j.FR_LOC = "CARLTON";
    j.TO_LOC = "NEAR";
    j.INV_CHG = dec("110.00");
  });
  putLeg(703, 3, [](auto& l) {
    l.SERVICE = "VAN";
    l.TO_LOC = "KEW";
  });
  form.request = Request::Change;
  takeOpeningCopy(form);
  INV.TO_LOC = "FAR REACH";
  EXPECT_EQ(okJob(form, Decimal()), SaveOutcome::Stopped);
  // In the office's words: what to check, not a client's "ask our office".
  EXPECT_TRUE(
      sink.saw("more than one leg's charge can hold (99999.99). The job has not been priced; please "
               "check the rate and the distance of that leg.|The job has not been saved."));
  EXPECT_FALSE(sink.saw("ask our office"));
  EXPECT_EQ(text("SELECT CONCAT_WS('/', TO_LOC, INV_CHG) FROM inv WHERE JOB_NO = 703"), "NEAR/110.00");
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_audit"), 0);
}

// The client totals of an accounts job, case by case.
TEST_F(JobSaveTest, ClientTotalsFollowTheJob) {
  // One change to job 702, worth 110.00 with GST before and 132.00 after. The save takes the
  // opening amounts off the client that carried them and adds the new ones to the client that
  // carries them now; a cash job is carried by neither.
  struct Case {
    const char* name;
    const char* newClient;
    std::uint8_t newCash;
    std::uint8_t openingCash;
    const char* acme;  // TOTAL_OS/YTD_SALES of ACME after the save
    const char* beta;  // of BETA
  };
  // ACME starts at 500.00/1000.00. Leaving for BETA or for cash only takes off, giving
  // 390.00/900.00. Coming from cash only adds: 500.00 + 132.00 = 632.00 and 1000.00 + 120.00 =
  // 1120.00.
  const Case cases[] = {
      {"same client, charge 100 -> 120", "ACME", 0, 0, "522.00/1020.00", "0.00/0.00"},
      {"moved to BETA", "BETA", 0, 0, "390.00/900.00", "132.00/120.00"},
      {"made a cash job", "ACME", 1, 0, "390.00/900.00", "0.00/0.00"},
      {"cash job made an account job", "ACME", 0, 1, "632.00/1120.00", "0.00/0.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture is reset by hand for each case, on top of the framework's own calls around the
    // test, so SetUp and TearDown must both bear being run again.
    SetUp();
    putClient("ACME", [](auto& x) {
      x.TOTAL_OS = dec("500.00");
      x.YTD_SALES = dec("1000.00");
    });
    putClient("BETA", [](auto&) {});
    putControl([](auto& x) {
      x.GST_START_DATE1 = day(2000, 1, 1);
      x.GST_PERCENT1 = dec("10.00");
    });
    putJob(702, [&](auto& j) {
      j.STATUS = "A";
      j.QUOTED_JOB = "Y";
      j.INV_CHG = dec("100.00");
      j.GST_AMT = dec("10.00");
      j.CASH_JOB = c.openingCash;
    });
    JobFormState f;
    f.request = Request::Change;
    takeOpeningCopy(f);
    INV.CLIENT_CODE = c.newClient;
    INV.CASH_JOB = c.newCash;
    ASSERT_EQ(okJob(f, dec("120.00")), SaveOutcome::Saved);
    EXPECT_EQ(text("SELECT CONCAT_WS('/', TOTAL_OS, YTD_SALES) FROM custfile WHERE CLIENT_CODE = 'ACME'"),
              c.acme);
    EXPECT_EQ(text("SELECT CONCAT_WS('/', TOTAL_OS, YTD_SALES) FROM custfile WHERE CLIENT_CODE = 'BETA'"),
              c.beta);
    TearDown();
  }
}

// The test gives the job no STATUS, unlike the 'A' of the accounts jobs, so the client's totals do
// not carry it. Its new charge is stored, but TOTAL_OS must not move.
TEST_F(JobSaveTest, JobInOperationsNeverTouchesTheClient) {
  putClient("ACME", [](auto& x) { x.TOTAL_OS = dec("500.00"); });
  putJob(703, [](auto& j) {
    j.QUOTED_JOB = "Y";
    j.INV_CHG = dec("100.00");
  });
  form.request = Request::Change;
  takeOpeningCopy(form);
  ASSERT_EQ(okJob(form, dec("150.00")), SaveOutcome::Saved);
  EXPECT_EQ(text("SELECT TOTAL_OS FROM custfile"), "500.00");
  EXPECT_EQ(text("SELECT INV_CHG FROM inv"), "150.00");
}

TEST_F(JobSaveTest, DeliveryEventOnlyWhenTheDeliveryChanged) {
  putClient("ACME", [](auto&) {});
  putJob(704, [](auto&) {});
  form.request = Request::Change;
  takeOpeningCopy(form);
  INV.TO_DATE = day(2026, 3, 2);
  INV.TO_TIME = hm(10, 0);
  ASSERT_EQ(okJob(form, Decimal()), SaveOutcome::Saved);
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_triggers WHERE ACTION = 'DELIVERY'"), 1);

  // Opened again and saved without a change: no second event.
  loadJob(704);
  // A fresh state whose opening copy already holds the delivery, so the save finds the same
  // delivery on both sides.
  JobFormState again;
  again.request = Request::Change;
  takeOpeningCopy(again);
  ASSERT_EQ(okJob(again, Decimal()), SaveOutcome::Saved);
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_triggers"), 1);
}

// The leg's 4 March 08:15 replaces the 2 March 17:00 entered on the job. The date must weigh
// before the time: by the clock alone 17:00 would win.
TEST_F(JobSaveTest, LaterLegDeliverySetsTheFinalDelivery) {
  putClient("ACME", [](auto&) {});
  putJob(705, [](auto&) {});
  putLeg(705, 10, [](auto& l) {
    l.TO_DATE = day(2026, 3, 4);
    l.TO_TIME = hm(8, 15);
  });
  form.request = Request::Change;
  takeOpeningCopy(form);
  INV.TO_DATE = day(2026, 3, 2);
  INV.TO_TIME = hm(17, 0);
  ASSERT_EQ(okJob(form, Decimal()), SaveOutcome::Saved);
  EXPECT_EQ(text("SELECT CONCAT_WS(' ', DATE_DELIVERED, TIME_DELIVERED) FROM inv"), "2026-03-04 08:15:00.00");
}

// Driver 7's 25.00 is a percentage and takes 50.00 of the 200.00; drivers 8 and 9 have none set
// and halve the other 150.00. Splitting the old 100.00 would give 25.00, 37.50 and 37.50.
TEST_F(JobSaveTest, RevenueSplitUsesTheRepricedCharge) {
  putClient("ACME", [](auto&) {});
  putJob(706, [](auto& j) {
    j.QUOTED_JOB = "Y";
    j.INV_CHG = dec("100.00");
  });
  putDriverLine(706, 7, "25.00");
  putDriverLine(706, 8);
  putDriverLine(706, 9);
  loadJob(706);
  form.request = Request::Change;
  takeOpeningCopy(form);
  ASSERT_EQ(okJob(form, dec("200.00")), SaveOutcome::Saved);
  EXPECT_EQ(text("SELECT GROUP_CONCAT(JOB_REVENUE ORDER BY DRIVER_CODE) FROM inv_driv"), "50.00,75.00,75.00");
  EXPECT_NE(text("SELECT TIME_DESPATCHED FROM inv"), "<null>");
}

// The connection lost at the COMMIT: before it reached the server (killed from another
// connection), after the server committed (the answer lost on the way), and after it
// with the mark unreadable. The operator is told what happened, never that nothing was
// saved when the job was.
TEST_F(JobSaveTest, AConnectionLostAtTheCommitIsToldAsWhatHappened) {
  // The first cut loses the work itself. The other two lose only the server's answer, so the save
  // has to learn from its mark whether the job was stored.
  enum class Cut { BeforeCommit, AnswerLost, AnswerLostMarkUnreadable };
  struct Case {
    const char* what;
    Cut cut;
    SaveOutcome outcome;
    const char* said;   // a part of what the operator is told ("" nothing)
    const char* toLoc;  // the job's delivery suburb afterwards
  } cases[] = {
      {"killed before the commit", Cut::BeforeCommit, SaveOutcome::Failed,
       "nothing of this save was recorded", "NORTH"},
      {"answer lost after the commit", Cut::AnswerLost, SaveOutcome::Saved, "", "SOUTH"},
      {"answer lost, mark unreadable", Cut::AnswerLostMarkUnreadable, SaveOutcome::Failed,
       "whether the save was recorded could not be found out. Look at job 700", "SOUTH"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Job 700 is stored anew for each case, so the rows of the case before must go first.
    for (const char* label : kBookingTables)
      runOk(std::string("DELETE FROM `") + dict::registry().find(label)->sqlName + "`");
    putControl([](auto&) {});
    INV = {};
    form = {};
    accountsJobOnDevice();
    changeOnForm();
    // Called around the COMMIT, with `sent` false before it and true after it. Returning true
    // makes the answer count as lost; after a kill it returns false, and the COMMIT fails by
    // itself. It holds the case by reference, so it is taken off before the loop moves on.
    db::setCommitWatchForTests([&c](db::Connection& saving, bool sent) {
      db::Connection admin;
      if (!admin.connect(db::Connection::defaultConnectionString())) return false;
      if (!sent && c.cut == Cut::BeforeCommit) {
        // Asked on the saving connection, because CONNECTION_ID() names the connection that runs
        // it; the kill then comes from `admin`.
        db::Statement id(saving);
        if (!id.run("SELECT CONNECTION_ID()") || !id.fetch()) return false;
        const long long connection = id.integer(1).value_or(0);
        id.closeCursor();
        EXPECT_TRUE(admin.execute("KILL CONNECTION " + std::to_string(connection)));
      }
      // Renamed only after the commit, when the mark is already stored, so that only the reading
      // of it fails.
      if (sent && c.cut == Cut::AnswerLostMarkUnreadable) {
        EXPECT_TRUE(admin.execute("RENAME TABLE work_mark TO work_mark_away"));
      }
      return sent && c.cut != Cut::BeforeCommit;
    });
    const SaveOutcome outcome = okJob(form, dec("120.00"));
    db::setCommitWatchForTests(nullptr);
    // The table needs its name back before the count below and before the next case saves.
    if (c.cut == Cut::AnswerLostMarkUnreadable) runOk("RENAME TABLE work_mark_away TO work_mark");
    EXPECT_EQ(outcome, c.outcome);
    if (*c.said)
      EXPECT_TRUE(sink.saw(c.said)) << (sink.said.empty() ? "" : sink.said.back().text);
    else
      EXPECT_TRUE(sink.said.empty()) << sink.said.front().text;
    EXPECT_EQ(text("SELECT TO_LOC FROM inv WHERE JOB_NO = 700"), c.toLoc);
    // After the kill there is no mark, as the transaction never committed. In the last case it
    // stays, because the save could not read it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM work_mark"), c.cut == Cut::AnswerLostMarkUnreadable ? 1 : 0)
        << "a mark is removed once it has told";
    runOk("DELETE FROM work_mark");
    // The sink keeps what it was told, and the next case may expect silence.
    sink.said.clear();
  }
}

}  // namespace
