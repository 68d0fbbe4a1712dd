// A busy office: several operators at once book jobs, change them on the job form (also
// their drivers), allocate, hand over and take drivers off, and move jobs to accounts
// and back, each on its own thread and connection. Afterwards every client's totals are
// the sum of its jobs in accounts, and every job's driver shares add up to its charge
// (within the cents each share's own rounding leaves).
#include <algorithm>
#include <atomic>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "dictionary/library/glo.h"
#include "jobs/booking/booking_sql.h"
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

static auto* const jobConcurrencyTestEnv =
    ::testing::AddGlobalTestEnvironment(new DictionaryDatabase("booking_concurrency"));

namespace {

constexpr int kOperators = 8;
constexpr int kStepsEach = 200;
constexpr const char* kClients[] = {"ACME", "BETA", "CARGO", "DELTA"};
constexpr std::int16_t kDrivers = 5;

class Operator {
 public:
  explicit Operator(int seed) : random_(static_cast<unsigned>(seed) * 7919u + 17u) {}

  void step() {
    switch (pick(0, 9)) {
      case 0:
      case 1:
        book();
        break;
      case 2:
      case 3:
      case 4:
        change();
        break;
      case 5:
        allocate();
        break;
      case 6:
        takeOff();
        break;
      case 7:
        handOver();
        break;
      default:
        move();
        break;
    }
  }

 private:
  int pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(random_); }
  Decimal someCharge() { return Decimal::fromUnits(pick(5000, 40000), 2); }
  const char* someClient() { return kClients[pick(0, 3)]; }
  std::int16_t someDriver() { return static_cast<std::int16_t>(pick(1, kDrivers)); }

  std::uint32_t someJob() {
    return static_cast<std::uint32_t>(
        numberOf("SELECT JOB_NO FROM inv ORDER BY RAND() LIMIT 1", {}).value_or(0));
  }
  bool load(std::uint32_t jobNo) {
    INV = {};
    INV.JOB_NO = jobNo;
    return jobNo != 0 && ACCESS_INV.tryFetch(dict::INV_Record::JOB_NO_KEY) == 0;
  }
  void addHeldDriver(JobFormState& form) {
    INV_DRIV = {};
    INV_DRIV.JOB_NO = INV.JOB_NO;
    INV_DRIV.DRIVER_CODE = someDriver();
    for (const auto& held : form.driverLines)
      if (held.line.DRIVER_CODE == INV_DRIV.DRIVER_CODE) return;
    form.driverLines.push_back({INV_DRIV, -1});
  }

  void book() {
    JobFormState form;
    form.request = Request::Insert;
    if (!primeNewJob(form)) return;
    takeOpeningCopy(form);
    INV.CLIENT_CODE = someClient();
    INV.JOB_DATE = Date::today() - 1;
    INV.QUOTED_JOB = "Y";
    if (pick(0, 2) == 0) addHeldDriver(form);
    okJob(form, someCharge());
  }

  void change() {
    if (!load(someJob())) return;
    JobFormState form;
    form.request = Request::Change;
    const dict::INV_Record asRead = INV;
    mirrorJobTimes(INV);
    takeOpeningCopy(form, asRead);
    if (pick(0, 3) == 0) INV.CLIENT_CODE = someClient();
    if (pick(0, 5) == 0) INV.CASH_JOB = INV.CASH_JOB == 0 ? 1 : 0;
    const int drivers = pick(0, 3);
    if (drivers == 0) addHeldDriver(form);
    if (drivers == 1 && !form.driverLines.empty()) form.driverLines.pop_back();
    // A save refused because another operator was first is tried once more, as the
    // operator would after seeing the job again.
    if (okJob(form, someCharge()) == SaveOutcome::Changed) okJob(form, someCharge());
  }

  void allocate() {
    if (load(someJob()) && INV.STATUS.empty())
      despatch::allocateJobToDriver(INV.JOB_NO, someDriver(), Date::today(), Time::now());
  }

  void takeOff() {
    const std::uint32_t jobNo = someJob();
    const auto driver = numberOf("SELECT MIN(DRIVER_CODE) FROM inv_driv WHERE JOB_NO = ?", {jobNo});
    if (driver && *driver > 0) despatch::takeDriverOffJob(jobNo, static_cast<std::int16_t>(*driver));
  }

  // The board hands a job over from one of its job lines: that line's driver is the
  // current one.
  void handOver() {
    if (!load(someJob())) return;
    const auto current = numberOf("SELECT MIN(DRIVER_CODE) FROM inv_driv WHERE JOB_NO = ?", {INV.JOB_NO});
    if (current && *current > 0)
      despatch::handJobToDriver(
          {INV.JOB_NO, static_cast<std::int16_t>(*current), someDriver(), "Message Only", "take over"});
  }

  void move() {
    if (const std::uint32_t jobNo = someJob(); jobNo != 0) despatch::moveJobBetweenOpsAndAccts(jobNo);
  }

