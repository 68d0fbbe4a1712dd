// The SQL list's first page over a table of 10 000 and of 100 000 rows, printed as a
// ratio: pages are read by key values with LIMIT, so the time must not grow with the
// table. Runs on the private server:
//   build-release/bench/bench_list_page
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "dictionary/tables/service.h"
#include "platform/core/heap_tuning.h"
#include "platform/table/schema.h"
#include "platform/ui/patterns/sql_list.h"
#include "tests/support/test_db.h"

using namespace vok;
using Clock = std::chrono::steady_clock;

namespace {

bool fill(int from, int to) {
  // The sequence engine of MariaDB numbers the rows in one statement.
  return db::Connection::forThread().execute(
      "INSERT INTO service (SERVICE, DESCR) SELECT CONCAT('S', LPAD(seq, 7, '0')), CONCAT('Service ', seq) "
      "FROM seq_" +
      std::to_string(from) + "_to_" + std::to_string(to));
}

// Median time of opening the list on its first page, in microseconds, for the order of
// the key column and for a locator on it.
double firstPage(bool locate) {
  std::vector<double> times;
  for (int i = 0; i < 41; ++i) {
    ui::Window w("Service Codes");
    ui::Control& list = w.list("List");
    ui::SqlList rows(w, list, ACCESS_SERVICE, "SER");
    rows.addColumn("Code", rows.addSelectField("SERVICE", "BY_SERVICE"), "@s10");
    rows.addColumn("Description", rows.addSelectField("DESCR"), "@s25");
    rows.model().pageRows = 20;
    auto start = Clock::now();
    if (locate)
      rows.setLocatorText("S00050");
    else
      rows.load();
    times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    if (rows.model().rows.size() != 20)
      std::fprintf(stderr, "short page: %zu rows\n", rows.model().rows.size());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main() {
  vok::platform::tuneHeap();
  test::TestDatabase database("bench_list");
  if (!database.ready()) {
    std::fprintf(stderr, "%s\n", database.problem().c_str());
    return 1;
  }
  table::createMissingTables(dict::registry(), db::Connection::forThread());
  if (!fill(1, 10000)) {
    std::fprintf(stderr, "%s\n", db::Connection::forThread().lastError().describe().c_str());
    return 1;
  }
  double small = firstPage(false), smallLocated = firstPage(true);
  fill(10001, 100000);
  db::Connection::forThread().execute("ANALYZE TABLE service");
  double large = firstPage(false), largeLocated = firstPage(true);
  std::printf("first page, key order:  10000 rows %.0f us, 100000 rows %.0f us, ratio %.2f\n", small, large,
              large / small);
  std::printf("first page, locator:    10000 rows %.0f us, 100000 rows %.0f us, ratio %.2f\n", smallLocated,
              largeLocated, largeLocated / smallLocated);
  return 0;
}
