/*
 * Single-row reads through a table's access layer: one fetches a whole row by the identity held in
 * a record, the other only asks whether a key's values occur. Both report a missing row apart from
 * a refused read, so a caller can tell "no such row" from an error.
 */
#include "platform/table/row_read.h"

#include "platform/db/statement.h"
#include "platform/table/field_value.h"
#include "platform/table/levels.h"
#include "platform/table/sql_text.h"

namespace vok::table {

RowRead readRowByIdentity(FileAccess& table, const void* keyRow, void* into, ReadLock lock) {
  RowRead read{true, false};
  if (table.readStored(keyRow, into, lock == ReadLock::ForUpdate) != Level::Benign) {
    clearRecord(into, table.meta());
    // A missing row gives {false, false}; any other error code gives {false, true}.
    read = {false, table.errorCode() != errcode::NoRecord};
  }
  // Into the table's own buffer: the row read is the one an update writes; none, nothing is.
  if (into == table.buffer()) {
    if (read.found)
      table.rememberPosition();
    else
      table.forgetPosition();
  }
  return read;
}

RowRead rowExists(FileAccess& table, KeyId key, const std::vector<db::Param>& values, ReadLock lock) {
  const TableMeta& t = table.meta();
  const KeyMeta& k = t.keys[key.key];
  const std::string sql = "SELECT 1 FROM " + quoted(t.sqlName) + " WHERE " +
                          keyEquals(t, k, static_cast<int>(values.size())) + " LIMIT 1" +
                          (lock == ReadLock::ForUpdate ? " FOR UPDATE"
                           : lock == ReadLock::Shared  ? " LOCK IN SHARE MODE"
                                                       : "");
  db::Statement& st = db::threadStatement(sql);
  if (!st.execute(values)) return {false, true};
  const bool found = st.fetch();
  // A fetch without a row means either the end or an error, so the statement is asked which before
  // its cursor is closed.
  const bool failed = !found && st.failed();
  st.closeCursor();
  return {found, failed};
}

}  // namespace vok::table
