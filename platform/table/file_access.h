#pragma once
// The access object of one table on one thread: counted open and close, fetch by key,
// reading in key order, insert, update and delete of the row in the record buffer,
// priming a new record with defaults and automatic numbers, field rules, and the SQL
// carrier that sends a statement of the caller's and reads its rows into the buffer.
//
// Operations return a level (0 done, 5 refused or not found) as an Outcome that must be
// looked at, and leave an error code; the Try variants never show a message, the others
// show the error object's message. A lost connection has been reported already (one
// message, through the connection's prompt) and shows no driver text.
//
// Rows are read into fields by the names of the result columns, worked out once per
// prepared statement, so a column's place in the table does not matter (the schema
// check adds a missing column at the end of the table).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/table/levels.h"
#include "platform/table/record_copy.h"
#include "platform/table/registry.h"

namespace vok {
class ErrorManager;
}

namespace vok::table {

class FileAccess {
 public:
  FileAccess(const TableMeta& meta, void* buffer, const Registry& registry);
  ~FileAccess();
  FileAccess(const FileAccess&) = delete;
  FileAccess& operator=(const FileAccess&) = delete;

  const TableMeta& meta() const { return meta_; }
  const Registry& registry() const { return registry_; }
  void* buffer() { return buffer_; }
  void setErrors(ErrorManager* errors) { errors_ = errors; }
  ErrorManager* errors() const;

  // Open and close are counted: a table opened twice is closed by the second close.
  // A failed open has shown its message already; close cannot fail.
  int open();
  int close();
  bool isOpen() const { return openCount_ > 0; }
  int openCount() const { return openCount_; }
  bool keysRegistered() const { return keysRegistered_; }

  // Reads the row whose key components equal the buffer's into the buffer. When there is
  // none the buffer holds those key values and nothing else (no earlier row stays).
  Outcome fetch(KeyId key);
  Outcome tryFetch(KeyId key);

  // Key-order reading: set() starts before the first row (next) or after the last
  // (previous); setFrom() starts at the buffer's key values, inclusive.
  void set(KeyId key);
  void setFrom(KeyId key);
  Outcome next();
  Outcome previous();
  Outcome tryNext() { return next(); }
  Outcome tryPrevious() { return previous(); }

  // Writing. insert() validates the record first; add() writes the buffer as it is.
  Outcome insert();
  Outcome tryInsert();
  Outcome add();
  Outcome tryAdd();
  // add(), except that a row already holding the buffer's key is not shown: it answers
  // Notify with errorCode() DuplicateKey (another writer added the row first; read it).
  // Any other refusal is shown as add() shows it.
  Outcome addIfAbsent();
  // add() with the value of `field` given by the server: `expression` is fixed SQL text
  // (never a value from outside), such as LAST_INSERT_ID() after a counter was advanced
  // in the same transaction. The value the row got comes back into the buffer with the
  // insert's reply, so it costs no extra round trip. Shows nothing.
  Outcome tryAddWithServerValue(std::string_view field, std::string_view expression);
  Outcome update();
  Outcome tryUpdate();
  Outcome deleteRecord();
  Outcome tryDelete();

  // A new record: clear the buffer (unless keep), defaults, automatic numbering.
  Outcome primeRecord(bool keep = false);
  Outcome tryPrimeRecord(bool keep = false);
  void primeFields();
  Outcome cancelAutoInc();

  // Field rules, by 1-based field number.
  Outcome validateField(int fieldNo);
  Outcome tryValidateField(int fieldNo);
  Outcome validateFields(int fromNo, int toNo);
  Outcome validateRecord();
  Outcome tryValidateRecord();

  // The SQL carrier: any statement through this table; rows come into the buffer. A
  // result column goes into the field of its name; a column named after no field
  // (COUNT(*), an expression) goes into the field at its own position, unless a named
  // column of the result fills that field. A statement that finds no row at all clears
  // the buffer at the first nextRow(), so no earlier row is taken for its answer.
  Outcome sendSql(std::string_view sql, const std::vector<db::Param>& params = {});
  Outcome nextRow();

  // The state of the last operation.
  int errorCode() const { return errorCode_; }
  const db::DbError& dbError() const { return dbError_; }
  // In plain words: a database failure never gives the server's own text.
  std::string errorText() const;

  // The row the buffer was last read from or written as (for update and relation rules).
  bool hasPosition() const { return hasPosition_; }
  const RecordCopy& savedRecord() const { return saved_; }
  void forgetPosition() { hasPosition_ = false; }
  void rememberPosition();

  // Makes `row` (a record of this table as it was read) the position that update and
  // delete act on, whatever the buffer was read from since.
  void setPosition(const void* row);
  // Reads the stored row that `row` was read as (found by its identity key) into
  // `into`, FOR UPDATE when `lock` (inside the caller's transaction). NoRecord when
  // the row is gone, told to nobody; a database failure is told when `show`.
  int readStored(const void* row, void* into, bool lock = false, bool show = false);

  // True when a row other than the buffer's own holds the buffer's values in every
  // component of `key`.
  bool duplicateKeyTest(KeyId key);

  // Reads and writes on an arbitrary record of this table (used by relation rules).
  bool readRow(db::Statement& st, void* record);
  // The field of each result column of `st` (-1: none), worked out once per preparation.
  const std::vector<int>& columnFields(db::Statement& st);
  std::vector<db::Param> identityParams(const void* record) const;
  std::string identityWhere() const;

 private:
  friend class RelationAccess;
  struct Scan;

  const KeyMeta& keyOf(KeyId key) const;
  db::Statement& cached(const std::string& sql);
  int fail(int code, bool show);
  int driverFail(const db::DbError& e, bool show);
  int doFetch(KeyId key, bool show);
  int refuseInvalidText(bool inserting, bool show);
  int refuseEmptyKey(bool show);
  int doInsert(bool validate, bool show, int serverField = -1, std::string_view expression = {});
  int doUpdate(bool show);
  int doDelete(bool show);
  int doPrime(bool keep, bool show);
  int primeAutoInc(bool show);
  int checkField(int index, bool show);
  int checkUniqueKeys(bool show, bool excludeSelf);
  int step(bool backwards);
  int writeChanges(const void* stored, bool show);  // see RelationAccess::updateUnchanged
  void registerKeys();

  const TableMeta& meta_;
  void* buffer_;
  const Registry& registry_;
  ErrorManager* errors_ = nullptr;
  int openCount_ = 0;
  bool keysRegistered_ = false;
  bool hasPosition_ = false;
  bool autoIncAdded_ = false;
  RecordCopy saved_;
  int errorCode_ = 0;
  db::DbError dbError_;
  // What a field rule refused, in the words its message shows (the field and what it
  // takes): errorText() of a FieldRule refusal.
  std::string ruleText_;
  std::map<std::string, std::unique_ptr<db::Statement>> statements_;
  std::unique_ptr<Scan> scan_;
  std::map<std::string, std::unique_ptr<db::Statement>> carriers_;  // the caller's statements, prepared once
  db::Statement* carrier_ = nullptr;  // the statement whose rows nextRow() reads
  bool quietDuplicate_ = false;       // addIfAbsent(): a duplicate key is not shown
  bool carrierRowRead_ = false;       // nextRow() has read a row of the carrier's statement
};

}  // namespace vok::table
