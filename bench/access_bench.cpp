// Fetch by key and insert through the access object against a bare prepared ODBC
// statement doing the same work, printed as a ratio. Runs on the private server:
//   build-release/bench/bench_access
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_refs.h"
#include "platform/core/heap_tuning.h"
#include "platform/db/statement.h"
#include "platform/table/schema.h"
#include "platform/table/sql_text.h"
#include "tests/support/test_db.h"

using namespace vok;

namespace {

test::TestDatabase* database = nullptr;
constexpr int kRows = 2000;

void setUp() {
  if (database) return;
  database = new test::TestDatabase("bench");
  if (!database->ready()) return;
  table::createMissingTables(dict::registry(), db::Connection::forThread());
  auto& c = db::Connection::forThread();
  c.begin();
  for (int i = 1; i <= kRows; ++i)
    c.execute(
        "INSERT INTO inv (JOB_NO, CLIENT_CODE, TO_ACTION, JOB_SOURCE, JOB_DATE) VALUES (?, 'ACME', 'D', "
        "'Local', '2026-12-01')",
        {i});
  c.commit();
}

void FetchByKeyAccessObject(benchmark::State& state) {
  setUp();
  ACCESS_INV.open();
  int i = 0;
  for (auto _ : state) {
    INV.JOB_NO = static_cast<std::uint32_t>(i++ % kRows + 1);
    if (ACCESS_INV.tryFetch(INV.JOB_NO_KEY) != table::level::Benign) state.SkipWithError("fetch failed");
  }
  ACCESS_INV.close();
}

void FetchByKeyBareOdbc(benchmark::State& state) {
  setUp();
  db::Statement st;
  st.prepare(table::selectSql(dict::INV_meta, "`JOB_NO` = ?", "", 1));
  int i = 0;
  int columns = static_cast<int>(dict::INV_meta.fields.size());
  for (auto _ : state) {
    st.execute({i++ % kRows + 1});
    if (!st.fetch()) state.SkipWithError("fetch failed");
    for (int c = 1; c <= columns; ++c) benchmark::DoNotOptimize(st.text(c));
    st.closeCursor();
  }
}

void InsertAccessObject(benchmark::State& state) {
  setUp();
  ACCESS_INV_REFS.open();
  int i = 0;
  for (auto _ : state) {
    if (ACCESS_INV_REFS.primeRecord() != table::level::Benign) state.SkipWithError("prime failed");
    INV_REFS.JOB_NO = 1;
    INV_REFS.REFERENCE = "A" + std::to_string(i++);
    if (ACCESS_INV_REFS.tryInsert() != table::level::Benign) state.SkipWithError("insert failed");
  }
  ACCESS_INV_REFS.close();
  db::Connection::forThread().execute("DELETE FROM inv_refs");
}

void InsertBareOdbc(benchmark::State& state) {
  setUp();
  db::Statement st;
  st.prepare("INSERT INTO inv_refs (JOB_NO, REFERENCE, ITEMS, WEIGHT, CUBIC) VALUES (?, ?, 0, 0, 0)");
  int i = 0;
  for (auto _ : state)
    if (!st.execute({1, "B" + std::to_string(i++)})) state.SkipWithError("insert failed");
  db::Connection::forThread().execute("DELETE FROM inv_refs");
}

}  // namespace

BENCHMARK(FetchByKeyAccessObject);
BENCHMARK(FetchByKeyBareOdbc);
BENCHMARK(InsertAccessObject);
BENCHMARK(InsertBareOdbc);

int main(int argc, char** argv) {
  vok::platform::tuneHeap();
  benchmark::Initialize(&argc, argv);
  setUp();
  if (!database->ready()) {
    fprintf(stderr, "%s\n", database->problem().c_str());
    return 1;
  }
  struct Ratio : benchmark::ConsoleReporter {
    std::map<std::string, double> ns;
    void ReportRuns(const std::vector<Run>& runs) override {
      ConsoleReporter::ReportRuns(runs);
      for (const auto& r : runs) ns[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
  } reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ratio = [&](const char* a, const char* b) {
    if (reporter.ns.count(a) && reporter.ns.count(b))
      printf("%s / %s = %.2f\n", a, b, reporter.ns[a] / reporter.ns[b]);
  };
  ratio("FetchByKeyAccessObject", "FetchByKeyBareOdbc");
  ratio("InsertAccessObject", "InsertBareOdbc");
  delete database;
  return 0;
}
