// The job form's rules that need no window: audit rows, positions, client checks, the
// quote switch, the cancelled-jobs condition and document names.
#include <filesystem>
#include <fstream>

#include "jobs/booking/driver_lines.h"
#include "jobs/booking/field_events.h"
#include "jobs/booking/job_audit.h"
#include "jobs/booking/job_documents.h"
#include "jobs/booking/job_opening.h"
#include "jobs/booking/positions.h"
#include "platform/db/fault_injection.h"
#include "tests/jobs_booking/booking_fixture.h"
#include "tests/jobs_rules/stage_rows.h"

using namespace vok;
using namespace vok::booking;
using namespace vok::test;

// Tests that call the booking rules directly, without a window, on records held in memory and rows
// in a test database. Many of the rules work on the shared INV record, so a test first loads it
// with a put helper or fills it by hand, calls the rule, and then reads INV again. What a rule
// tells the user lands in sink, and a yes or no it asks for is taken from the answers queued
// there. Rules that compare old with new need takeOpeningCopy before the change is made.
static auto* const jobRulesTestEnv =
    ::testing::AddGlobalTestEnvironment(new DictionaryDatabase("booking_rules"));

namespace {

using JobRules = BookingTest;

TEST_F(JobRules, AuditRowsAndDeviceCount) {
  struct Case {
    const char* name;
    // The lambdas capture nothing, so they convert to this plain function pointer and the table
    // can stay constant.
    void (*change)(dict::INV_Record&);
    const char* label;
    const char* before;
    const char* after;
    // The expected device count. In these cases a new suburb or weight counts as one change, while
    // the reference, the street address and the despatch date are audited without being counted.
    std::uint32_t counts;
  };
  const Case cases[] = {
      {"reference", [](auto& j) { j.REFERENCE = "R2"; }, "Reference", "R1", "R2", 0},
      {"delivery suburb", [](auto& j) { j.TO_LOC = "SOUTH"; }, "Delivery suburb", "NORTH", "SOUTH", 1},
      {"delivery address 1", [](auto& j) { j.TO_DET2 = "2 Main St"; }, "Delivery Address 1", "1 Main St",
       "2 Main St", 0},
      {"despatch date", [](auto& j) { j.DATE_DESPATCHED = day(2026, 3, 3); }, "Time Despatched", " 09:00",
       "03/03/2026 09:00", 0},
      {"weight", [](auto& j) { j.WEIGHT = dec("12.5"); }, "Weight", "10.0", "12.5", 1},
  };
  dict::INV_Record before{};
  before.REFERENCE = "R1";
  before.TO_LOC = "NORTH";
  before.TO_DET2 = "1 Main St";
  // A time without a date is audited as " 09:00", with the date part empty. Setting just the date
  // then gives one row under "Time Despatched" that shows date and time together.
  before.TIME_DESPATCHED = hm(9, 0);
  before.WEIGHT = dec("10.0");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh copy, so exactly one field differs and exactly one row is
    // expected.
    dict::INV_Record now = before;
    c.change(now);
    const auto r = auditJobFields(before, now);
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0].label, c.label);
    EXPECT_EQ(r.rows[0].before, c.before);
    EXPECT_EQ(r.rows[0].after, c.after);
    EXPECT_EQ(r.deviceChanges, c.counts);
  }
}

TEST_F(JobRules, LegsAddedAndRemovedAreAuditedByOrdinal) {
  // Leg a is in both lists and must give no row. Leg b fills each field that the audit text shows,
  // and c has little more than its position.
  dict::INV_FOJ_Record a{}, b{}, c{};
  a.POSITION = 10;
  a.TO_LOC = "EAST";
  b.POSITION = 20;
  b.SERVICE = "STD";
  b.ITEMS = 2;
  b.WEIGHT = dec("5.0");
  b.CUBIC = dec("0.250");
  b.TO_LOC = "WEST";
  b.TO_DET1 = "Depot";
  b.TO_DET2 = "Gate 4";
  c.POSITION = 30;
  // Two legs are new, so there are two rows in list order, and the device count is 2.
  const auto added = auditJobLegs({a}, {a, b, c});
  ASSERT_EQ(added.rows.size(), 2u);
  EXPECT_EQ(added.rows[0].label, "Record Added: FOJ pos 20");
  // The text after "From:" is built from the leg's TO_ fields: suburb, comma, then the two address
  // lines.
  EXPECT_EQ(added.rows[0].after, "Serv: STD Items: 2 Weight: 5.0 Cubic: 0.250 From: WEST, Depot Gate 4");
  EXPECT_EQ(added.deviceChanges, 2u);
  // The same two legs taken away again give two rows but a device count of 1, so the count does
  // not simply follow the number of rows.
  const auto removed = auditJobLegs({a, b, c}, {a});
  ASSERT_EQ(removed.rows.size(), 2u);
  EXPECT_EQ(removed.rows[1].label, "Record Deleted: FOJ pos 30");
  EXPECT_EQ(removed.rows[1].after, "** Deleted **");
  EXPECT_EQ(removed.deviceChanges, 1u);
}

