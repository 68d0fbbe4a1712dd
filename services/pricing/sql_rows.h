#pragma once
// Reading rows of a statement through a table's SQL carrier into its thread buffer.
#include <string_view>
#include <vector>

#include "platform/db/param.h"
#include "platform/table/file_access.h"

namespace vok::services {

// Sends the statement and reads its first row into the table's buffer; true when a row came.
bool readFirst(vok::table::FileAccess& table, std::string_view sql,
               const std::vector<vok::db::Param>& params);

// Sends the statement and collects every row (the buffer holds the last one read, or
// what it held before when there were none). Reading everything first lets the caller
// run other statements on the same tables while it walks the rows.
template <class Record>
std::vector<Record> readAll(vok::table::FileAccess& table, Record& buffer, std::string_view sql,
                            const std::vector<vok::db::Param>& params) {
  std::vector<Record> rows;
  if (table.sendSql(sql, params) != 0) return rows;
  while (table.nextRow() == 0) rows.push_back(buffer);
  return rows;
}

// Equal names, ignoring letter case and trailing blanks (location names, codes).
bool sameName(std::string_view a, std::string_view b);

}  // namespace vok::services
