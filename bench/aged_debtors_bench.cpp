// The aged debtors ledger aged by month over 100 000 outstanding statements (20 per
// client): report rows per second, with the statements listed under their clients and
// without, against the bare SQL that feeds it (the client select and one statement
// select per client, prepared, every column of every row read). The three run in turn,
// three times each a round (the best kept), so all see the same machine; each round's
// ratios are printed, then their spread and whether every round is within the bound. Run by hand on a
// release build, pinned to quiet cores:
//   taskset -c 4-7 build-release/bench/bench_aged_debtors [statements] [rounds]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "accounts/reports/aged_debtors.h"
#include "bench/bench_sql.h"
#include "bench/rounds.h"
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

constexpr int kPerClient = 20;
constexpr double kBound = 2.0;  // the report's time against the bare SQL's
constexpr int kTries = 3;       // runs of each side in a round, the best kept

using bench::exec;

std::string code(int client) {
  char text[16];
  std::snprintf(text, sizeof text, "C%05d", client);
  return text;
}

bool fixture(int statements) {
  if (!exec("INSERT INTO control (REC_NO, COY_NAME) VALUES (1, 'Varno Couriers')")) return false;
  const int clients = (statements + kPerClient - 1) / kPerClient;
  auto& c = db::Connection::forThread();
  c.begin();
  for (int i = 1; i <= clients; ++i)
    if (!exec("INSERT INTO custfile (CLIENT_CODE, NAME, BILLING_PER, TOTAL_OS, CURR_OS) VALUES (?, ?, 'W', "
              "210.00, 10.50)",
              {code(i), "Client " + code(i)}))
      return false;
  // Statements in rows of 500 a statement: one a week back from today, all outstanding.
  std::string sql;
  int inRow = 0;
  for (int s = 0; s < statements; ++s) {
    int client = s / kPerClient + 1, week = s % kPerClient;
    char row[160];
    std::snprintf(
        row, sizeof row, "%s('%s', CURDATE() - INTERVAL %d WEEK, %d, 21.00, 10.50)",
        inRow ? ","
              : "INSERT INTO stmnt (CLIENT_CODE, STMNT_DATE, STMNT_NO, STMNT_AMT, STMNT_AMT_OS) VALUES ",
        code(client).c_str(), week, s + 1);
    sql += row;
    if (++inRow == 500 || s + 1 == statements) {
      if (!exec(sql)) return false;
      sql.clear();
      inRow = 0;
    }
  }
  return c.commit();
}

// What the report's SQL costs alone: every row of the client select and of each client's
// statement select, every column read.
long bareSql() {
  db::Statement clients, statements;
  statements.prepare(
      "SELECT STMNT_DATE, STMNT_NO, STMNT_AMT, STMNT_AMT_OS FROM stmnt WHERE CLIENT_CODE = ? AND "
      "STMNT_AMT_OS <> 0.00");
  clients.run(
      "SELECT CLIENT_CODE, NAME, BRANCH, TOTAL_OS, CURR_OS, UNALLOC_AMT FROM custfile WHERE (CLIENT_CODE "
      "BETWEEN ? AND ?) ORDER BY CLIENT_CODE",
      {"", "zzzzzzzzzz"});
  long rows = 0;
  std::vector<std::string> codes;
  while (clients.fetch()) {
    ++rows;
    std::string client;
    for (int c = 1; c <= clients.columnCount(); ++c) {
      auto value = clients.text(c);
      if (clients.columnName(c) == "CLIENT_CODE") client = value.value_or("");
    }
    codes.push_back(client);
  }
  for (const std::string& client : codes) {
    statements.execute({client});
    while (statements.fetch()) {
      ++rows;
      for (int c = 1; c <= statements.columnCount(); ++c) (void)statements.text(c);
    }
  }
  return rows;
}

