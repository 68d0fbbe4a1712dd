#pragma once
// The database connection of one thread. ODBC handles are never shared between
// threads, so each thread has its own connection, made on first use from the
// process-wide connection string.
//
// A connection that is lost (the server stopped or restarted, the socket reset) is
// noticed by the error's SQLSTATE and native code: its handles are released, and the
// thread connects again and prepares its statements again on its next statement. A
// transaction that was open when it was lost has failed: every statement of it fails
// until the caller ends it, and nothing of it is sent again.
//
// The server's named locks go with the connection too. The connection knows which it
// holds (they are taken only through it) and keeps its session from being ended for
// idleness while it holds one (the session's idle time-out is raised, and put back when
// the last is let go), so a lock is not lost to an idle program. A connection lost all
// the same takes them back when it is made again, before any other statement runs. One
// that another connection holds by then is lost, and the work that relied on it has
// failed: every statement of the thread fails (ErrorKind::LockTaken) until the work lets
// go of the lost lock, unless the lock's taker said how it is told (then only that work
// stops, see takeNamedLock). One taken back says nothing of the gap: another may have
// held it and let it go meanwhile, so what was read before the loss is read again.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/db_error.h"
#include "platform/db/param.h"

namespace vok::db {

// How a thread goes on after its connection was lost, asked once per attempt.
enum class LostAnswer {
  Retry,       // the operator chose to try again
  Cancel,      // the operator gave up: the statement fails
  Unattended,  // nobody to ask: try again on its own, a bounded number of times
};
// `canRepeat` says whether the failed statement is sent again after connecting (false:
// it may have reached the server, so it is reported as failed and never repeated).
using LostConnectionPrompt = LostAnswer (*)(const DbError& error, bool canRepeat);

// The work of a named lock that hears on its own when the lock is found lost (see
// Connection::takeNamedLock).
class LostLockNotice {
 public:
  virtual void lockLost() = 0;

 protected:
  ~LostLockNotice() = default;
};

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

  // Who is asked when a connection is lost (process-wide; null: nobody, every thread
  // retries on its own). Returns the previous one.
  static LostConnectionPrompt setLostConnectionPrompt(LostConnectionPrompt prompt);

  bool connect(const std::string& connectionString);
  bool ensureConnected();  // connects with the default string when not connected
  void disconnect();
  bool connected() const;

  // Runs one statement that returns no rows. "START TRANSACTION", "BEGIN", "COMMIT" and
  // "ROLLBACK" sent as text are mapped onto the transaction calls below.
  bool execute(std::string_view sql, const std::vector<Param>& params = {});

  // Transactions: autocommit off until commit or rollback. Savepoints nest inside.
  // Prefer the scoped Transaction (transaction.h) to calling these in pairs.
  bool begin();
  bool commit();
  bool rollback();
  bool inTransaction() const { return inTransaction_; }
  bool savepoint(std::string_view name);
  bool rollbackToSavepoint(std::string_view name);
  bool releaseSavepoint(std::string_view name);

  // Lost connections. lose() releases the handles (an open transaction is marked
  // failed); recover() connects again, asking how to go on only when the server does not
  // answer at once, and answers whether the failed statement is to be sent again.
  void lose(const DbError& e);
  bool recover(const DbError& e, bool canRepeat);
  bool transactionLost() const { return transactionLost_; }
  // The operator is asked once about a lost server, not once per statement: after that
  // answer (Retry that could not connect, Cancel, or the notice of a statement that is not
  // sent again) the thread's statements fail without asking until a connect succeeds.
  // Each new operation (the thread's next event) may try one connect of its own, quietly.
  void forgetOperatorAnswer() { triedQuietly_ = false; }
  // True while the operator has been told of a lost server that is not back yet.
  bool operatorTold() const { return told_; }
  // Connections made by this object (the first one included).
  unsigned connectCount() const { return connects_; }

  // A named lock of the server, for this company's database (the database's name follows
  // `name`), held by this connection until it is let go or the connection ends; waits up
  // to `waitSeconds` for another holder (0: at once or not at all). Answers a token for
  // the calls below, 0 when the lock was not had. `whenLost`, when given, is told once
  // the lock is found lost (right after the connection was made again, before the
  // statement that made it runs), and the thread's other statements go on: the lock's
  // work asks namedLockLost() before it writes. Without it, a lost lock fails them all.
  unsigned takeNamedLock(const std::string& name, int waitSeconds, LostLockNotice* whenLost = nullptr);
  // Lets go of the lock (a lost one only leaves the connection's care: nothing is sent).
  void releaseNamedLock(unsigned token);
  // True once the lock went with a lost connection and another held it when this one was
  // made again.
  bool namedLockLost(unsigned token) const;
  bool namedLocksLost() const;
  // How often the lock was taken back by a connection made again: another may have held
  // it in the gap, so what its work read before the latest is read again before it writes.
  unsigned namedLockTakenBack(unsigned token) const;
  // False while a named lock is lost, with the error that says so: asked before every
  // statement and transaction.
  bool statementsAllowed();

  const DbError& lastError() const { return error_; }
  void setError(DbError e) {
    if (inTransaction_ && !undoneBy_.failed() && undoesTransaction(e)) undoneBy_ = e;
    error_ = std::move(e);
  }
  // The deadlock for which the server undid the whole open transaction (kind None while
  // it did not). Statements the caller sent after it ran outside what it began, so a
  // unit of work never commits them (see work.h). Forgotten when a transaction begins.
  const DbError& undoneBy() const { return undoneBy_; }
  // What is done once the open transaction commits: a mail, a file, a device message or
  // a printed page, which the server cannot take back. Dropped when the transaction is
  // undone or its commit fails; done at once when no transaction is open.
  void afterCommit(std::function<void()> action);
  // For tests of lost commits (work.h's CommitWatch): asked once, by the next commit the
  // server answers, before anything of afterCommit is done; true drops the connection
  // there, as if the answer had been lost on its way, and the commit fails as lost.
  void watchNextCommitAnswer(std::function<bool()> answerLost) { answerLost_ = std::move(answerLost); }
  // True while a unit of work ends a try that it runs again (the server undid it as a
  // deadlock's victim): what the layers above held for that try goes with it.
  bool endingTryRunsAgain() const { return tryRunsAgain_; }
  void setEndingTryRunsAgain(bool again) { tryRunsAgain_ = again; }
  void clearError() { error_.clear(); }
  // The text of the statement that failed last on this connection (for a unit of work's
  // report of its first failure).
  void noteFailedStatement(std::string_view sql) { failedStatement_.assign(sql); }
  const std::string& lastFailedStatement() const { return failedStatement_; }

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
  bool endTransaction(bool commit);
  bool executeDirect(const std::string& sql);
  bool transactionLostError();
  bool takeBackNamedLocks();
  bool keepAliveWhileLocked(bool locked);

  struct Impl;
  std::unique_ptr<Impl> impl_;
  DbError error_;
  std::string failedStatement_;
  bool inTransaction_ = false;
  bool transactionLost_ = false;
  DbError undoneBy_;
  std::vector<std::function<void()>> afterCommit_;
  std::function<bool()> answerLost_;
  bool tryRunsAgain_ = false;
  bool told_ = false;          // the operator was asked; not again until a connect works
  bool triedQuietly_ = false;  // this operation tried its one quiet connect
  bool connecting_ = false;
  unsigned connects_ = 0;
  unsigned long long statements_ = 0;
  std::vector<class Statement*> attached_;
};

}  // namespace vok::db
