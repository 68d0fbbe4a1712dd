// Update where unchanged: a form keeps the row it opened and writes only what its
// operator changed, over that row, and only while nobody else has changed the same
// columns since. Windows opened meanwhile on the same thread may read other rows of the
// table (look-ups, selections), so the row to write is the caller's, never the access
// object's last position.
#include <string>
#include <vector>

#include "platform/table/field_value.h"
#include "platform/table/relation_access.h"
#include "platform/table/row_changes.h"
#include "platform/table/sql_text.h"

namespace vok::table {

void FileAccess::setPosition(const void* row) {
  saved_.assign(row);
  hasPosition_ = true;
  autoIncAdded_ = false;
}

int FileAccess::readStored(const void* row, void* into, bool lock, bool show) {
  errorCode_ = 0;
  dbError_.clear();
  std::string sql = selectSql(meta_, identityWhere(), "", 1);
  if (lock) sql += " FOR UPDATE";
  db::Statement& st = cached(sql);
  if (!st.execute(identityParams(row))) return driverFail(st.error(), show);
  if (!st.fetch()) {
    if (st.failed()) return driverFail(st.error(), show);
    return fail(errcode::NoRecord, false);
  }
  clearRecord(into, meta_);
  const bool ok = readRow(st, into);
  st.closeCursor();
  if (!ok) return driverFail(st.error(), show);
  return Level::Benign;
}

// Writes the buffer's columns that differ from `stored` over the row `stored` is.
int FileAccess::writeChanges(const void* stored, bool show) {
  setPosition(stored);
  if (int rc = checkUniqueKeys(show, true); rc != Level::Benign) return rc;
  db::DbError failed;
  if (!updateColumns(meta_, changedFields(meta_, stored, buffer_), buffer_, identityWhere(),
                     identityParams(stored), &failed))
    return driverFail(failed, show);
  rememberPosition();
  return Level::Benign;
}

int RelationAccess::updateUnchanged(const void* opened) {
  callersRow_ = opened;
  const int rc = inTransaction(&RelationAccess::updateUnchangedWork, true);
  callersRow_ = nullptr;
  return rc;
}

int RelationAccess::updateUnchangedWork(bool show) {
  const TableMeta& t = meta();
  RecordCopy stored(t.recordSize);
  // The lock wait most often met is here: another user holds the very row.
  if (int rc = file_.readStored(callersRow_, stored.get(), true, show); rc != Level::Benign) return rc;
  void* buffer = file_.buffer();
  const FieldList changes = changedFields(t, callersRow_, buffer);
  // Another writer changed a column this caller changes too (to another value).
  if (!stillAsRead(changes, callersRow_, stored.get(), buffer)) {
    file_.errorCode_ = errcode::Changed;
    return Level::Notify;
  }
  // Columns the caller left alone keep what the row holds now.
  for (const auto& f : t.fields)
    if (fieldsEqual(callersRow_, buffer, f)) copyField(buffer, f, stored.get(), f);
  if (int rc = applyUpdate(t, stored.get(), buffer, show); rc != Level::Benign) return rc;
  return file_.writeChanges(stored.get(), show);
}

}  // namespace vok::table
