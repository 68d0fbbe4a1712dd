// The weekly storage charge over 50 000 pallets (100 clients, 5 charge groups, a pick
// sent after the cut-off for one pallet in ten) against the bare SQL that reads every
// pallet of the week and writes the same charge rows. Prints both times, their ratio
// and the statements each sent (the run may not send one per pallet).
//   build-release/bench/bench_storage [pallets]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>

#include "bench/bench_sql.h"
#include "dictionary/table_support.h"
#include "platform/core/heap_tuning.h"
#include "platform/db/statement.h"
#include "platform/table/schema.h"
#include "tests/support/test_db.h"
#include "warehouse/stock/storage_run.h"

using namespace vok;
using Clock = std::chrono::steady_clock;

namespace {

using bench::exec;

// Reads the statement counter of this connection's session; the value is the second column of the
// row. The reading is itself a statement and is counted, so the difference of two readings is one
// more than the work between them. A failed reading gives 0.
long long questions() {
  db::Statement st;
  if (!st.run("SHOW SESSION STATUS LIKE 'Questions'") || !st.fetch()) return 0;
  return std::stoll(st.text(2).value_or("0"));
}

// Sets up the control row, the rates, one product per client and group, then the pallets. The
// first insert that fails clears `ok`, which stops the loops after it and is returned.
bool fixture(int pallets) {
  bool ok = exec(
      "INSERT INTO control (REC_NO, GST_PERCENT1, GST_START_DATE1, NEXT_PEND_W, AGE_PER1_W) "
      "VALUES (1, 10.00, '2000-07-01', '2026-12-07', '2026-11-30')");
  for (int g = 0; g < 5 && ok; ++g) {
    const std::string group = "G" + std::to_string(g);
    ok = exec(
        "INSERT INTO product_serv (CHARGE_GROUP, CHARGE_TYPE, RATE_1, BREAK_1, RATE_2, BREAK_2, RATE_3, "
        "BREAK_3, RATE_4) VALUES (?, 'Pallet Storage', 2.00, 10, 1.50, 50, 1.00, 100, 0.50)",
        {group});
  }
  // 500 products: client 3 in group 2 gets product P3-2, owned by C3 and charged under G2. The
  // pallet loop builds the same codes, so the two must change together.
  for (int client = 0; client < 100 && ok; ++client)
    for (int g = 0; g < 5 && ok; ++g)
      ok = exec("INSERT INTO product (PRODUCT_CODE, CUSTFILE_CODE, CHARGE_GROUP) VALUES (?, ?, ?)",
                {"P" + std::to_string(client) + "-" + std::to_string(g), "C" + std::to_string(client),
                 "G" + std::to_string(g)});
  auto& c = db::Connection::forThread();
  c.begin();
  // The client changes with each pallet and the group after every hundred, so 500 pallets in a row
  // cover each pair once: pallet 1234 is client 34, group 12 % 5 = 2. Sent pallets are those whose
  // number ends in 0, so they all fall on clients 0, 10, 20 up to 90.
  for (int i = 0; i < pallets && ok; ++i) {
    const int client = i % 100, g = (i / 100) % 5;
    const bool sent = i % 10 == 0;
    ok = exec(
        "INSERT INTO stock_item (PRODUCT_CODE, CUSTFILE_CODE, WAREHOUSE_CODE, STORAGE_TYPE, UNITS_RECV, "
        "UNITS_ONHAND, DATE_INTO_WH, DATE_EXHAUSTED, IS_READY) VALUES (?, ?, 'MEL', 'Pallet', 40, ?, "
        "'2026-11-01', ?, 'Y')",
        {"P" + std::to_string(client) + "-" + std::to_string(g), "C" + std::to_string(client), sent ? 0 : 40,
         sent ? db::Param("2026-12-03") : db::Param()});
    // LAST_INSERT_ID() is the pallet just inserted, so no other insert may come between the two on
    // this connection.
    if (ok && sent)
      ok = exec(
          "INSERT INTO stock_pick (ORDER_OUT_ID, STOCK_ITEM_ID, UNITS, PICK_DATE) VALUES (1, "
          "LAST_INSERT_ID(), "
          "40, '2026-12-03')");
  }
  c.commit();
  return ok;
}

// The bare work: every pallet of the week read, counted per client and group in
// memory, one charge row written per pair.
bool bareRun() {
  // Clears the rows left by the storage run of the same round; the delete counts in the bare
  // side's time and statements.
  if (!exec("DELETE FROM warehouse_charges")) return false;
  db::Statement read;
  if (!read.run("SELECT s.CUSTFILE_CODE, p.CHARGE_GROUP FROM stock_item s JOIN product p ON p.PRODUCT_CODE = "
                "s.PRODUCT_CODE WHERE s.IS_READY = 'Y' AND (s.DATE_EXHAUSTED IS NULL OR s.DATE_EXHAUSTED > "
                "'2026-11-30') AND s.DATE_INTO_WH <= '2026-12-07'"))
    return false;
  // Keyed by client, then charge group. The default 50 000 pallets give 500 pairs of 100, the sent
  // ones included, since 3 December is after the 30 November cut-off.
  std::map<std::pair<std::string, std::string>, int> counts;
  while (read.fetch()) ++counts[{read.text(1).value_or(""), read.text(2).value_or("")}];
  auto& c = db::Connection::forThread();
  c.begin();
  db::Statement insert;
  insert.prepare(
      "INSERT INTO warehouse_charges (SERVICE_CODE, DESCR, CHARGE_QTY, CHARGE_AMT, GST_AMT, "
      "CUSTFILE_CODE, ORDER_ID, CHARGE_DATE, STATUS) VALUES ('Storage Charge', ?, ?, ?, 0, ?, 0, "
      "'2026-12-07', '')");
  // One insert per pair at a flat 2.00 a pallet, without the rate breaks: 100 pallets are charged
  // 200.00.
  for (const auto& [key, n] : counts)
    if (!insert.execute({key.second, n, n * 2.0, key.first})) return false;
  return c.commit();
}

}  // namespace

