#pragma once
// SQL text built once from a table's metadata: column lists, the statements of the
// access object and the table's DDL. Identifiers are always quoted (`OFFSET` is a
// reserved word); every value is a `?`.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/param.h"
#include "platform/table/table_meta.h"

namespace vok::table {

std::string quoted(std::string_view identifier);  // `name`
std::string columnList(const TableMeta& t);       // `A`,`B`,...

// SELECT of every column; `where` and `order` are appended when not empty.
std::string selectSql(const TableMeta& t, const std::string& where, const std::string& order, int limit = 0);
// The same with the select list `columns` (fixed SQL text built from the metadata).
std::string selectSql(const TableMeta& t, std::string_view columns, const std::string& where,
                      const std::string& order, int limit = 0);
// "`A` <=> ? AND `B` <=> ?" over a key's components (NULL-safe, so empty dates match).
std::string keyEquals(const TableMeta& t, const KeyMeta& k, int components = -1);
// ORDER BY text of a key, reversed when `backwards`: the plain columns, so the key's
// index gives the order (NULL, an empty date or time, sorts first ascending).
std::string keyOrder(const TableMeta& t, const KeyMeta& k, bool backwards);
// The rows after (or before, when `backwards`) the key values of the record `boundary`,
// compared component by component in the key's own directions, and the order to read
// them in; the values are appended to `params`. Empty dates and times (NULL) sort
// first; the text compares plain columns, so the key's index serves range and order.
struct KeyPage {
  std::string where;
  std::string order;
};
KeyPage keyPage(const TableMeta& t, const KeyMeta& k, bool backwards, bool inclusive, const void* boundary,
                std::vector<db::Param>& params);
// Rows whose key components are not all empty (keys that exclude empty values).
std::string keyNotEmpty(const TableMeta& t, const KeyMeta& k);

// INSERT of every column except the database-numbered ones listed in `skip`.
std::string insertSql(const TableMeta& t, const std::vector<bool>& skip);
// The same, with the column `serverField` given by the server as `expression` (fixed SQL
// text, no marker) and its value returned with the insert's reply (RETURNING).
std::string insertSql(const TableMeta& t, const std::vector<bool>& skip, int serverField,
                      std::string_view expression);
// The UPDATE of every column and the DELETE of one row at most (they end in LIMIT 1),
// for the access object, whose `where` names one row.
std::string updateOneRowSql(const TableMeta& t, const std::string& where);
std::string deleteOneRowSql(const TableMeta& t, const std::string& where);
// An UPDATE of `fields` (each `= ?`) and a DELETE, of every row `where` picks.
std::string updateAllWhereSql(const TableMeta& t, std::span<const FieldMeta* const> fields,
                              std::string_view where);
std::string deleteAllWhereSql(const TableMeta& t, std::string_view where);

// The column's SQL type, and the CREATE TABLE statement of the table.
std::string columnType(const FieldMeta& f);
std::string createTableSql(const TableMeta& t);

}  // namespace vok::table
