#include "platform/db/connection.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/db/fault_injection.h"
#include "platform/db/named_columns.h"
#include "platform/db/odbc_call.h"
#include "platform/db/statement.h"
#include "platform/db/transaction_end.h"

namespace vok::db {

namespace {
std::mutex defaultMutex;
std::string defaultString;
std::atomic<LostConnectionPrompt> lostPrompt{nullptr};

// A thread nobody can ask tries this often, pausing a little longer each time, before
// the statement fails (a server restart takes a few seconds).
constexpr int kUnattendedTries = 6;
constexpr std::chrono::milliseconds kFirstPause{250};

// Session settings made at every connect, so behaviour does not depend on the server's
// defaults: strict mode (a value that does not fit is an error), never ANSI_QUOTES.
constexpr const char* kSessionSetup =
    "SET SESSION sql_mode='STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,"
    "NO_ENGINE_SUBSTITUTION,NO_ZERO_DATE,NO_ZERO_IN_DATE'";

// Named locks are per database: the database's name follows the caller's.
constexpr const char* kTakeLock = "SELECT GET_LOCK(CONCAT(?, DATABASE()), ?) AS HELD";
constexpr const char* kReleaseLock = "SELECT RELEASE_LOCK(CONCAT(?, DATABASE()))";
// A lock is taken back with a short wait: the server may not have ended the lost
// session yet, which holds its locks until then.
constexpr int kTakeBackWaitSeconds = 3;
// While a named lock is held the session is not ended for idleness (a year, the most the
// server takes): the lock lives as long as the program. A program that dies closes its
// socket, and one whose machine is cut off is found by the server's TCP keep-alive.
constexpr const char* kKeepAlive =
    "SET @vok_idle_timeout = @@SESSION.wait_timeout, SESSION wait_timeout = 31536000";
constexpr const char* kIdleAgain = "SET SESSION wait_timeout = @vok_idle_timeout";

struct NamedLock {
  unsigned token = 0;
  std::string name;
  bool lost = false;                   // another held it when the connection was made again
  unsigned takenBack = 0;              // times a connection made again took it back
  LostLockNotice* whenLost = nullptr;  // the work's own notice; none: the thread's statements fail
};
}  // namespace

struct Connection::Impl {
  SQLHDBC dbc = SQL_NULL_HDBC;
  bool connected = false;
  std::vector<NamedLock> locks;  // taken through this object, in the order taken
  unsigned lastToken = 0;
  bool lettingGo = false;             // a lock is being let go: never refused
  bool keptAlive = false;             // the session's idle time-out is raised while locks are held
  std::vector<unsigned> lostNotices;  // locks whose notice is told once the connection is made
};

Connection::Connection() : impl_(std::make_unique<Impl>()) {}

Connection::~Connection() { disconnect(); }

Connection& Connection::forThread() {
  thread_local Connection connection;
  return connection;
}

void Connection::setDefaultConnectionString(std::string s) {
  std::lock_guard lock(defaultMutex);
  defaultString = std::move(s);
}

std::string Connection::defaultConnectionString() {
  std::lock_guard lock(defaultMutex);
  return defaultString;
}

LostConnectionPrompt Connection::setLostConnectionPrompt(LostConnectionPrompt prompt) {
  return lostPrompt.exchange(prompt);
}

bool Connection::connect(const std::string& connectionString) {
  disconnect();
  error_.clear();
  transactionLost_ = false;
  if (!detail::gate(SQLAllocHandle(SQL_HANDLE_DBC, detail::environment(), &impl_->dbc), SQL_HANDLE_ENV,
                    detail::environment(), "allocating a connection handle failed", error_)) {
    impl_->dbc = SQL_NULL_HDBC;
    return false;
  }
  // The character set is chosen in the connection string: the driver refuses SET NAMES.
  std::string cs = connectionString;
  if (cs.find("CHARSET=") == std::string::npos && cs.find("charset=") == std::string::npos) {
    if (!cs.empty() && cs.back() != ';') cs += ';';
    cs += "CHARSET=utf8mb4;";
  }
  SQLCHAR out[1024];
  SQLSMALLINT outLen = 0;
  SQLRETURN rc =
      SQLDriverConnect(impl_->dbc, nullptr, reinterpret_cast<SQLCHAR*>(cs.data()),
                       static_cast<SQLSMALLINT>(cs.size()), out, sizeof out, &outLen, SQL_DRIVER_NOPROMPT);
  if (!detail::gate(rc, SQL_HANDLE_DBC, impl_->dbc, "connecting failed", error_)) {
    error_.kind = ErrorKind::Connection;
    DbError ignored;  // the handle of a failed connect is freed whatever the driver says
    detail::gate(SQLFreeHandle(SQL_HANDLE_DBC, impl_->dbc), SQL_HANDLE_DBC, impl_->dbc,
                 "freeing a connection handle failed", ignored);
    impl_->dbc = SQL_NULL_HDBC;
    return false;
  }
  impl_->connected = true;
  inTransaction_ = false;
  told_ = false;  // the server is back: a later loss is told again
  ++connects_;
  // A connection lost during its own set-up is a failed connect, not one to recover.
  connecting_ = true;
  impl_->keptAlive = false;  // a new session has the server's idle time-out
  bool ready = execute(kSessionSetup) && takeBackNamedLocks();
  connecting_ = false;
  if (!ready) {
    impl_->lostNotices.clear();
    DbError why = error_;
    disconnect();
    error_ = why;
    return false;
  }
  // Works whose lock is another's now hear it before anything else runs here (a notice
  // may let go of other locks meanwhile).
  for (const unsigned token : std::exchange(impl_->lostNotices, {})) {
    auto it = std::find_if(impl_->locks.begin(), impl_->locks.end(),
                           [token](const NamedLock& l) { return l.token == token; });
    if (it != impl_->locks.end()) it->whenLost->lockLost();
  }
  return true;
}

// The locks an earlier connection held, taken back before anything else runs on this
// one. A lock another holds now is lost; a connection lost again meanwhile is a failed
// connect (the next one takes the locks back).
bool Connection::takeBackNamedLocks() {
  bool holding = false;
  for (NamedLock& lock : impl_->locks) {
    if (lock.lost) continue;
    Statement st(*this);
    const bool answered = st.run(kTakeLock, {lock.name, kTakeBackWaitSeconds}) && st.fetch();
    if (!answered && connectionLost(st.error())) {
      error_ = st.error();
      return false;
    }
    lock.lost = !answered || integerOf(st, "HELD").value_or(0) != 1;
    st.closeCursor();
    if (!lock.lost) {
      ++lock.takenBack;
      holding = true;
    } else if (lock.whenLost) {
      impl_->lostNotices.push_back(lock.token);
    }
  }
  if (holding && !keepAliveWhileLocked(true) && connectionLost(error_)) return false;
  return true;
}

// Raises the session's idle time-out while a lock is held (`locked`), or puts back the
// one the session had. A failure changes no lock: it is the connection's to report.
bool Connection::keepAliveWhileLocked(bool locked) {
  if (impl_->keptAlive == locked) return true;
  Statement st(*this);
  if (!st.runDirect(locked ? kKeepAlive : kIdleAgain)) {
    error_ = st.error();
    return false;
  }
  impl_->keptAlive = locked;
  return true;
}

unsigned Connection::takeNamedLock(const std::string& name, int waitSeconds, LostLockNotice* whenLost) {
  Statement st(*this);
  if (!st.run(kTakeLock, {name, waitSeconds}) || !st.fetch()) return 0;
  const bool held = integerOf(st, "HELD").value_or(0) == 1;
  st.closeCursor();
  if (!held) return 0;
  impl_->locks.push_back({++impl_->lastToken, name, false, 0, whenLost});
  (void)keepAliveWhileLocked(true);
  return impl_->lastToken;
}

void Connection::releaseNamedLock(unsigned token) {
  auto it = std::find_if(impl_->locks.begin(), impl_->locks.end(),
                         [token](const NamedLock& l) { return l.token == token; });
  if (it == impl_->locks.end()) return;
  const NamedLock lock = *it;
  impl_->locks.erase(it);
  // A lost lock is not this connection's; a connection known to be gone holds none.
  if (!impl_->connected) return;
  impl_->lettingGo = true;
  Statement st(*this);
  if (!lock.lost && st.run(kReleaseLock, {lock.name})) st.closeCursor();
  if (std::none_of(impl_->locks.begin(), impl_->locks.end(), [](const NamedLock& l) { return !l.lost; }))
    (void)keepAliveWhileLocked(false);
  impl_->lettingGo = false;
}

bool Connection::namedLockLost(unsigned token) const {
  for (const NamedLock& l : impl_->locks)
    if (l.token == token) return l.lost;
  return false;
}

bool Connection::namedLocksLost() const {
  return std::any_of(impl_->locks.begin(), impl_->locks.end(), [](const NamedLock& l) { return l.lost; });
}

unsigned Connection::namedLockTakenBack(unsigned token) const {
  for (const NamedLock& l : impl_->locks)
    if (l.token == token) return l.takenBack;
  return 0;
}

bool Connection::statementsAllowed() {
  // A lost lock whose work hears of it on its own stops only that work.
  if (connecting_ || impl_->lettingGo ||
      std::none_of(impl_->locks.begin(), impl_->locks.end(),
                   [](const NamedLock& l) { return l.lost && !l.whenLost; }))
    return true;
  error_ = {"HY000", 0,
            "The connection to the database server was lost, and a lock held for this work is held by "
            "another connection now.",
            ErrorKind::LockTaken};
  return false;
}

bool Connection::transactionLostError() {
  error_ = {"08S01", 2013,
            "The connection to the database server was lost during a transaction; nothing of it was saved.",
            ErrorKind::Connection};
  return false;
}

bool Connection::ensureConnected() {
  if (impl_->connected) return true;
  if (transactionLost_) return transactionLostError();  // never go on outside the lost transaction
  std::string cs = defaultConnectionString();
  if (cs.empty()) {
    error_ = {"08003", 0, "no database connection has been set up", ErrorKind::Connection};
    return false;
  }
  return connect(cs);
}

void Connection::attach(Statement* st) { attached_.push_back(st); }

void Connection::detach(Statement* st) { std::erase(attached_, st); }

void Connection::disconnect() {
  for (Statement* st : std::vector<Statement*>(attached_)) st->releaseHandle();
  attached_.clear();
  if (impl_->dbc != SQL_NULL_HDBC) {
    // Failures here are reported through the gate and change nothing: the handle goes.
    DbError ignored;
    if (impl_->connected) {
      if (inTransaction_)
        detail::gate(SQLEndTran(SQL_HANDLE_DBC, impl_->dbc, SQL_ROLLBACK), SQL_HANDLE_DBC, impl_->dbc,
                     "rolling back before disconnecting failed", ignored);
      detail::gate(SQLDisconnect(impl_->dbc), SQL_HANDLE_DBC, impl_->dbc, "disconnecting failed", ignored);
    }
    detail::gate(SQLFreeHandle(SQL_HANDLE_DBC, impl_->dbc), SQL_HANDLE_DBC, impl_->dbc,
                 "freeing a connection handle failed", ignored);
  }
  impl_->dbc = SQL_NULL_HDBC;
  impl_->connected = false;
  inTransaction_ = false;
}

bool Connection::connected() const { return impl_->connected; }

void* Connection::nativeHandle() const { return impl_->dbc; }

void Connection::lose(const DbError& e) {
  if (!connectionLost(e)) return;
  bool wasInTransaction = inTransaction_;
  disconnect();
  if (wasInTransaction) transactionLost_ = true;
  error_ = e;
}

bool Connection::recover(const DbError& e, bool canRepeat) {
  if (!connectionLost(e) || connecting_) return false;
  lose(e);
  if (transactionLost_) return transactionLostError();  // the caller's transaction has failed
  if (told_) {
    // Asked already during this loss: one quiet try per operation, then the statement
    // fails as the operator chose.
    if (!triedQuietly_) {
      triedQuietly_ = true;
      if (connect(defaultConnectionString())) {
        if (canRepeat) return true;
        error_ = e;
        return false;
      }
    }
    error_ = e;
    return false;
  }
  LostConnectionPrompt prompt = lostPrompt.load();
  DbError last = e;
  if (!canRepeat) {
    // The statement may have reached the server: it is reported, never sent again. The
    // operator is told once; the connection is made again for the next statement.
    if (prompt) {
      prompt(last, false);
      told_ = true;
    }
    connect(defaultConnectionString());
    error_ = e;
    return false;
  }
  // A server that restarted while the thread was idle is back: nobody needs asking.
  if (connect(defaultConnectionString())) return true;
  last = error_;
  if (!connectionLost(last)) return false;
  int unattended = 0;
  for (;;) {
    LostAnswer answer = prompt ? prompt(last, true) : LostAnswer::Unattended;
    if (answer != LostAnswer::Unattended) told_ = true;
    if (answer == LostAnswer::Cancel) {
      error_ = last;
      return false;
    }
    if (answer == LostAnswer::Unattended) {
      if (unattended == kUnattendedTries) {
        error_ = last;
        return false;
      }
      if (unattended > 0) std::this_thread::sleep_for(kFirstPause * (1 << (unattended - 1)));
      ++unattended;
    }
    if (connect(defaultConnectionString())) return true;
    last = error_;
    if (!connectionLost(last)) return false;  // e.g. the login is refused now: asking again cannot help
  }
}

Connection::TxWord Connection::transactionWord(std::string_view sql) {
  constexpr std::size_t kLongest = 17;  // "START TRANSACTION"
  std::string w;
  for (char c : sql) {
    if (c == ';') break;
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!w.empty() && w.back() != ' ') w.push_back(' ');
      continue;
    }
    if (w.size() >= kLongest) return TxWord::None;  // a longer text is no transaction word
    w.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  while (!w.empty() && w.back() == ' ') w.pop_back();
  if (w == "START TRANSACTION" || w == "BEGIN" || w == "BEGIN WORK") return TxWord::Begin;
  if (w == "COMMIT" || w == "COMMIT WORK") return TxWord::Commit;
  if (w == "ROLLBACK" || w == "ROLLBACK WORK") return TxWord::Rollback;
  return TxWord::None;
}

