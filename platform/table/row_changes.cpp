/*
 * Drives the steps of a partial save from one list of changed fields: the same list checks the
 * stored row, copies values and names the columns of the UPDATE.
 */
#include "platform/table/row_changes.h"

#include <string>

#include "platform/db/statement.h"
#include "platform/table/field_value.h"
#include "platform/table/sql_text.h"

namespace vok::table {

FieldList changedFields(const TableMeta& meta, const void* before, const void* after) {
  FieldList fields;
  for (const auto& f : meta.fields)
    if (!fieldsEqual(before, after, f)) fields.push_back(&f);
  return fields;
}

bool stillAsRead(const FieldList& fields, const void* read, const void* stored, const void* wanted) {
  // With 5 read and 7 wanted, a stored 5 or 7 passes, while a stored 6 is another writer's value
  // and gives false.
  for (const auto* f : fields)
    if (!fieldsEqual(stored, read, *f) && !fieldsEqual(stored, wanted, *f)) return false;
  return true;
}

void copyFields(const FieldList& fields, const void* from, void* to) {
  for (const auto* f : fields) copyField(to, *f, from, *f);
}

bool updateColumns(const TableMeta& meta, const FieldList& fields, const void* record, std::string_view where,
                   const std::vector<db::Param>& whereParams, db::DbError* failed) {
  if (fields.empty()) return true;
  const std::string sql = updateAllWhereSql(meta, fields, where);
  // Values follow the markers: the SET columns in list order first, then those of the WHERE text.
  std::vector<db::Param> params;
  for (const auto* f : fields) params.push_back(fieldParam(record, *f));
  params.insert(params.end(), whereParams.begin(), whereParams.end());
  // The column set differs from save to save: prepared once, not kept.
  db::Statement st;
  if (st.run(sql, params)) return true;
  if (failed) *failed = st.error();
  return false;
}

}  // namespace vok::table
