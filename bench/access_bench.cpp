// Fetch by key and insert through the access object against a bare prepared ODBC
// statement doing the same work (the insert: the same five columns, the same values
// bound), in alternating rounds; each round's ratio printed, then the spread and whether
// the insert holds its bound of 1.1. Runs on the private server:
//   build-release/bench/bench_access [operations per side per round] [rounds] [block]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_sql.h"
#include "bench/rounds.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_refs.h"
#include "platform/core/heap_tuning.h"
#include "platform/db/statement.h"
#include "platform/table/schema.h"
#include "platform/table/sql_text.h"
#include "tests/support/test_db.h"

using namespace vok;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRows = 2000;

bool fillJobs() {
  auto& c = db::Connection::forThread();
  if (!c.begin()) return false;
  for (int i = 1; i <= kRows; ++i)
    if (!bench::exec(
            "INSERT INTO inv (JOB_NO, CLIENT_CODE, TO_ACTION, JOB_SOURCE, JOB_DATE) VALUES (?, 'ACME', "
            "'D', 'Local', '2026-12-01')",
            {i}))
      return false;
  return c.commit();
}

template <class Body>
double microsecondsEach(int from, int times, Body&& body) {
  const auto t0 = Clock::now();
  for (int i = from; i < from + times; ++i)
    if (!body(i)) {
      std::fprintf(stderr, "operation %d failed\n", i);
      std::exit(1);
    }
  return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

double medianOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// One round: both sides in alternating blocks of `block` operations, so that a moment's
// load falls on both. A side's figure is the median block's microseconds per operation:
// another program taking the core for a few milliseconds lands on one block of one side
// and would carry the mean of the whole round with it. The means are printed beside.
template <class Ours, class Bare>
void pairedRound(bench::Rounds& rounds, int times, int block, Ours&& ours, Bare&& bare) {
  std::vector<double> oursBlocks, bareBlocks;
  double oursTotal = 0, bareTotal = 0;
  for (int from = 0; from < times; from += block) {
    const int count = std::min(block, times - from);
    const double o = microsecondsEach(from, count, ours), b = microsecondsEach(from, count, bare);
    oursBlocks.push_back(o / count), bareBlocks.push_back(b / count);
    oursTotal += o, bareTotal += b;
  }
  rounds.add(medianOf(oursBlocks), medianOf(bareBlocks), "us (median)");
  std::printf("    means: ours %.1f us, bare %.1f us, ratio %.2f\n", oursTotal / times, bareTotal / times,
              oursTotal / bareTotal);
}

}  // namespace

int main(int argc, char** argv) {
  vok::platform::tuneHeap();
  const int times = argc > 1 ? std::atoi(argv[1]) : 4000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  const int block = std::max(1, argc > 3 ? std::atoi(argv[3]) : 1);
  test::TestDatabase database("bench");
  if (!database.ready()) {
    std::fprintf(stderr, "%s\n", database.problem().c_str());
    return 1;
  }
  if (!table::createMissingTables(dict::registry(), db::Connection::forThread()).empty() || !fillJobs())
    return 1;

  ACCESS_INV.open();
  ACCESS_INV_REFS.open();
  db::Statement bareFetch, bareInsert;
  (void)bareFetch.prepare(table::selectSql(dict::INV_meta, "`JOB_NO` = ?", "", 1));
  // The same columns with the same values bound as ours binds them (the decimals as text
  // at the column's places, as every decimal of the access layer goes to the server).
  (void)bareInsert.prepare(
      "INSERT INTO inv_refs (JOB_NO, REFERENCE, ITEMS, WEIGHT, CUBIC) VALUES (?, ?, ?, ?, ?)");
  const int columns = static_cast<int>(dict::INV_meta.fields.size());
  int reference = 0;

  auto fetchAccess = [](int i) {
    INV.JOB_NO = static_cast<std::uint32_t>(i % kRows + 1);
    return ACCESS_INV.tryFetch(INV.JOB_NO_KEY) == Level::Benign;
  };
  auto fetchBare = [&](int i) {
    if (!bareFetch.execute({i % kRows + 1}) || !bareFetch.fetch()) return false;
    for (int c = 1; c <= columns; ++c) (void)bareFetch.textView(c);
    bareFetch.closeCursor();
    return true;
  };
  auto insertAccess = [&](int) {
    if (ACCESS_INV_REFS.primeRecord() != Level::Benign) return false;
    INV_REFS.JOB_NO = 1;
    INV_REFS.REFERENCE = "A" + std::to_string(reference++);
    return ACCESS_INV_REFS.tryInsert() == Level::Benign;
  };
  auto insertBare = [&](int) {
    return bareInsert.execute(
        {1, "B" + std::to_string(reference++), 0, std::string("0.0"), std::string("0.000")});
  };

  // Warm both sides (prepared statements, buffer pool) before timing.
  microsecondsEach(0, 200, fetchAccess), microsecondsEach(0, 200, fetchBare);
  microsecondsEach(0, 200, insertAccess), microsecondsEach(0, 200, insertBare);

  std::printf("%d operations per side per round in blocks of %d, autocommit on\n", times, block);
  bench::Rounds fetches("fetch by key"), inserts("insert", 1.1);
  for (int round = 0; round < rounds; ++round) {
    pairedRound(fetches, times, block, fetchAccess, fetchBare);
    pairedRound(inserts, times, block, insertAccess, insertBare);
  }
  ACCESS_INV_REFS.close();
  ACCESS_INV.close();
  fetches.report();
  return inserts.report() ? 0 : 2;
}
