#pragma once
// The database connection of one thread. ODBC handles are never shared between
// threads, so each thread has its own connection, made on first use from the
// process-wide connection string.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/db_error.h"
#include "platform/db/param.h"

namespace vok::db {

class Connection {
 public:
  Connection();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // The calling thread's connection (not yet connected until first use).
  static Connection& forThread();

  // The process-wide connection string used by every thread's first connect.
  static void setDefaultConnectionString(std::string connectionString);
  static std::string defaultConnectionString();

  bool connect(const std::string& connectionString);
  bool ensureConnected();  // connects with the default string when not connected
  void disconnect();
  bool connected() const;

  // Runs one statement that returns no rows. "START TRANSACTION", "BEGIN", "COMMIT" and
  // "ROLLBACK" sent as text are mapped onto the transaction calls below.
  bool execute(std::string_view sql, const std::vector<Param>& params = {});

  // Transactions: autocommit off until commit or rollback. Savepoints nest inside.
  bool begin();
  bool commit();
  bool rollback();
  bool inTransaction() const { return inTransaction_; }
  bool savepoint(std::string_view name);
  bool rollbackToSavepoint(std::string_view name);
  bool releaseSavepoint(std::string_view name);

  const DbError& lastError() const { return error_; }
  void setError(DbError e) { error_ = std::move(e); }
  void clearError() { error_.clear(); }

  // Statements sent over this connection since it was made (round trips, for benchmarks).
  unsigned long long statementCount() const { return statements_; }
  void countStatement() { ++statements_; }

  void* nativeHandle() const;  // the SQLHDBC, for Statement only

  // Statements with a handle on this connection; a disconnect releases their handles
  // first (they prepare again on their next use).
  void attach(class Statement* st);
  void detach(class Statement* st);

  // Recognises the transaction-control statements that execute() maps.
  enum class TxWord { None, Begin, Commit, Rollback };
  static TxWord transactionWord(std::string_view sql);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  DbError error_;
  bool inTransaction_ = false;
  unsigned long long statements_ = 0;
  std::vector<class Statement*> attached_;
};

}  // namespace vok::db