bool Connection::execute(std::string_view sql, const std::vector<Param>& params) {
  switch (transactionWord(sql)) {
    case TxWord::Begin:
      return begin();
    case TxWord::Commit:
      return commit();
    case TxWord::Rollback:
      return rollback();
    case TxWord::None:
      break;
  }
  Statement st(*this);
  bool ok = st.run(sql, params);
  error_ = st.error();
  return ok;
}

bool Connection::begin() {
  if (inTransaction_ || transactionLost_) {  // the open transaction goes on, as the server would do
    if (transactionLost_) return transactionLostError();
    error_.clear();
    return true;
  }
  for (;;) {
    if (!ensureConnected()) {
      if (!recover(error_, true)) return false;
      continue;
    }
    if (!statementsAllowed()) return false;
    DbError e;
    if (detail::gate(SQLSetConnectAttr(impl_->dbc, SQL_ATTR_AUTOCOMMIT,
                                       reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
                     SQL_HANDLE_DBC, impl_->dbc, "starting a transaction failed", e))
      break;
    error_ = e;
    // Nothing of the transaction has been sent yet, so starting it again is safe.
    if (!recover(e, true)) return false;
  }
  inTransaction_ = true;
  undoneBy_.clear();
  afterCommit_.clear();
  error_.clear();
  return true;
}

bool Connection::endTransaction(bool commit) {
  if (transactionLost_) {
    // The server dropped the transaction with its connection: a commit fails, a
    // rollback has nothing left to undo. Either way the thread is free again.
    transactionLost_ = false;
    inTransaction_ = false;
    if (commit) return transactionLostError();
    error_.clear();
    return true;
  }
  if (!impl_->connected) {
    inTransaction_ = false;
    error_ = {"08003", 0, "not connected", ErrorKind::Connection};
    return false;
  }
  DbError e;
  bool ended = detail::gate(SQLEndTran(SQL_HANDLE_DBC, impl_->dbc, commit ? SQL_COMMIT : SQL_ROLLBACK),
                            SQL_HANDLE_DBC, impl_->dbc, commit ? "commit failed" : "rollback failed", e);
  countStatement();
  if (!ended && connectionLost(e)) {
    inTransaction_ = false;
    lose(e);
    error_ = e;
    return false;
  }
  DbError restore;
  bool restored = detail::gate(
      SQLSetConnectAttr(impl_->dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0),
      SQL_HANDLE_DBC, impl_->dbc, kRestoreAutocommit, restore);
  inTransaction_ = false;
  if (!restored) {
    // Left in manual-commit mode, every later statement of the thread would join one
    // transaction that is never committed. A new connection starts in autocommit. The
    // transaction itself ended (or failed) above, so this does not change the outcome.
    disconnect();
  }
  error_ = e;
  return ended;
}

namespace {
std::atomic<TransactionEnded> endObserver{nullptr};

// The end of a transaction told to the layers above (transaction_end.h).
bool toldEnded(bool result) {
  if (const TransactionEnded observer = endObserver.load()) observer();
  return result;
}
}  // namespace

TransactionEnded setTransactionEndObserver(TransactionEnded observer) {
  return endObserver.exchange(observer);
}

void Connection::afterCommit(std::function<void()> action) {
  if (!action) return;
  if (inTransaction_ || transactionLost_)
    afterCommit_.push_back(std::move(action));
  else
    action();
}

bool Connection::commit() {
  std::vector<std::function<void()>> actions;
  actions.swap(afterCommit_);
  std::function<bool()> answerLost;
  answerLost.swap(answerLost_);
  bool committed = endTransaction(true);
  if (committed && answerLost && answerLost()) {
    // The server committed, but this side never heard so: what follows is not done here.
    const DbError e{"08S01", 2013, "Lost connection to server during query", ErrorKind::Connection};
    lose(e);
    error_ = e;
    committed = false;
  }
  // Done before the held messages are shown: what they tell may be about it.
  if (committed)
    for (const auto& action : actions) action();
  return toldEnded(committed);
}

bool Connection::rollback() {
  afterCommit_.clear();
  return toldEnded(endTransaction(false));
}

// Savepoint statements are sent as they stand: each name is used once, so preparing
// them would only add a round trip.
bool Connection::executeDirect(const std::string& sql) {
  Statement st(*this);
  bool ok = st.runDirect(sql);
  error_ = st.error();
  return ok;
}

bool Connection::savepoint(std::string_view name) {
  if (transactionLost_) return transactionLostError();
  return executeDirect("SAVEPOINT " + std::string(name));
}
bool Connection::rollbackToSavepoint(std::string_view name) {
  if (transactionLost_) return transactionLostError();
  return executeDirect("ROLLBACK TO SAVEPOINT " + std::string(name));
}
bool Connection::releaseSavepoint(std::string_view name) {
  if (transactionLost_) return transactionLostError();
  return executeDirect("RELEASE SAVEPOINT " + std::string(name));
}

}  // namespace vok::db
