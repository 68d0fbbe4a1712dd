// Prices stored jobs of two legs (10 000 by default) and prints the time per job and the
// SQL round trips per job, beside the time of the bare reads and the write-back that the
// same pricing needs; then the round trips of pricing jobs of 1, 3 and 10 legs. The two
// are timed in alternating blocks, so a change in the machine's load falls on both; the
// jobs are split into rounds, each round's ratio printed, then the spread and whether the
// bound of 1.5 held in every round.
//   build-release/bench/bench_pricing [jobs] [rounds] [jobs a block]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bench/bench_sql.h"
#include "bench/rounds.h"
#include "dictionary/table_support.h"
#include "platform/core/heap_tuning.h"
#include "platform/db/statement.h"
#include "platform/table/schema.h"
#include "services/pricing/pricing.h"
#include "tests/support/test_db.h"

using namespace vok;
using bench::exec;
using Clock = std::chrono::steady_clock;

namespace {

const char* const kPlaces[] = {"North", "South", "East"};

bool fixture() {
  return exec("INSERT INTO control (REC_NO, TOLL_RATE) VALUES (1, 2.00)") &&
         exec("INSERT INTO custfile (CLIENT_CODE, RATE_DATE2) VALUES ('ACME', '2024-01-01')") &&
         exec("INSERT INTO service (SERVICE) VALUES ('STD')") &&
         exec("INSERT INTO locfile (LOC, GRID_NO) VALUES ('North', 1), ('South', 2), ('East', 3)") &&
         exec("INSERT INTO distfile (FR_GRID_NO, TO_GRID_NO, KM) VALUES (1, 2, 12), (2, 3, 7)") &&
         exec(
             "INSERT INTO rates (REC_ID, RATE_DATE, SERVICE, BASIC_CHG, KM_BRK, KM_RATE1) "
             "VALUES (1, '2024-01-01', 'STD', 20.00, 1000, 1.500)");
}

// Jobs first .. first + count - 1 from North to South, each with `legs` - 1 extra legs
// going on to East, South, East and so on.
bool addJobs(int first, int count, int legs) {
  auto& c = db::Connection::forThread();
  c.begin();
  bool ok = true;
  for (int j = first; j < first + count && ok; ++j) {
    ok = exec(
        "INSERT INTO inv (JOB_NO, CLIENT_CODE, SERVICE, FR_LOC, TO_LOC, JOB_DATE, TO_ACTION, JOB_SOURCE, "
        "WEIGHT, ITEMS) VALUES (?, 'ACME', 'STD', 'North', 'South', '2024-03-01', 'D', 'Local', 12.5, 2)",
        {j});
    for (int leg = 1; leg < legs && ok; ++leg) {
      ok = exec(
          "INSERT INTO inv_foj (JOB_NO, POSITION, SERVICE, TO_LOC, TO_ACTION) VALUES (?, ?, 'STD', ?, 'D')",
          {j, leg + 2, kPlaces[1 + leg % 2]});
    }
  }
  c.commit();
  return ok;
}

// The reads of one two-leg job's pricing and its write-back, as plain prepared statements.
// The write-back stores what the pricing stores: the job's charges and distances, and
// the extra leg's charge and distance.
struct BareReads {
  db::Statement job, legs, client, service, rate, control, grid, charges, writeLeg, write;
  BareReads() {
    job.prepare("SELECT * FROM inv WHERE JOB_NO = ? FOR UPDATE");
    legs.prepare("SELECT * FROM inv_foj WHERE JOB_NO = ? ORDER BY POSITION");
    client.prepare("SELECT * FROM custfile WHERE CLIENT_CODE = ?");
    service.prepare("SELECT * FROM service WHERE SERVICE = ?");
    rate.prepare("SELECT * FROM rates WHERE SERVICE = ? AND RATE_DATE <= ? ORDER BY RATE_DATE DESC LIMIT 1");
    control.prepare("SELECT * FROM control WHERE REC_NO = 1");
    grid.prepare("SELECT KM FROM distfile WHERE FR_GRID_NO = ? AND TO_GRID_NO = ?");
    charges.prepare("SELECT * FROM inv_addc WHERE JOB_NO = ?");
    writeLeg.prepare("UPDATE inv_foj SET LEG_CHG = ?, LEG_KM = ? WHERE JOB_NO = ? AND POSITION = ?");
    write.prepare(
        "UPDATE inv SET INV_CHG = ?, GST_AMT = ?, FUEL_SURCHARGE_AMT = ?, ADDITIONAL_CHGS = ?, "
        "WAITING_TIME_CHG = ?, KM = ?, LEG_KM = ?, LEG_CHG = ?, TOLL_CHG = ? WHERE JOB_NO = ?");
  }
  static void drain(db::Statement& s) {
    while (s.fetch())
      for (int c = 1; c <= s.columnCount(); ++c) (void)s.text(c);
  }
  void run(int j) {
    auto& c = db::Connection::forThread();
    c.begin();
    job.execute({j}), drain(job);
    legs.execute({j}), drain(legs);
    client.execute({"ACME"}), drain(client);
    service.execute({"STD"}), drain(service);
    rate.execute({"STD", "2024-03-01"}), drain(rate);
    control.execute(), drain(control);
    for (int leg = 0; leg < 2; ++leg) grid.execute({1 + leg, 2 + leg}), drain(grid);
    charges.execute({j}), drain(charges);
    writeLeg.execute({"30.50", 7, j, 3});
    write.execute({"68.50", "0.00", "0.00", "0.00", "0.00", 19, 12, "38.00", "0.00", j});
    c.commit();
  }
};

struct Tally {
  double microseconds = 0;
  unsigned long long statements = 0;
};

template <class Body>
void timeBlock(Tally& tally, int first, int count, Body&& body) {
  auto& c = db::Connection::forThread();
  const auto s0 = c.statementCount();
  const auto t0 = Clock::now();
  for (int j = first; j < first + count; ++j) body(j);
  tally.microseconds += std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
  tally.statements += c.statementCount() - s0;
}

}  // namespace

