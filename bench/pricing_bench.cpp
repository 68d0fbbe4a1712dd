// Prices 10 000 stored jobs and prints the time per job and the SQL round trips per
// job, beside the time of the bare reads and the write-back that the same pricing needs.
//   build-release/bench/bench_pricing [jobs]
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "dictionary/tables/service.h"
#include "platform/db/statement.h"
#include "platform/table/schema.h"
#include "services/pricing/pricing.h"
#include "tests/support/test_db.h"

using namespace vok;
using Clock = std::chrono::steady_clock;

namespace {

bool exec(const char* sql, const std::vector<db::Param>& params = {}) {
  auto& c = db::Connection::forThread();
  if (c.execute(sql, params)) return true;
  std::fprintf(stderr, "%s: %s\n", sql, c.lastError().describe().c_str());
  return false;
}

bool fixture(int jobs) {
  bool ok = exec("INSERT INTO control (REC_NO, TOLL_RATE) VALUES (1, 2.00)") &&
            exec("INSERT INTO custfile (CLIENT_CODE, RATE_DATE2) VALUES ('ACME', '2024-01-01')") &&
            exec("INSERT INTO service (SERVICE) VALUES ('STD')") &&
            exec("INSERT INTO locfile (LOC, GRID_NO) VALUES ('North', 1), ('South', 2), ('East', 3)") &&
            exec("INSERT INTO distfile (FR_GRID_NO, TO_GRID_NO, KM) VALUES (1, 2, 12), (2, 3, 7)") &&
            exec(
                "INSERT INTO rates (REC_ID, RATE_DATE, SERVICE, BASIC_CHG, KM_BRK, KM_RATE1) "
                "VALUES (1, '2024-01-01', 'STD', 20.00, 1000, 1.500)");
  if (!ok) return false;
  auto& c = db::Connection::forThread();
  c.begin();
  for (int j = 1; j <= jobs && ok; ++j) {
    ok =
        exec(
            "INSERT INTO inv (JOB_NO, CLIENT_CODE, SERVICE, FR_LOC, TO_LOC, JOB_DATE, TO_ACTION, JOB_SOURCE, "
            "WEIGHT, ITEMS) VALUES (?, 'ACME', 'STD', 'North', 'South', '2024-03-01', 'D', 'Local', 12.5, 2)",
            {j}) &&
        exec(
            "INSERT INTO inv_foj (JOB_NO, POSITION, SERVICE, TO_LOC, TO_ACTION) VALUES (?, 3, 'STD', 'East', "
            "'D')",
            {j});
  }
  c.commit();
  return ok;
}

// The reads of one job's pricing and its write-back, as plain prepared statements.
struct BareReads {
  db::Statement job, legs, client, service, rate, control, grid, charges, write;
  BareReads() {
    job.prepare("SELECT * FROM inv WHERE JOB_NO = ? FOR UPDATE");
    legs.prepare("SELECT * FROM inv_foj WHERE JOB_NO = ? ORDER BY POSITION");
    client.prepare("SELECT * FROM custfile WHERE CLIENT_CODE = ?");
    service.prepare("SELECT * FROM service WHERE SERVICE = ?");
    rate.prepare("SELECT * FROM rates WHERE SERVICE = ? AND RATE_DATE <= ? ORDER BY RATE_DATE DESC LIMIT 1");
    control.prepare("SELECT * FROM control WHERE REC_NO = 1");
    grid.prepare("SELECT KM FROM distfile WHERE FR_GRID_NO = ? AND TO_GRID_NO = ?");
    charges.prepare("SELECT * FROM inv_addc WHERE JOB_NO = ?");
    write.prepare("UPDATE inv SET INV_CHG = ?, LEG_CHG = ? WHERE JOB_NO = ?");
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
    write.execute({"38.00", "38.00", j});
    c.commit();
  }
};

}  // namespace

int main(int argc, char** argv) {
  int jobs = argc > 1 ? std::atoi(argv[1]) : 10000;
  test::TestDatabase database("pricingbench");
  if (!database.ready()) {
    std::fprintf(stderr, "%s\n", database.problem().c_str());
    return 1;
  }
  auto& c = db::Connection::forThread();
  if (!table::createMissingTables(dict::registry(), c).empty() || !fixture(jobs)) return 1;

  auto t0 = Clock::now();
  auto s0 = c.statementCount();
  for (int j = 1; j <= jobs; ++j) services::CALCULATECLIENTCHARGE(static_cast<std::uint32_t>(j), 0, 0);
  double pricingUs = std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / jobs;
  double trips = static_cast<double>(c.statementCount() - s0) / jobs;

  BareReads bare;
  auto t1 = Clock::now();
  auto s1 = c.statementCount();
  for (int j = 1; j <= jobs; ++j) bare.run(j);
  double bareUs = std::chrono::duration<double, std::micro>(Clock::now() - t1).count() / jobs;
  double bareTrips = static_cast<double>(c.statementCount() - s1) / jobs;

  db::Statement check;
  check.run("SELECT MIN(INV_CHG), MAX(INV_CHG) FROM inv");
  check.fetch();
  std::printf("jobs priced: %d (charges %s .. %s after the bare write-back)\n", jobs,
              check.text(1).value_or("?").c_str(), check.text(2).value_or("?").c_str());
  std::printf("pricing:    %8.1f us per job, %5.1f SQL round trips per job\n", pricingUs, trips);
  std::printf("bare reads: %8.1f us per job, %5.1f SQL round trips per job\n", bareUs, bareTrips);
  std::printf("ratio: %.2f\n", pricingUs / bareUs);
  return 0;
}
