#pragma once
// A scoped transaction on the thread's connection. It begins when it is made, is
// committed only by commit(), and is rolled back when it leaves scope uncommitted (an
// early return, a refusal, an exception), so no path leaves it open.
//
// One rule for joining: made while the caller has a transaction open, it is a savepoint
// of the caller's transaction. Its commit() then releases the savepoint (the work
// becomes part of the caller's transaction, committed or undone with it), and its
// rollback undoes only the work done since it began.
#include <string>

#include "platform/db/connection.h"

namespace vok::db {

class Transaction {
 public:
  explicit Transaction(Connection& connection = Connection::forThread());
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // Whether it began; a transaction that did not begin can only be left.
  [[nodiscard]] bool ok() const { return state_ == State::Open; }
  // Commits (or releases the savepoint). False when the database refused: the work is
  // undone, and error() says why.
  [[nodiscard]] bool commit();
  // Undoes the work now; the destructor then has nothing to do.
  void rollback();

  bool joined() const { return !savepoint_.empty(); }
  const DbError& error() const { return error_; }
  Connection& connection() { return connection_; }

 private:
  enum class State { Failed, Open, Committed, RolledBack };
  Connection& connection_;
  std::string savepoint_;  // empty: this object owns the transaction
  State state_ = State::Failed;
  DbError error_;
};

}  // namespace vok::db