int main(int argc, char** argv) {
  vok::platform::tuneHeap();
  const int pallets = argc > 1 ? std::atoi(argv[1]) : 50000;
  test::TestDatabase database("bench_storage");
  if (!database.ready()) {
    std::fprintf(stderr, "no database: %s\n", database.problem().c_str());
    return 1;
  }
  if (!table::createMissingTables(dict::registry(), db::Connection::forThread()).empty() || !fixture(pallets))
    return 1;
  // The same two dates stand in the control row and in the bare SQL; all three must agree for both
  // sides to cover one week.
  wh::StorageWeek week{Date::fromYmd(2026, 12, 7), Date::fromYmd(2026, 11, 30)};
  double best = 1e9, bestBare = 1e9;
  long long statements = 0, bareStatements = 0;
  for (int round = 0; round < 3; ++round) {
    // The counter is read outside the timed span on both sides, so its own cost is in neither
    // time.
    long long q0 = questions();
    auto t0 = Clock::now();
    wh::StorageResult result;
    const auto outcome = wh::runStorage(week, true, &result);
    auto t1 = Clock::now();
    // Takes off the closing reading: 1000 before and 1011 after means 10 statements. Each round
    // overwrites the figure, so the last round's is printed beside the best time.
    statements = questions() - q0 - 1;
    if (!outcome) {
      std::fprintf(stderr, "run refused: %s\n", outcome.message.c_str());
      return 1;
    }
    q0 = questions();
    auto t2 = Clock::now();
    if (!bareRun()) return 1;
    auto t3 = Clock::now();
    bareStatements = questions() - q0 - 1;
    best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    bestBare = std::min(bestBare, std::chrono::duration<double, std::milli>(t3 - t2).count());
    // Leaves the table empty, so the next round's storage run starts as the first did.
    exec("DELETE FROM warehouse_charges");
    if (round == 0) std::printf("rows written: %d\n", result.rowsWritten);
  }
  std::printf(
      "pallets %d: storage run %.1f ms (%lld statements), bare SQL %.1f ms (%lld statements), ratio %.2f\n",
      pallets, best, statements, bestBare, bareStatements, best / bestBare);
  return 0;
}
