#pragma once
// What the rate window tests share: plain statements, rows read back as texts, and the
// texts a list window shows in one column.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/text_util.h"
#include "platform/db/connection.h"
#include "platform/db/param.h"
#include "platform/db/statement.h"
#include "platform/ui/window.h"

namespace vok::test {

inline void exec(const std::string& sql, const std::vector<db::Param>& params = {}) {
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(c.execute(sql, params)) << sql << ": " << c.lastError().describe();
}

// Every row of `sql` as "a|b|..." (NULL as "<null>").
inline std::vector<std::string> rowsOf(const std::string& sql, const std::vector<db::Param>& params = {}) {
  db::Statement st;
  EXPECT_TRUE(st.run(sql, params)) << sql << ": " << st.error().describe();
  std::vector<std::string> out;
  while (st.fetch()) {
    std::string row;
    for (int i = 1; i <= st.columnCount(); ++i) row += (i > 1 ? "|" : "") + st.text(i).value_or("<null>");
    out.push_back(row);
  }
  return out;
}

inline std::vector<std::string> shown(ui::Window& w, int column, const std::string& list = "List") {
  std::vector<std::string> out;
  for (const auto& r : w.listOf(w[list]).rows) out.push_back(clip(r.cells.at(column).text));
  return out;
}

}  // namespace vok::test
