#pragma once
// Rows straight from the tables and from a window's list, for tests that look past the
// windows: run a statement, read a column or whole rows, read a list column.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/ui/window.h"

namespace vok::test {

// Runs `sql` on the thread's connection; a failure fails the test.
inline void exec(const std::string& sql, const std::vector<db::Param>& params = {}) {
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(c.execute(sql, params)) << sql << ": " << c.lastError().describe();
}

// The first column of every row of `sql`, NULL as "<null>".
inline std::vector<std::string> column(const std::string& sql, const std::vector<db::Param>& params = {}) {
  db::Statement st;
  EXPECT_TRUE(st.run(sql, params)) << sql << ": " << st.error().describe();
  std::vector<std::string> out;
  while (st.fetch()) out.push_back(st.text(1).value_or("<null>"));
  return out;
}

// The rows of `sql` as "a|b|..." texts, NULL as "<null>".
inline std::vector<std::string> rowsOf(const std::string& sql, const std::vector<db::Param>& params = {}) {
  db::Statement st;
  EXPECT_TRUE(st.run(sql, params)) << sql << ": " << st.error().describe();
  std::vector<std::string> out;
  while (st.fetch()) {
    std::string row;
    for (int c = 1; c <= st.columnCount(); ++c) row += (c > 1 ? "|" : "") + st.text(c).value_or("<null>");
    out.push_back(row);
  }
  return out;
}

// Column `col` of the rows the window's list `list` holds, trimmed on both sides.
inline std::vector<std::string> listColumn(ui::Window& w, const char* list, int col) {
  std::vector<std::string> out;
  for (const auto& r : w.listOf(w[list]).rows)
    out.push_back(clip(left(r.cells[static_cast<std::size_t>(col)].text)));
  return out;
}
inline std::vector<std::string> listColumn(ui::Window& w, int col) { return listColumn(w, "List", col); }

}  // namespace vok::test