TEST_F(JobRules, PositionsNeverWrap) {
  // Leg positions go up in tens from the highest one stored, and a job without legs starts at 10.
  EXPECT_EQ(nextLegPosition(800), std::optional<std::uint8_t>(10));
  putLeg(800, 10, [](auto&) {});
  EXPECT_EQ(nextLegPosition(800), std::optional<std::uint8_t>(20));
  // The next position would be 260, which does not fit the 8-bit field. The rule returns nothing
  // and says so, where a wrapped value would be 4.
  putLeg(800, 250, [](auto&) {});
  EXPECT_EQ(nextLegPosition(800), std::nullopt);
  EXPECT_TRUE(sink.saw("positions go up to 255"));
  // Charge lines go up in fives: 5 on an empty job, 15 after 10.
  EXPECT_EQ(nextChargeLine(800), std::optional<std::uint32_t>(5));
  runOk("INSERT INTO inv_addc (JOB_NO, LINE_NO) VALUES (800, 5), (800, 10)");
  EXPECT_EQ(nextChargeLine(800), std::optional<std::uint32_t>(15));
  // Adding 5 to 4294967294 would pass the 32-bit maximum of 4294967295, so no number is given.
  runOk("INSERT INTO inv_addc (JOB_NO, LINE_NO) VALUES (800, 4294967294)");
  EXPECT_EQ(nextChargeLine(800), std::nullopt);
}

TEST_F(JobRules, ClientChecks) {
  struct Case {
    const char* name;
    std::int32_t limit;
    const char* outstanding;
    const char* status;
    bool accepted;
    const char* message;
  };
  // A limit of 0 means stop credit and is tested ahead of the status, as the first client is
  // inactive too. With a limit of 100 the warning appears at 80.01 outstanding but not at 80.00,
  // and it does not refuse the client.
  const Case cases[] = {
      {"stop credit, even inactive", 0, "0.00", "I", false,
       "This account (ZED) is on Stop Credit please contact Accounts."},
      {"over the limit", 100, "80.01", "A", true, "This account will exceed Credit Limit."},
      {"at the limit", 100, "80.00", "A", true, nullptr},
      {"no limit", 999999, "90000.00", "A", true, nullptr},
      {"inactive", 999999, "0.00", "I", false, "ZED is an inactive client. Please select an active client."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture is set up and taken down by hand around each case, because each one puts client
    // ZED in again with other values.
    SetUp();
    putClient("ZED", [&](auto& x) {
      x.CREDIT_LIMIT = c.limit;
      x.TOTAL_OS = dec(c.outstanding);
      x.STATUS = c.status;
      x.DEFAULT_SERVICE = "OVN";
    });
    // Messages from the preparation are dropped, so the check for silence below sees only what the
    // rules say.
    sink.said.clear();
    JobFormState form;
    form.request = Request::Insert;
    INV = {};
    INV.CLIENT_CODE = "ZED";
    ASSERT_TRUE(fetchClient("ZED"));
    // clientEvent runs only for a client that clientAccepted let through. Between them they empty
    // INV.CLIENT_CODE on refusal and, on success, bring the client's default service into the job.
    const bool ok = clientAccepted(form) && clientEvent(form);
    EXPECT_EQ(ok, c.accepted);
    EXPECT_EQ(INV.CLIENT_CODE.empty(), !c.accepted);
    if (c.message) {
      EXPECT_TRUE(sink.saw(c.message));
    } else {
      EXPECT_TRUE(sink.said.empty());
    }
    if (ok) {
      EXPECT_EQ(INV.SERVICE.clip(), "OVN");
    }
    TearDown();
  }
}

TEST_F(JobRules, QuoteSwitch) {
  putJob(810, [](auto&) {});
  // The returned text is the label for the next switch, not for the state just reached: the job is
  // now a quote, so the button offers the way back.
  EXPECT_EQ(switchQuote(), "Make into a Job");
  EXPECT_EQ(INV.STATUS.clip(), "Q");
  EXPECT_EQ(switchQuote(), "Make into a Quote");
  EXPECT_TRUE(INV.STATUS.empty());
  // Turning a quote back into a job dates it today.
  EXPECT_EQ(INV.JOB_DATE, Date::today());
  putDriverLine(810, 3);  // a driver line alone refuses the quote
  switchQuote();
  EXPECT_TRUE(INV.STATUS.empty());
  EXPECT_TRUE(sink.saw("Cannot be changed to a quote."));
  // Only an empty status or "Q" can be switched; another status gets its own message.
  INV.STATUS = "A";
  switchQuote();
  EXPECT_TRUE(sink.saw("This option will only alter a job in Operation"));
}

TEST_F(JobRules, DocumentNames) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("vok_docs_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  // With the bare number and the letter a both taken, the next numbered document must become
  // 5001b.
  for (const char* f : {"5001.PDF", "5001a.PDF"}) std::ofstream(folder / f) << "x";
  const fs::path source = folder / "src";
  fs::create_directories(source);
  std::ofstream(source / "Invoice.PDF") << "new";
  std::ofstream(source / "pod scan.final.pdf") << "pod";
  fs::path target;
  // The fourth argument chooses the naming: true files under the job number with the next free
  // letter, false puts "5001_" before the source's own name, whose blanks and inner dots stay.
  EXPECT_EQ(attachDocument((source / "Invoice.PDF").string(), folder, 5001, true, target),
            AttachOutcome::Attached);
  EXPECT_EQ(target.filename(), "5001b.PDF");
  EXPECT_EQ(attachDocument((source / "pod scan.final.pdf").string(), folder, 5001, false, target),
            AttachOutcome::Attached);
  EXPECT_EQ(target.filename(), "5001_pod scan.final.pdf");
  // The same name again: asked, declined, the filed copy stays.
  std::ofstream(source / "pod scan.final.pdf", std::ios::trunc) << "other";
  // The answer must be queued before the call, as the question is asked inside attachDocument.
  sink.answers.push_back(false);
  EXPECT_EQ(attachDocument((source / "pod scan.final.pdf").string(), folder, 5001, false, target),
            AttachOutcome::Declined);
  std::ifstream kept(folder / "5001_pod scan.final.pdf");
  std::string content;
  kept >> content;
  EXPECT_EQ(content, "pod");
  EXPECT_TRUE(isOwnDocument("C:\\docs\\5001_pod.pdf", 5001));
  // The name begins with 5001, but another digit follows, so it belongs to job 50012.
  EXPECT_FALSE(isOwnDocument("C:\\docs\\50012.pdf", 5001));
  fs::remove_all(folder);
}

}  // namespace

