#include "platform/db/transaction.h"

namespace vok::db {

namespace {
thread_local unsigned savepointCounter = 0;
}

Transaction::Transaction(Connection& connection) : connection_(connection) {
  bool began;
  if (connection_.inTransaction() || connection_.transactionLost()) {
    savepoint_ = "vok_tx_" + std::to_string(++savepointCounter);
    began = connection_.savepoint(savepoint_);
  } else {
    began = connection_.begin();
  }
  if (began)
    state_ = State::Open;
  else
    error_ = connection_.lastError();
}

Transaction::~Transaction() {
  if (state_ == State::Open) rollback();
}

bool Transaction::commit() {
  if (state_ != State::Open) {
    if (!error_.failed()) error_ = {"25000", 0, "the transaction is not open", ErrorKind::Other};
    return false;
  }
  bool done = joined() ? connection_.releaseSavepoint(savepoint_) : connection_.commit();
  if (done) {
    state_ = State::Committed;
    error_.clear();
    return true;
  }
  error_ = connection_.lastError();
  rollback();
  connection_.setError(error_);  // the commit's reason, not the rollback's
  return false;
}

void Transaction::rollback() {
  if (state_ != State::Open) return;
  state_ = State::RolledBack;
  DbError keep = connection_.lastError();
  // A rollback that fails leaves nothing to do: the server drops the work with the
  // connection, and a failed savepoint rollback is reported with the caller's commit.
  bool undone = joined() ? connection_.rollbackToSavepoint(savepoint_) : connection_.rollback();
  if (!undone && !error_.failed()) error_ = connection_.lastError();
  connection_.setError(keep);
}

}  // namespace vok::db
