#pragma once
// The books as the receivables and period-end tests set them up and compare them: the
// control row with weekly ageing dates, and a client's balances as one text.
#include <string>
#include <utility>
#include <vector>

#include "platform/base/date.h"
#include "tests/support/dictionary_db.h"
#include "tests/ui/table_rows.h"

namespace vok::test {

// The control row: GST at 10% from 2000, the open weekly period ending `openEnd` and the
// thirteen closed ones a week apart before it; `more` adds columns with their SQL values.
inline void insertWeeklyControl(Date openEnd,
                                const std::vector<std::pair<std::string, std::string>>& more = {}) {
  std::string cols = "REC_NO, NEXT_PEND_W, GST_PERCENT1, GST_START_DATE1",
              marks = "1, ?, 10.00, '2000-01-01'";
  for (const auto& [column, value] : more) {
    cols += ", " + column;
    marks += ", " + value;
  }
  std::vector<db::Param> values{openEnd.toSql()};
  for (int n = 1; n <= 13; ++n) {
    cols += ", AGE_PER" + std::to_string(n) + "_W";
    marks += ", ?";
    values.emplace_back((openEnd - 7 * n).toSql());
  }
  exec("INSERT INTO control (" + cols + ") VALUES (" + marks + ")", values);
}

// The client's balances as "TOTAL|CURR|B1|...|B13|UNALLOC".
inline std::string balances(const char* client = "ACME") {
  std::string cols = "TOTAL_OS, CURR_OS";
  for (int n = 1; n <= 13; ++n) cols += ", PER_BAL" + std::to_string(n);
  return rowsOf("SELECT " + cols + ", UNALLOC_AMT FROM custfile WHERE CLIENT_CODE = ?", {client}).at(0);
}

// Balances written as the test expects them: total, current, the periods named, unallocated.
inline std::string expectBalances(const char* total, const char* current,
                                  std::vector<std::pair<int, const char*>> periods, const char* unallocated) {
  std::string out = std::string(total) + "|" + current;
  for (int n = 1; n <= 13; ++n) {
    std::string v = "0.00";
    for (auto& [p, a] : periods)
      if (p == n) v = a;
    out += "|" + v;
  }
  return out + "|" + unallocated;
}

}  // namespace vok::test
