// Prices stored jobs of two legs (10 000 by default) and prints the time per job and the
// SQL round trips per job, beside the time of the bare reads and the write-back that the
// same pricing needs; then the round trips of pricing jobs of 1, 3 and 10 legs. The two
// are timed in alternating blocks, so a change in the machine's load falls on both; the
// jobs are split into rounds, each round's ratio printed, then the spread and whether the
// bound of 1.5 held in every round.
// Beside them, a third side reads every row that the pricing looks up, each with a
// statement of its own. A fourth argument, "ours", "bare" or "every", runs that side
// alone (to profile one side).
//   build-release/bench/bench_pricing [jobs] [rounds] [jobs a block] [ours|bare|every]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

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
// the extra leg's charge and distance. With `everyLookUp` it also reads, each with a
// statement of its own, what the pricing looks up beyond these: the edition option, the
// job's dimensions, the client's service discount, each leg's rate, fixed price, weight
// breaks and distance back, and the grid of each place.
struct BareReads {
  db::Statement job, legs, client, service, rate, control, grid, charges, writeLeg, write;
  db::Statement option, dimensions, discount, fixedPrice, place, breaks;
  bool everyLookUp = false;
  explicit BareReads(bool every = false) : everyLookUp(every) {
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
    if (!everyLookUp) return;
    option.prepare("SELECT * FROM config WHERE PARAMETERNAME = ?");
    dimensions.prepare("SELECT MAX(GREATEST(HEIGHT, LENGTH, WIDTH)) FROM inv_dim WHERE JOB_NO = ?");
    discount.prepare("SELECT * FROM custdisc WHERE CLIENT_CODE = ? AND SERVICE = ?");
    fixedPrice.prepare(
        "SELECT * FROM custrates WHERE CLIENT_CODE = ? AND FR_LOC = ? AND TO_LOC = ? AND SERVICE = ?");
    place.prepare("SELECT LOC, GRID_NO FROM locfile WHERE LOC = ?");
    breaks.prepare("SELECT * FROM rates_wbreak WHERE REC_ID = ? ORDER BY TO_WEIGHT");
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
    if (everyLookUp) {
      option.execute({"System Version"}), drain(option);
      dimensions.execute({j}), drain(dimensions);
      discount.execute({"ACME", "STD"}), drain(discount);
      rate.execute({"STD", "2024-03-01"}), drain(rate);  // the second leg's
      for (const char* name : kPlaces) place.execute({name}), drain(place);
      for (int leg = 0; leg < 2; ++leg) {
        fixedPrice.execute({"ACME", kPlaces[leg], kPlaces[leg + 1], "STD"}), drain(fixedPrice);
        breaks.execute({1}), drain(breaks);
        grid.execute({2 + leg, 1 + leg}), drain(grid);
      }
    }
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
  const std::string only = argc > 4 ? argv[4] : "";
  const bool runOurs = only.empty() || only == "ours", runBare = only.empty() || only == "bare",
             runEvery = only.empty() || only == "every";
  test::TestDatabase database("pricingbench");
  if (!database.ready()) {
    std::fprintf(stderr, "%s\n", database.problem().c_str());
    return 1;
  }
  // Each side prices jobs of its own, so that every write-back changes its rows (the bare
  // side rewriting what the pricing had just written found nothing to change).
  auto& c = db::Connection::forThread();
  if (!table::createMissingTables(dict::registry(), c).empty() || !fixture() || !addJobs(1, 3 * jobs, 2))
    return 1;
  const auto price = [](int j) { services::CALCULATECLIENTCHARGE(static_cast<std::uint32_t>(j), 0, 0); };

  // Warm all up (prepared statements, buffer pool) before timing.
  BareReads bare, every(true);
  const int warm = std::min(jobs, 200);
  for (int j = 1; j <= warm; ++j) price(j), bare.run(jobs + j), every.run(2 * jobs + j);

  std::printf("%d two-leg jobs in %d rounds, the sides alternating in blocks of %d jobs\n", jobs, rounds,
              block);
  std::fflush(stdout);  // a profiler attached from here on sees only the timed work
  Tally pricing, reads, everyReads;
  bench::Rounds ratios("pricing against the bare reads and write-back", 1.5);
  bench::Rounds everyRatios("pricing against every look-up as a bare statement");
  const int perRound = (jobs + rounds - 1) / rounds;
  for (int roundFirst = 1; roundFirst <= jobs; roundFirst += perRound) {
    Tally roundPricing, roundReads, roundEvery;
    const int roundLast = std::min(jobs, roundFirst + perRound - 1);
    for (int first = roundFirst; first <= roundLast; first += block) {
      const int count = std::min(block, roundLast - first + 1);
      if (runOurs) timeBlock(roundPricing, first, count, price);
      if (runBare) timeBlock(roundReads, jobs + first, count, [&](int j) { bare.run(j); });
      if (runEvery) timeBlock(roundEvery, 2 * jobs + first, count, [&](int j) { every.run(j); });
    }
    const int priced = roundLast - roundFirst + 1;
    if (!only.empty()) {
      const Tally& alone = runOurs ? roundPricing : runBare ? roundReads : roundEvery;
      std::printf("  %s alone: %.1f us per job\n", only.c_str(), alone.microseconds / priced);
      continue;
    }
    ratios.add(roundPricing.microseconds / priced, roundReads.microseconds / priced, "us per job");
    everyRatios.add(roundPricing.microseconds / priced, roundEvery.microseconds / priced, "us per job");
    pricing.microseconds += roundPricing.microseconds, pricing.statements += roundPricing.statements;
    reads.microseconds += roundReads.microseconds, reads.statements += roundReads.statements;
    everyReads.microseconds += roundEvery.microseconds, everyReads.statements += roundEvery.statements;
  }
  if (!only.empty()) return 0;

  db::Statement check;
  check.run("SELECT MIN(INV_CHG), MAX(INV_CHG) FROM inv");
  check.fetch();
  std::printf("jobs priced: %d (charges %s .. %s after the bare write-backs, as the pricing wrote them)\n",
              jobs, check.text(1).value_or("?").c_str(), check.text(2).value_or("?").c_str());
  std::printf("pricing:     %8.1f us per job, %5.1f SQL round trips per job\n", pricing.microseconds / jobs,
              static_cast<double>(pricing.statements) / jobs);
  std::printf("bare reads:  %8.1f us per job, %5.1f SQL round trips per job\n", reads.microseconds / jobs,
              static_cast<double>(reads.statements) / jobs);
  std::printf("every look-up: %6.1f us per job, %5.1f SQL round trips per job\n",
              everyReads.microseconds / jobs, static_cast<double>(everyReads.statements) / jobs);
  std::printf("ratio over all jobs: %.2f (every look-up: %.2f)\n", pricing.microseconds / reads.microseconds,
              pricing.microseconds / everyReads.microseconds);
  (void)everyRatios.report();
  const bool held = ratios.report();

  // Round trips by the number of legs (the main leg and the extra legs).
  for (int legs : {1, 3, 10}) {
    const int first = 1000000 * legs;
    constexpr int kJobs = 20;
    if (!addJobs(first, kJobs, legs)) return 1;
    Tally t;
    timeBlock(t, first, kJobs, price);
    check.run("SELECT MIN(INV_CHG), MAX(INV_CHG), MIN(KM) FROM inv WHERE JOB_NO BETWEEN ? AND ?",
              {first, first + kJobs - 1});
    check.fetch();
    std::printf("%2d legs: %5.1f SQL round trips per job, %8.1f us per job (charge %s, %s km)\n", legs,
                static_cast<double>(t.statements) / kJobs, t.microseconds / kJobs,
                check.text(2).value_or("?").c_str(), check.text(3).value_or("?").c_str());
  }
  return held ? 0 : 2;
}
