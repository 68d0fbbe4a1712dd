#include "platform/db/named_columns.h"

#include <cctype>

#include "platform/base/same_text.h"

namespace vok::db {

namespace {
bool sameColumnName(std::string_view a, std::string_view b) { return sameTextIgnoringCase(a, b); }
}  // namespace

int columnNumber(Statement& st, std::string_view name) {
  const auto& names = st.columnNames();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (sameColumnName(names[i], name)) return static_cast<int>(i) + 1;
  return 0;
}

std::optional<std::string> textOf(Statement& st, std::string_view name) {
  const int n = columnNumber(st, name);
  return n > 0 ? st.text(n) : std::nullopt;
}

std::optional<long long> integerOf(Statement& st, std::string_view name) {
  const int n = columnNumber(st, name);
  return n > 0 ? st.integer(n) : std::nullopt;
}

}  // namespace vok::db
