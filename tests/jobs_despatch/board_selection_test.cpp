// What the unallocated-jobs board lists and how it marks its rows: the jobs each filter
// picks on the real server, the destinations column and the overdue marks of pick-up and delivery.
#include "jobs/despatch/boards/board_selection.h"

#include <set>
#include <string>
#include <vector>

#include "jobs/despatch/devices/device_queue.h"
#include "platform/db/statement.h"
#include "tests/jobs_booking/booking_fixture.h"
#include "tests/jobs_despatch/despatch_fixture.h"
#include "tests/support/picked_rows.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::test;
using vok::despatch::UnallocatedSelection;

// Calls the functions behind the unallocated-jobs board directly, without opening a window. Today
// and the current time are passed in, so results do not depend on when the tests run.
// BoardConditions runs each filter's condition against a fixed set of inv rows and compares job
// numbers; BoardRows supplies service times and a client time zone for the overdue marks. The
// database environment is registered during static initialisation because GoogleTest needs it
// before the tests start, and GoogleTest then owns it.
static auto* const boardSelectionTestEnv =
    ::testing::AddGlobalTestEnvironment(new UiDatabase("despatch_board_selection"));

namespace {

const Date kToday = Date::fromYmd(2026, 3, 2);

// Jobs over statuses, channels, dates, ready times and branches for the board to pick from.
class BoardConditions : public BookingTest {
 protected:
  // Clears inv first, since the expected sets are exact and a leftover job would break them. Jobs
  // 1 and 8 have neither channel nor branch, so they pass every channel and branch choice below.
  void SetUp() override {
    BookingTest::SetUp();
    runOk("DELETE FROM inv");
    runOk(
        "INSERT INTO inv (JOB_NO, STATUS, CHANNEL_NUM, TIME_DESPATCHED, JOB_DATE, TIME_READY, BRANCH) VALUES "
        "(1, '', 0, NULL, '2026-03-02', '10:00', ''), (2, '', 2, NULL, '2026-03-01', '12:00', 'SYD'), "
        "(3, '', 3, NULL, '2026-03-02', '08:00', 'MEL'), (4, '', 4, NULL, '2026-03-09', '09:00', ''), "
        "(5, '', 1, NULL, '2026-03-10', '09:00', ''), (6, 'A', 0, NULL, '2026-03-02', '09:00', ''), "
        "(7, '', 0, '09:00', '2026-03-02', '09:00', ''), (8, '', 0, NULL, '2026-03-02', '23:30', '')");
  }
  static std::set<long long> picked(const table::Where<dict::INV_Record>& c) {
    return pickedRows(c, &dict::INV_Record::JOB_NO);
  }
};

TEST_F(BoardConditions, ConditionsFollowTheFilters) {
  using Jobs = std::set<long long>;
  struct Case {
    const char* name;
    UnallocatedSelection sel;
    bool multiBranch;
    const char* loginBranch;
    Time now;
    Jobs picked;
  };
  // Blank boxes remove jobs that have a channel, while channel 0 jobs stay.
  UnallocatedSelection none;
  none.channel1 = none.channel2 = none.channel3 = none.channel4 = "";
  UnallocatedSelection two = none;
  two.channel2 = "Y";
  two.channel4 = "Y";
  // Without a futureDate every later date counts, giving jobs 4 and 5. Today's jobs drop out, so
  // the choice swaps the date range instead of widening it.
  UnallocatedSelection futureAll;
  futureAll.futureJobs = "Y";
  futureAll.readyWithin = Time::fromHms(2, 0, 0);
  UnallocatedSelection futureDay = futureAll;
  futureDay.futureDate = Date::fromYmd(2026, 3, 9);
  UnallocatedSelection ready;
  // The limit is now plus two hours: 09:10:30 gives 11:10:30, which admits 10:00 and 08:00. Job 2
  // is a day old, yet its 12:00 keeps it out, as the date does not enter into it.
  ready.readyWithin = Time::fromHms(2, 0, 0);
  UnallocatedSelection branch;
  // A blank branch on a job matches any choice, so SYD gives 1, 2 and 8.
  branch.branch = "SYD";
  // Job 6 is in accounts and job 7 despatched: never on the board.
  const Case cases[] = {
      {"every channel, today and earlier", {}, false, "", Time::fromHms(9, 0, 0), {1, 2, 3, 8}},
      {"no channel box: only jobs without a channel", none, false, "", Time::fromHms(9, 0, 0), {1, 8}},
      {"channels 2 and 4", two, false, "", Time::fromHms(9, 0, 0), {1, 2, 8}},
      {"future jobs, every date: the ready time is ignored",
       futureAll,
       false,
       "",
       Time::fromHms(9, 0, 0),
       {4, 5}},
      {"future jobs of one date", futureDay, false, "", Time::fromHms(9, 0, 0), {4}},
      {"ready within two hours", ready, false, "", Time::fromHms(9, 10, 30, 55), {1, 3}},
      {"a limit past midnight takes the whole day", ready, false, "", Time::fromHms(23, 0, 0), {1, 2, 3, 8}},
      {"branch chosen", branch, true, "", Time::fromHms(9, 0, 0), {1, 2, 8}},
      {"an operator's branch replaces the choice", branch, true, "MEL", Time::fromHms(9, 0, 0), {1, 3, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UnallocatedSelection sel = c.sel;
    EXPECT_EQ(picked(despatch::unallocatedCondition(sel, c.multiBranch, c.loginBranch, kToday, c.now)),
              c.picked);
  }
  UnallocatedSelection mel;
  mel.branch = "MEL";
  // The chosen branch counts only with multi-branch on; with it off, job 2 from SYD is listed too.
  EXPECT_EQ(picked(despatch::initialUnallocatedCondition(mel, true, kToday)), (Jobs{1, 3, 8}));
  EXPECT_EQ(picked(despatch::initialUnallocatedCondition(mel, false, kToday)), (Jobs{1, 2, 3, 8}));
}

class BoardRows : public BookingTest {
 protected:
  // Service times are in hundredths of a second: 360000 is one hour, 720000 two.
  void SetUp() override {
    BookingTest::SetUp();
    // Service "ST": pick-up within 1 h, delivery within 2 h plus 1 min per km, alert 10 min
    // early; "PU": pick-up time only; "NO": no standard times.
    runOk(
        "INSERT INTO service (SERVICE, TIME_TO_PICKUP, TIME_TO_DELIVER, TIME_PER_KM, TIME_BEFORE_FAIL_ALERT) "
        "VALUES ('ST', 360000, 720000, '00:01:00', '00:10:00'), ('PU', 360000, 0, NULL, NULL), "
        "('NO', 0, 0, NULL, NULL)");
    putClient("WEST", [](dict::CUSTFILE_Record& c) { c.BRANCH = "PER"; });
    // The offset is in minutes, so -120 puts PER, and with it client WEST, two hours behind.
    runOk("INSERT INTO timezone (BRANCH, `OFFSET`) VALUES ('PER', -120)");
  }
  // Nothing is saved here; the record is only passed on. The 30 km matter: at one minute per km
  // they add 30 minutes to an ST delivery.
  static dict::INV_Record jobOf(const char* service, Date date, Time ready, const char* client = "ACME",
                                Time pickedUp = {}) {
    dict::INV_Record j{};
    j.JOB_NO = 1;
    j.SERVICE = service;
    j.JOB_DATE = date;
    j.TIME_READY = ready;
    j.CLIENT_CODE = client;
    j.KM = 30;
    j.TIME_PICKED_UP = pickedUp;
    return j;
  }
};

TEST_F(BoardRows, OverdueMarksFollowTheServiceTimes) {
  // An ST pick-up falls due at 08:00 + 1:00 = 09:00; the early alert does not apply to it, or
  // 08:59 would be marked. No case expects both marks: at 10:21 the pick-up is late as well, but
  // delivery takes its place. For WEST, 12:19 counts as 10:19, just short of 10:20.
  struct Case {
    const char* name;
    dict::INV_Record job;
    Time now;
    bool pickUp, delivery;
  } cases[] = {
      // Delivery due 08:00 + 2:00 + 0:30 - 0:10 = 10:20.
      {"nothing due yet", jobOf("ST", kToday, hm(8, 0)), hm(8, 59), false, false},
      {"pick-up past due, delivery due later today", jobOf("ST", kToday, hm(8, 0)), hm(10, 19), true, false},
      {"delivery past due", jobOf("ST", kToday, hm(8, 0)), hm(10, 21), false, true},
      {"the client's branch is two hours behind", jobOf("ST", kToday, hm(8, 0), "WEST"), hm(12, 19), true,
       false},
      {"pick-up only service, past due", jobOf("PU", kToday, hm(8, 0)), hm(9, 1), true, false},
      {"pick-up only service, picked up", jobOf("PU", kToday, hm(8, 0), "ACME", hm(8, 30)), hm(9, 1), false,
       false},
      {"yesterday's job with delivery times", jobOf("ST", kToday - 1, hm(20, 0)), hm(1, 0), false, true},
      {"yesterday's job with a pick-up time only", jobOf("PU", kToday - 1, hm(20, 0)), hm(1, 0), true, false},
      {"no service times", jobOf("NO", kToday - 1, hm(8, 0)), hm(23, 0), false, false},
      {"unknown service", jobOf("XX", kToday - 1, hm(8, 0)), hm(23, 0), false, false},
      {"a future job", jobOf("ST", kToday + 1, hm(1, 0)), hm(23, 0), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // No clock is passed, so the default applies, which the WEST case shows to be the client's
    // branch clock.
    const auto marks = despatch::overdueMarks(c.job, kToday, c.now);
    EXPECT_EQ(marks.pickUp, c.pickUp);
    EXPECT_EQ(marks.delivery, c.delivery);
  }
}

// The site board measures against the plain clock: the client's branch two hours
// behind does not hold back the delivery that is past due here.
TEST_F(BoardRows, OverdueMarksOnThePlainClockIgnoreTheClientsBranch) {
  // One job at one moment, read by two clocks. The plain clock is past both the 09:00 pick-up and
  // the 10:20 delivery limit, so delivery wins.
  struct Case {
    despatch::OverdueClock clock;
    bool pickUp, delivery;
  } cases[] = {
      {despatch::OverdueClock::ClientBranch, true, false},
      {despatch::OverdueClock::Plain, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clock == despatch::OverdueClock::Plain ? "plain clock" : "client's branch clock");
    const auto marks =
        despatch::overdueMarks(jobOf("ST", kToday, hm(8, 0), "WEST"), kToday, hm(12, 19), c.clock);
    EXPECT_EQ(marks.pickUp, c.pickUp);
    EXPECT_EQ(marks.delivery, c.delivery);
  }
}

TEST_F(BoardRows, DestinationsListTheJobAndItsLegs) {
  putJob(40, [](dict::INV_Record& j) {
    j.TO_ACTION = "D";
    j.TO_LOC = "CITY";
    j.TO_DET1 = "ACME LTD";
  });
  // Leg 2 is stored before leg 1, so the expected order has to come from the leg position and not
  // from insertion.
  putLeg(40, 2, [](dict::INV_FOJ_Record& l) {
    l.TO_LOC = "PORT";
    l.TO_DET1 = "WHARF 2";
  });
  putLeg(40, 1, [](dict::INV_FOJ_Record& l) {
    l.TO_ACTION = "P";
    l.TO_LOC = "AIRPORT";
  });
  EXPECT_EQ(despatch::unallocatedDestinations(INV, false), "[D] CITY; [P] AIRPORT; [D] PORT");
  // With details on, a leg that has none still keeps its colon and space.
  EXPECT_EQ(despatch::unallocatedDestinations(INV, true),
            "[D] CITY: ACME LTD; [P] AIRPORT: ; [D] PORT: WHARF 2");
  // Adds 17 legs of 24 characters, separator included, to the 31 already there: 439 in all. Seven
  // of them reach 199, so a size of 200 means the cut falls inside the next leg.
  for (std::uint8_t pos = 3; pos < 20; ++pos)
    putLeg(40, pos, [](dict::INV_FOJ_Record& l) { l.TO_LOC = "SOMEWHERE FAR AWAY"; });
  EXPECT_EQ(despatch::unallocatedDestinations(INV, false).size(), 200u);
}

}  // namespace
