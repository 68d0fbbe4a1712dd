/*
 * Compares and copies records field by field through their table description, and writes a chosen
 * set of columns to the database. The list made by changedFields can drive the other functions; it
 * holds pointers into meta.fields, so the table description must outlive it.
 */
#include "jobs/booking/row_changes.h"

#include <string>

#include "jobs/booking/booking_sql.h"
#include "platform/table/field_value.h"

namespace vok::booking {

FieldList changedFields(const table::TableMeta& meta, const void* before, const void* after) {
  FieldList fields;
  for (const auto& f : meta.fields)
    if (!table::fieldsEqual(before, after, f)) fields.push_back(&f);
  return fields;
}

bool stillAsRead(const FieldList& fields, const void* read, const void* stored, const void* wanted) {
  // A stored value that already equals the wanted one passes too: with 5 read and 7 wanted, a
  // stored 7 is accepted and a stored 8 is not.
  for (const auto* f : fields)
    if (!table::fieldsEqual(stored, read, *f) && !table::fieldsEqual(stored, wanted, *f)) return false;
  return true;
}

void copyFields(const FieldList& fields, const void* from, void* to) {
  for (const auto* f : fields) table::copyField(to, *f, from, *f);
}

bool updateColumns(const table::TableMeta& meta, const FieldList& fields, const void* record,
                   std::string_view where, const std::vector<db::Param>& whereParams) {
  if (fields.empty()) return true;
  std::string sql = std::string("UPDATE `") + meta.sqlName + "` SET ";
  std::vector<db::Param> params;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) sql += ", ";
    sql += std::string("`") + fields[i]->name + "` = ?";
    params.push_back(table::fieldParam(record, *fields[i]));
  }
  sql += " WHERE ";
  sql += where;
  // Parameters follow the order of the ? marks: the SET values first, then those of `where`.
  params.insert(params.end(), whereParams.begin(), whereParams.end());
  return runSql(sql, params);
}

}  // namespace vok::booking
