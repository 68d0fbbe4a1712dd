#pragma once
// What the sub-record window tests share: statements on the test database, counting
// rows, and a record of the refresh lists the forms send (SentRefreshLists).
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/ui/refresh_notifier.h"
#include "platform/ui/window.h"
#include "tests/ui/sent_refresh_lists.h"
#include "tests/ui/ui_test_support.h"

namespace vok::test {

inline void exec(const std::string& sql, const std::vector<db::Param>& params = {}) {
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(c.execute(sql, params)) << sql << ": " << c.lastError().describe();
}

// The first column of every row of a query, clipped, in the order returned.
inline std::vector<std::string> column(const std::string& sql, const std::vector<db::Param>& params = {}) {
  db::Statement st;
  EXPECT_TRUE(st.run(sql, params)) << sql << ": " << st.error().describe();
  std::vector<std::string> out;
  while (st.fetch()) out.push_back(clip(st.text(1).value_or("<null>")));
  return out;
}

// The cell texts of a list's rows, each row's cells clipped and joined by '|'.
inline std::vector<std::string> rowsShown(ui::Window& w, const char* list = "List") {
  std::vector<std::string> out;
  for (const auto& r : w.listOf(w[list]).rows) {
    std::string row;
    for (std::size_t i = 0; i < r.cells.size(); ++i) row += (i ? "|" : "") + clip(left(r.cells[i].text));
    out.push_back(clip(row));
  }
  return out;
}

}  // namespace vok::test
