#pragma once
// The relation object of one table on one thread: opens the table with every related
// table, and applies the relation rules (clear, restrict, cascade) when the buffer's row
// is changed or deleted. Each such operation runs in one transaction (or a savepoint
// inside the caller's), so a refusal part-way leaves no related row changed.
#include "platform/table/file_access.h"

namespace vok::table {

class RelationAccess {
 public:
  explicit RelationAccess(FileAccess& file);
  RelationAccess(const RelationAccess&) = delete;
  RelationAccess& operator=(const RelationAccess&) = delete;

  FileAccess& file() { return file_; }
  const TableMeta& meta() const { return file_.meta(); }

  // Opens this table and, once per open cycle, every table related to it in turn.
  int open();
  int close();
  void setOpenRelated(bool on = true) { openRelated_ = on; }

  // Deletes the buffer's row after applying the delete rules; `ask` asks the user first.
  Outcome deleteRecord(bool ask = false);
  // The same, telling nothing: the caller tells the refusal or failure, which the access
  // object's error code says (errcode::Restricted: a related row holds it back).
  Outcome tryDeleteRecord();
  // Writes the buffer's row after applying the update rules to changed linking fields.
  Outcome update();
  // Update where unchanged, for a caller that keeps the row it read (`opened`): in one
  // transaction, locks that row (found by its identity key) FOR UPDATE and writes the
  // columns where the buffer differs from `opened`, and only those, after the update
  // rules. Refused with errcode::Changed when another writer has changed one of those
  // columns to a value other than the buffer's (nothing is shown or written), or with
  // errcode::NoRecord when the row is gone. On success the buffer's other columns take
  // the row's present values, so the buffer holds the row as stored.
  int updateUnchanged(const void* opened);
  // Inserts the buffer as a new row (no rules apply to a new row).
  Outcome insert() { return file_.insert(); }

  // The relation this table holds to `related`, or null.
  const RelationMeta* relationTo(std::uint16_t related) const;

 private:
  int applyDelete(const TableMeta& t, const void* record, bool show);
  int applyUpdate(const TableMeta& t, const void* before, const void* after, bool show);
  int refuse(const TableMeta& related, bool onDelete, bool show);
  bool actionable(const TableMeta& t, bool onDelete) const;
  int inTransaction(int (RelationAccess::*work)(bool), bool show);
  int deleteWork(bool show);
  int updateWork(bool show);
  int updateUnchangedWork(bool show);

  FileAccess& file_;
  bool openRelated_ = true;
  std::vector<std::uint16_t> opened_;  // related tables this object opened
  bool opening_ = false;
  const void* callersRow_ = nullptr;  // the row the caller read, during updateUnchanged()
};

}  // namespace vok::table
