// The revenue and profit report over 200 000 jobs of one month (500 clients, four
// services, one driver each), per client and per driver, against the bare aggregate
// SQL it stands on (the same grouping, every row of the result read). The report runs
// whole: its window, its one grouped statement, the names, the bands laid out and the
// pages written; the preview then closes unconfirmed. Each figure is the best of three.
//   build-release/bench/bench_revenue_profit [jobs] [clients]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "accounts/analysis/revenue_profit.h"
#include "bench/bench_sql.h"
#include "dictionary/table_support.h"
#include "platform/core/heap_tuning.h"
#include "platform/db/statement.h"
#include "platform/report/output_hooks.h"
#include "platform/table/schema.h"
#include "platform/ui/scripted_event_source.h"
#include "platform/ui/thread_context.h"
#include "tests/support/test_db.h"

using namespace vok;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

using bench::exec;

bool fixture(int jobs, int clients) {
  if (!exec("INSERT INTO control (REC_NO, COY_NAME) VALUES (1, 'Varno Couriers')")) return false;
  if (!exec("INSERT INTO custfile (CLIENT_CODE, NAME) SELECT CONCAT('C', LPAD(seq, 5, '0')), "
            "CONCAT('Client ', seq) FROM seq_1_to_" +
            std::to_string(clients)))
    return false;
  if (!exec("INSERT INTO drivfile (DRIVER_CODE, NAME) SELECT seq, CONCAT('Driver ', seq) FROM seq_1_to_50"))
    return false;
  // Jobs of March 2026 spread over the clients, four services and fifty drivers.
  const std::string n = std::to_string(clients);
  if (!exec("INSERT INTO inv (JOB_NO, CLIENT_CODE, JOB_DATE, SERVICE, INV_CHG, INV_COST) SELECT seq, "
            "CONCAT('C', LPAD(1 + seq % " +
            n +
            ", 5, '0')), DATE'2026-03-01' + INTERVAL (seq % 31) DAY, ELT(1 + (seq DIV 500) % 4, 'EXP', "
            "'STD', 'VAN', "
            "'TRUCK'), 10 + (seq % 97), 5 + (seq % 53) FROM seq_1_to_" +
            std::to_string(jobs)))
    return false;
  if (!exec("INSERT INTO inv_driv (JOB_NO, JOB_DATE, DRIVER_CODE) SELECT JOB_NO, JOB_DATE, 1 + JOB_NO % 50 "
            "FROM inv"))
    return false;
  return exec("ANALYZE TABLE inv, inv_driv");
}

// The grouping the report asks for, alone: every row and column of its result read.
long bareSql(bool byDriver) {
  db::Statement st;
  if (byDriver)
    st.run(
        "SELECT d.DRIVER_CODE, i.SERVICE, SUM(i.INV_CHG), SUM(i.INV_COST), COUNT(*) FROM inv_driv d JOIN inv "
        "i "
        "ON i.JOB_NO = d.JOB_NO WHERE d.JOB_DATE >= ? AND d.JOB_DATE <= ? GROUP BY d.DRIVER_CODE, i.SERVICE",
        {"2026-03-01", "2026-03-31"});
  else
    st.run(
        "SELECT CLIENT_CODE, SERVICE, SUM(INV_CHG), SUM(INV_COST), COUNT(*) FROM inv WHERE JOB_DATE >= ? AND "
        "JOB_DATE <= ? GROUP BY CLIENT_CODE, SERVICE",
        {"2026-03-01", "2026-03-31"});
  long rows = 0;
  while (st.fetch()) {
    ++rows;
    for (int c = 1; c <= 5; ++c) (void)st.text(c);
  }
  return rows;
}

double runReport(bool byDriver) {
  ui::ScriptedEventSource script;
  ui::EventSource* previous = ui::setEventSource(&script);
  script.type("FR_DATE", "01/03/2026").type("TO_DATE", "31/03/2026");
  if (byDriver) script.press("BY_DRIVER");
  script.press("Pause").idle(3600s);
  auto t0 = Clock::now();
  accounts::PrintRevenueProfit();
  double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  ui::setEventSource(previous);
  return seconds;
}

double seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

}  // namespace

int main(int argc, char** argv) {
  vok::platform::tuneHeap();
  const int jobs = argc > 1 ? std::atoi(argv[1]) : 200000;
  const int clients = argc > 2 ? std::atoi(argv[2]) : 500;
  test::TestDatabase database("revprofitbench");
  if (!database.ready()) {
    std::fprintf(stderr, "%s\n", database.problem().c_str());
    return 1;
  }
  auto& c = db::Connection::forThread();
  if (!table::createMissingTables(dict::registry(), c).empty() || !fixture(jobs, clients)) return 1;
  int pages = 0;
  report::setPreviewHook([&](const std::vector<std::string>& files, const std::string&) {
    pages = static_cast<int>(files.size());
    return false;
  });
  for (bool byDriver : {false, true}) {
    double bare = 1e9, report = 1e9;
    long lines = 0;
    for (int round = 0; round < 3; ++round) {
      auto t0 = Clock::now();
      lines = bareSql(byDriver);
      bare = std::min(bare, seconds(t0));
      report = std::min(report, runReport(byDriver));
    }
    std::printf("%s: %d jobs, %ld lines, %d pages: bare SQL %.3f s, report %.3f s, ratio %.2f\n",
                byDriver ? "per driver" : "per client", jobs, lines, pages, bare, report, report / bare);
  }
  report::setPreviewHook(nullptr);
  return 0;
}