  std::mt19937 random_;
};

class BusyOffice : public BookingTest {
 protected:
  void SetUp() override {
    BookingTest::SetUp();
    for (const char* t : {"stmsum", "drivlog"}) runOk(std::string("DELETE FROM ") + t);
    ErrorManager::current()->setSink(nullptr);
    ui::installMessageWindows();
    putControl([](auto& c) {
      c.GST_START_DATE1 = day(2000, 1, 1);
      c.GST_PERCENT1 = dec("10.00");
    });
    for (const char* code : kClients) putClient(code, [](auto&) {});
    runOk("INSERT INTO counters (COUNTER_NAME, LAST_NUM_USED) VALUES ('INV', 9000)");
    for (std::int16_t d = 1; d <= kDrivers; ++d)
      for (int back : {0, 1})
        runOk("INSERT INTO drivlog (DRIVER_CODE, LOG_DATE) VALUES (?, ?)",
              {static_cast<int>(d), (Date::today() - back).toSql()});
  }
};

TEST_F(BusyOffice, ClientTotalsAndDriverSharesStayTrueUnderEightOperators) {
  std::vector<std::unique_ptr<AnsweringSource>> answers;
  for (int i = 0; i < kOperators; ++i) answers.push_back(std::make_unique<AnsweringSource>());
  std::atomic<int> ready{0};
  std::vector<std::thread> desks;
  for (int i = 0; i < kOperators; ++i)
    desks.emplace_back([&, i] {
      ui::setEventSource(answers[i].get());
      Operator op(i);
      ++ready;
      while (ready.load() < kOperators) std::this_thread::yield();
      for (int s = 0; s < kStepsEach; ++s) op.step();
      db::Connection::forThread().disconnect();
    });
  for (auto& d : desks) d.join();
  // What the operators were told, for whoever reads the log: refusals are expected.
  std::map<std::string, int> told;
  for (const auto& a : answers)
    for (const auto& said : a->said()) ++told[said.substr(0, std::min<std::size_t>(said.size(), 70))];
  for (const auto& [text, times] : told) std::cout << times << " x " << text << "\n";

  EXPECT_GT(count("SELECT COUNT(*) FROM inv"), 20);
  EXPECT_GT(count("SELECT COUNT(*) FROM inv WHERE STATUS = 'A'"), 0);
  EXPECT_GT(count("SELECT COUNT(*) FROM inv_driv"), 0);

  // Every client carries exactly its account jobs in accounts.
  const std::string wrongTotals = text(
      "SELECT COALESCE(GROUP_CONCAT(CONCAT_WS(' ', c.CLIENT_CODE, c.TOTAL_OS, c.CURR_OS, c.YTD_SALES, "
      "c.CURR_SALES, 'jobs', j.owed, j.sales) SEPARATOR '; '), '') FROM custfile c LEFT JOIN ("
      "SELECT CLIENT_CODE, SUM(INV_CHG + GST_AMT) AS owed, SUM(INV_CHG) AS sales FROM inv"
      " WHERE STATUS = 'A' AND CASH_JOB = 0 GROUP BY CLIENT_CODE) j ON j.CLIENT_CODE = c.CLIENT_CODE"
      " WHERE c.TOTAL_OS <> COALESCE(j.owed, 0) OR c.CURR_OS <> COALESCE(j.owed, 0)"
      " OR c.YTD_SALES <> COALESCE(j.sales, 0) OR c.CURR_SALES <> COALESCE(j.sales, 0)");
  EXPECT_EQ(wrongTotals, "") << "client totals/jobs";

  // Each share is rounded to cents on its own: n lines may miss the charge by n half-cents.
  const std::string wrongShares = text(
      "SELECT COALESCE(GROUP_CONCAT(CONCAT_WS(' ', x.JOB_NO, x.INV_CHG, x.shared, x.line_count) SEPARATOR '; "
      "'), '')"
      " FROM (SELECT i.JOB_NO, i.INV_CHG, SUM(d.JOB_REVENUE) AS shared, COUNT(*) AS line_count FROM inv i"
      " JOIN inv_driv d ON d.JOB_NO = i.JOB_NO GROUP BY i.JOB_NO, i.INV_CHG"
      " HAVING ABS(SUM(d.JOB_REVENUE) - i.INV_CHG) > COUNT(*) * 0.005) x");
  EXPECT_EQ(wrongShares, "") << "job charge/shares/lines";

  // No driver line or audit row of a job that was never saved.
  EXPECT_EQ(
      count("SELECT COUNT(*) FROM inv_driv d LEFT JOIN inv i ON i.JOB_NO = d.JOB_NO WHERE i.JOB_NO IS NULL"),
      0);
  EXPECT_EQ(
      count("SELECT COUNT(*) FROM inv_audit a LEFT JOIN inv i ON i.JOB_NO = a.JOB_NO WHERE i.JOB_NO IS NULL"),
      0);
}

}  // namespace