int main(int argc, char** argv) {
  vok::platform::tuneHeap();
  const int jobs = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int rounds = std::max(1, argc > 2 ? std::atoi(argv[2]) : 5);
  const int block = std::max(1, argc > 3 ? std::atoi(argv[3]) : 5);
  test::TestDatabase database("pricingbench");
  if (!database.ready()) {
    std::fprintf(stderr, "%s\n", database.problem().c_str());
    return 1;
  }
  auto& c = db::Connection::forThread();
  if (!table::createMissingTables(dict::registry(), c).empty() || !fixture() || !addJobs(1, jobs, 2))
    return 1;

  // Warm both up (prepared statements, buffer pool) before timing.
  BareReads bare;
  const int warm = std::min(jobs, 200);
  for (int j = 1; j <= warm; ++j) services::CALCULATECLIENTCHARGE(static_cast<std::uint32_t>(j), 0, 0);
  for (int j = 1; j <= warm; ++j) bare.run(j);

  std::printf("%d two-leg jobs in %d rounds, the two sides alternating in blocks of %d jobs\n", jobs, rounds,
              block);
  Tally pricing, reads;
  bench::Rounds ratios("pricing against the bare reads and write-back", 1.5);
  const int perRound = (jobs + rounds - 1) / rounds;
  for (int roundFirst = 1; roundFirst <= jobs; roundFirst += perRound) {
    Tally roundPricing, roundReads;
    const int roundLast = std::min(jobs, roundFirst + perRound - 1);
    for (int first = roundFirst; first <= roundLast; first += block) {
      const int count = std::min(block, roundLast - first + 1);
      timeBlock(roundPricing, first, count,
                [](int j) { services::CALCULATECLIENTCHARGE(static_cast<std::uint32_t>(j), 0, 0); });
      timeBlock(roundReads, first, count, [&](int j) { bare.run(j); });
    }
    const int priced = roundLast - roundFirst + 1;
    ratios.add(roundPricing.microseconds / priced, roundReads.microseconds / priced, "us per job");
    pricing.microseconds += roundPricing.microseconds, pricing.statements += roundPricing.statements;
    reads.microseconds += roundReads.microseconds, reads.statements += roundReads.statements;
  }

  db::Statement check;
  check.run("SELECT MIN(INV_CHG), MAX(INV_CHG) FROM inv");
  check.fetch();
  std::printf("jobs priced: %d (charges %s .. %s after the bare write-back, as the pricing wrote them)\n",
              jobs, check.text(1).value_or("?").c_str(), check.text(2).value_or("?").c_str());
  std::printf("pricing:    %8.1f us per job, %5.1f SQL round trips per job\n", pricing.microseconds / jobs,
              static_cast<double>(pricing.statements) / jobs);
  std::printf("bare reads: %8.1f us per job, %5.1f SQL round trips per job\n", reads.microseconds / jobs,
              static_cast<double>(reads.statements) / jobs);
  std::printf("ratio over all jobs: %.2f\n", pricing.microseconds / reads.microseconds);
  const bool held = ratios.report();

  // Round trips by the number of legs (the main leg and the extra legs).
  for (int legs : {1, 3, 10}) {
    const int first = 1000000 * legs;
    constexpr int kJobs = 20;
    if (!addJobs(first, kJobs, legs)) return 1;
    Tally t;
    timeBlock(t, first, kJobs,
              [](int j) { services::CALCULATECLIENTCHARGE(static_cast<std::uint32_t>(j), 0, 0); });
    check.run("SELECT MIN(INV_CHG), MAX(INV_CHG), MIN(KM) FROM inv WHERE JOB_NO BETWEEN ? AND ?",
              {first, first + kJobs - 1});
    check.fetch();
    std::printf("%2d legs: %5.1f SQL round trips per job, %8.1f us per job (charge %s, %s km)\n", legs,
                static_cast<double>(t.statements) / kJobs, t.microseconds / kJobs,
                check.text(2).value_or("?").c_str(), check.text(3).value_or("?").c_str());
  }
  return held ? 0 : 2;
}
