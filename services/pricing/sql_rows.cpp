/*
 * Fetches a statement's first row into a table's buffer, and compares names without regard to
 * letter case or trailing blanks.
 */
#include "services/pricing/sql_rows.h"

#include <cctype>

namespace vok::services {

bool readFirst(vok::table::FileAccess& table, std::string_view sql,
               const std::vector<vok::db::Param>& params) {
  return table.sendSql(sql, params) == 0 && table.nextRow() == 0;
}

namespace {
std::string_view trimRight(std::string_view s) {
  // The search gives npos for empty and all-blank text alike, so both become the empty view and
  // compare equal.
  const auto end = s.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : s.substr(0, end + 1);
}
}  // namespace

bool sameName(std::string_view a, std::string_view b) {
  a = trimRight(a);
  b = trimRight(b);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace vok::services