// The job date of a job with a driver stays, whether the line is stored or only on the
// form so far.
TEST_F(JobRules, JobDateStaysOnceADriverIsOnTheJobOrOnTheForm) {
  for (const bool stored : {true, false}) {
    SCOPED_TRACE(stored ? "line stored" : "line on the form");
    // Both passes use job 900, so the rows of the first are removed before the second puts the job
    // in again.
    runOk("DELETE FROM inv_driv");
    runOk("DELETE FROM inv");
    putJob(900, [](auto&) {});
    JobFormState form;
    form.request = Request::Change;
    if (stored) putDriverLine(900, 7);
    // The opening copy is taken while INV still has its old date, which is the one jobDateAccepted
    // has to bring back. The unsaved line is added only afterwards, so it exists in
    // form.driverLines alone.
    takeOpeningCopy(form);
    if (!stored) form.driverLines.push_back({INV_DRIV, -1});
    INV.JOB_DATE = day(2026, 3, 9);
    jobDateAccepted(form);
    EXPECT_EQ(INV.JOB_DATE, day(2026, 3, 2));
    EXPECT_TRUE(sink.saw("Job date cannot be changed after it has been allocated to a driver."));
  }
}

// A count of driver lines that cannot be read says nothing of the drivers: the job's
// despatch, pick-up and proof of delivery stay as they are, with a warning.
TEST_F(JobRules, ADriverCheckThatCannotReadTheLinesChangesNothing) {
  runOk("DELETE FROM inv_driv");
  runOk("DELETE FROM inv");
  putJob(901, [](auto& j) { reachStage(j, jobrules::Stage::Delivered); });
  putDriverLine(901, 7);
  // A copy by value, so later changes to INV cannot reach it and the comparison below is a real
  // one.
  const dict::INV_Record asRead = INV;
  JobFormState form;
  form.request = Request::Change;
  takeOpeningCopy(form);
  // The fault is armed last, right before the check. Any earlier and the preparation would use it
  // up, leaving the driver count to succeed.
  db::failNextCall("fetch failed", {"HY000", 2013, "Lost connection to server", db::ErrorKind::Connection});
  // known being false keeps "could not read" apart from "no drivers"; treating the two alike would
  // clear the stages of a delivered job.
  EXPECT_FALSE(checkJobDrivers(form, false).known);
  EXPECT_EQ(INV.DATE_DESPATCHED, asRead.DATE_DESPATCHED);
  EXPECT_EQ(INV.TIME_DESPATCHED, asRead.TIME_DESPATCHED);
  EXPECT_EQ(INV.TIME_PICKED_UP, asRead.TIME_PICKED_UP);
  EXPECT_EQ(INV.DATE_DELIVERED, asRead.DATE_DELIVERED);
  EXPECT_EQ(INV.TIME_DELIVERED, asRead.TIME_DELIVERED);
  EXPECT_EQ(INV.POD_NAME.clip(), "FIRST POD");
  EXPECT_TRUE(
      sink.saw("Failed to check if drivers are allocated to this job. The job's times were left as they "
               "are. The connection to the database server was lost; nothing of this work was saved."));
}
