#pragma once
// Set-up statements of the benchmarks: run on the thread's connection, a failure
// printed with its statement so a broken fixture is seen, not timed.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/param.h"

namespace vok::bench {

inline bool exec(const std::string& sql, const std::vector<db::Param>& params = {}) {
  auto& c = db::Connection::forThread();
  if (c.execute(sql, params)) return true;
  std::fprintf(stderr, "%s: %s\n", sql.c_str(), c.lastError().describe().c_str());
  return false;
}

}  // namespace vok::bench