// Processor seconds of this process (every thread) so far: what the client side costs,
// against the wall time that includes waiting on the server.
double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void runReport(bool details) {
  ui::ScriptedEventSource script;
  ui::EventSource* previous = ui::setEventSource(&script);
  if (details) script.press("PRINT_DETAILS");
  script.press("Pause").idle(3600s);
  accounts::PrintAgedDebtors2();
  ui::setEventSource(previous);
}

struct Timing {
  double wall = 0, cpu = 0;
  void keepBest(Timing t) {
    wall = std::min(wall, t.wall);
    cpu = std::min(cpu, t.cpu);
  }
};

template <typename Run>
Timing timed(Run&& run) {
  double c0 = cpuSeconds();
  auto t0 = Clock::now();
  run();
  return {std::chrono::duration<double>(Clock::now() - t0).count(), cpuSeconds() - c0};
}

}  // namespace

int main(int argc, char** argv) {
  platform::tuneHeap();
  int statements = argc > 1 ? std::atoi(argv[1]) : 100000;
  int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
  if (statements < 1 || rounds < 1) {
    std::fprintf(stderr, "usage: bench_aged_debtors [statements] [rounds]\n");
    return 2;
  }
  test::TestDatabase database("agedbench");
  if (!database.ready()) {
    std::fprintf(stderr, "%s\n", database.problem().c_str());
    return 1;
  }
  auto& c = db::Connection::forThread();
  if (!table::createMissingTables(dict::registry(), c).empty() || !fixture(statements)) return 1;
  const long clients = (statements + kPerClient - 1) / kPerClient;
  const long rows = clients + statements;  // rows the report reads

  // The pages are laid out and written; the preview then closes unconfirmed, so nothing
  // is printed.
  int pages = 0;
  report::setPreviewHook([&](const std::vector<std::string>& files, const std::string&) {
    pages = static_cast<int>(files.size());
    return false;
  });

  std::printf(
      "statements %d, clients %ld, rows read %ld; rounds %d of bare SQL, statements listed, clients only "
      "(best of %d each)\n",
      statements, clients, rows, rounds, kTries);
  bench::Rounds listed("report, statements listed", kBound), summary("report, clients only", kBound);
  for (int round = 1; round <= rounds; ++round) {
    // Within a round each of the three runs kTries times in turn and its best time
    // counts: the database server and the processors are shared with other work, and
    // the best of a few runs is what the code costs rather than how busy the machine
    // was at that moment.
    long bareRows = 0;
    int listedPages = 0;
    Timing bare{1e9, 1e9}, withStatements{1e9, 1e9}, clientsOnly{1e9, 1e9};
    for (int attempt = 0; attempt < kTries; ++attempt) {
      bare.keepBest(timed([&] { bareRows = bareSql(); }));
      withStatements.keepBest(timed([&] { runReport(true); }));
      listedPages = pages;
      clientsOnly.keepBest(timed([&] { runReport(false); }));
    }
    if (bareRows != rows) {
      std::fprintf(stderr, "the bare SQL read %ld rows, not %ld\n", bareRows, rows);
      return 1;
    }
    const double listedRatio = withStatements.wall / bare.wall, summaryRatio = clientsOnly.wall / bare.wall;
    listed.record(listedRatio);
    summary.record(summaryRatio);
    std::printf(
        "round %d: bare SQL %.2f s (cpu %.2f) %6.0f rows/s | listed %.2f s (cpu %.2f) %6.0f rows/s %d pages "
        "ratio %.2f | clients only %.2f s (cpu %.2f) %6.0f rows/s %d pages ratio %.2f\n",
        round, bare.wall, bare.cpu, rows / bare.wall, withStatements.wall, withStatements.cpu,
        rows / withStatements.wall, listedPages, listedRatio, clientsOnly.wall, clientsOnly.cpu,
        rows / clientsOnly.wall, pages, summaryRatio);
  }
  listed.report();
  summary.report();
  report::setPreviewHook(nullptr);
  return 0;
}
