#pragma once
// Set-up statements of the benchmarks: run on the thread's connection, a failure
// printed with its statement so a broken fixture is seen, not timed.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/param.h"
#include "platform/db/statement.h"

namespace vok::bench {

inline bool exec(const std::string& sql, const std::vector<db::Param>& params = {}) {
  auto& c = db::Connection::forThread();
  if (c.execute(sql, params)) return true;
  std::fprintf(stderr, "%s: %s\n", sql.c_str(), c.lastError().describe().c_str());
  return false;
}

// The server's status counters that `show` (a SHOW ... STATUS WHERE statement) names, by
// name; empty when the statement fails.
inline std::map<std::string, long long> statusCounters(const char* show) {
  std::map<std::string, long long> counts;
  db::Statement st;
  if (!st.run(show)) return counts;
  while (st.fetch()) counts[st.text(1).value_or("")] = std::atoll(st.text(2).value_or("0").c_str());
  return counts;
}

}  // namespace vok::bench
