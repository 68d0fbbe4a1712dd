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
#include "tests/ui/table_rows.h"

namespace vok::test {

inline std::vector<std::string> shown(ui::Window& w, int column, const std::string& list = "List") {
  std::vector<std::string> out;
  for (const auto& r : w.listOf(w[list]).rows) out.push_back(clip(r.cells.at(column).text));
  return out;
}

}  // namespace vok::test
