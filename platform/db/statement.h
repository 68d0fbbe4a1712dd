#pragma once
// One SQL statement on a connection: prepared with `?` markers, executed with bound
// parameters, rows fetched one at a time. A statement keeps its own result set, so a
// reading cursor can stay open while other statements run on the same connection.
//
// A statement keeps its text: when its connection was lost and made again, it prepares
// again on its next execution. A statement that failed because the connection was lost
// is sent again on the new connection only when that is safe: it never reached the
// server, or it only reads, and no transaction was open.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/connection.h"

namespace vok::db {

class Statement {
 public:
  explicit Statement(Connection& connection = Connection::forThread());
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool prepare(std::string_view sql);
  bool prepared() const { return prepared_; }
  bool execute(const std::vector<Param>& params = {});                    // runs the prepared statement
  bool run(std::string_view sql, const std::vector<Param>& params = {});  // prepare + execute
  // Sends a statement without parameters as it stands, in one round trip (no separate
  // preparation); for statements that are not repeated (savepoints).
  bool runDirect(std::string_view sql);

  bool fetch();  // next row; false at the end or on failure (see error())
  int columnCount();
  std::string columnName(int column);  // 1-based
  // The names (or aliases) of the result columns, read once per preparation.
  const std::vector<std::string>& columnNames();

  // A caller's mapping of the result columns (onto the fields of a record), kept with
  // the statement until it is prepared again, so it is worked out once per preparation.
  const std::vector<int>* columnMap(const void* owner) const;
  void keepColumnMap(const void* owner, std::vector<int> map);

  // Column values of the current row, 1-based; nullopt for SQL NULL.
  std::optional<std::string> text(int column);
  std::optional<long long> integer(int column);
  // The column's text without a copy: a view of its bound buffer, valid until the next
  // fetch (a column read piecewise is kept by the statement until the next call).
  std::optional<std::string_view> textView(int column);

  long long rowsAffected();
  void closeCursor();
  const std::string& sql() const { return sql_; }

  // Frees the driver's handle (the connection is going away); the next use prepares again.
  void releaseHandle();

  const DbError& error() const { return error_; }
  bool failed() const { return error_.failed(); }

 private:
  bool check(short rc, const char* what);
  bool ensureHandle();
  bool prepareNow();
  bool executeOnce(const std::vector<Param>& params, bool& sent);
  bool safeToRepeat(bool sent) const;
  void forgetResultShape();

  Connection& connection_;
  void* handle_ = nullptr;  // SQLHSTMT
  bool direct_ = false;     // sent by runDirect: executed as text, never prepared
  std::string sql_;
  bool prepared_ = false;
  bool cursorOpen_ = false;
  std::vector<std::string> boundText_;  // keeps text parameters alive while executing
  std::vector<long long> boundInt_;
  std::vector<double> boundReal_;
  std::vector<long> boundLen_;
  // Result columns bound once per prepared statement: one fetch fills every column, so
  // reading a wide row does not cost one driver call per column.
  struct Column {
    std::vector<char> buffer;  // empty: too long to bind, read with SQLGetData
    long indicator = 0;
  };
  std::vector<Column> columns_;
  std::string unboundText_;  // what textView() last read piecewise
  bool columnsBound_ = false;
  std::vector<std::string> names_;
  bool namesRead_ = false;
  const void* mapOwner_ = nullptr;
  std::vector<int> map_;
  void bindColumns();
  DbError error_;
};

// The thread's statement for this text, prepared once on the thread's connection and
// kept: a statement a thread runs again and again (a session read, a counter update)
// then costs one round trip, not a preparation and an execution. Only for statements
// whose rows are read at once: a second use of the same text closes the first's cursor.
Statement& threadStatement(const std::string& sql);

}  // namespace vok::db
