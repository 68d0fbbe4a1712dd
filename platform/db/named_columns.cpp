#include "platform/db/named_columns.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "platform/base/same_text.h"

namespace vok::db {

namespace {

bool sameColumnName(std::string_view a, std::string_view b) { return sameTextIgnoringCase(a, b); }

// The column a read names. A name the result does not have is a caller's mistake (a
// column renamed or left out of the select list): the debug and test builds stop there,
// naming it, so it cannot pass the tests as a blank value; the release build reads it as
// NULL. A statement without a result (not run, or failed) has no names to judge by.
int columnToRead(Statement& st, std::string_view name) {
  const int n = columnNumber(st, name);
#ifndef NDEBUG
  if (n == 0 && !st.columnNames().empty()) unknownColumn(name, st.columnNames(), st.sql());
#endif
  return n;
}

}  // namespace

void unknownColumn(std::string_view name, const std::vector<std::string>& columns, std::string_view sql) {
  std::string list;
  for (const std::string& c : columns) list += (list.empty() ? "" : ", ") + c;
  std::fprintf(stderr, "Column \"%.*s\" is read by name, but the result has no such column (%s) in: %.*s\n",
               static_cast<int>(name.size()), name.data(), list.c_str(), static_cast<int>(sql.size()),
               sql.data());
  std::fflush(stderr);
  std::abort();
}

int columnNumber(Statement& st, std::string_view name) {
  const auto& names = st.columnNames();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (sameColumnName(names[i], name)) return static_cast<int>(i) + 1;
  return 0;
}

std::optional<std::string> textOf(Statement& st, std::string_view name) {
  const int n = columnToRead(st, name);
  return n > 0 ? st.text(n) : std::nullopt;
}

std::optional<long long> integerOf(Statement& st, std::string_view name) {
  const int n = columnToRead(st, name);
  return n > 0 ? st.integer(n) : std::nullopt;
}

}  // namespace vok::db
