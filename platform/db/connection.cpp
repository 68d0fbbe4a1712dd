#include "platform/db/connection.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "platform/db/odbc_call.h"
#include "platform/db/statement.h"

namespace vok::db {

namespace {
std::mutex defaultMutex;
std::string defaultString;

// Session settings made at every connect, so behaviour does not depend on the server's
// defaults: strict mode (a value that does not fit is an error), never ANSI_QUOTES.
constexpr const char* kSessionSetup =
    "SET SESSION sql_mode='STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,"
    "NO_ENGINE_SUBSTITUTION,NO_ZERO_DATE,NO_ZERO_IN_DATE'";
}  // namespace

struct Connection::Impl {
  SQLHDBC dbc = SQL_NULL_HDBC;
  bool connected = false;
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

bool Connection::connect(const std::string& connectionString) {
  disconnect();
  error_.clear();
  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_DBC, detail::environment(), &impl_->dbc);
  if (!detail::ok(rc)) {
    error_ = detail::diagnose(SQL_HANDLE_ENV, detail::environment(), rc);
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
  rc = SQLDriverConnect(impl_->dbc, nullptr, reinterpret_cast<SQLCHAR*>(cs.data()),
                        static_cast<SQLSMALLINT>(cs.size()), out, sizeof out, &outLen,
                        SQL_DRIVER_NOPROMPT);
  if (!detail::ok(rc)) {
    error_ = detail::diagnose(SQL_HANDLE_DBC, impl_->dbc, rc);
    error_.kind = ErrorKind::Connection;
    SQLFreeHandle(SQL_HANDLE_DBC, impl_->dbc);
    impl_->dbc = SQL_NULL_HDBC;
    return false;
  }
  impl_->connected = true;
  inTransaction_ = false;
  return execute(kSessionSetup);
}

bool Connection::ensureConnected() {
  if (impl_->connected) return true;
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
    if (impl_->connected) {
      if (inTransaction_) SQLEndTran(SQL_HANDLE_DBC, impl_->dbc, SQL_ROLLBACK);
      SQLDisconnect(impl_->dbc);
    }
    SQLFreeHandle(SQL_HANDLE_DBC, impl_->dbc);
  }
  impl_->dbc = SQL_NULL_HDBC;
  impl_->connected = false;
  inTransaction_ = false;
}

bool Connection::connected() const { return impl_->connected; }

void* Connection::nativeHandle() const { return impl_->dbc; }

Connection::TxWord Connection::transactionWord(std::string_view sql) {
  std::string w;
  for (char c : sql) {
    if (c == ';') break;
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!w.empty() && w.back() != ' ') w.push_back(' ');
      continue;
    }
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
    case TxWord::Begin: return begin();
    case TxWord::Commit: return commit();
    case TxWord::Rollback: return rollback();
    case TxWord::None: break;
  }
  Statement st(*this);
  bool ok = st.run(sql, params);
  error_ = st.error();
  return ok;
}

bool Connection::begin() {
  if (!ensureConnected()) return false;
  if (inTransaction_) {  // the open transaction goes on, as the server would do
    error_.clear();
    return true;
  }
  SQLRETURN rc = SQLSetConnectAttr(impl_->dbc, SQL_ATTR_AUTOCOMMIT,
                                   reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
  if (!detail::ok(rc)) {
    error_ = detail::diagnose(SQL_HANDLE_DBC, impl_->dbc, rc);
    return false;
  }
  inTransaction_ = true;
  error_.clear();
  return true;
}

static bool endTransaction(Connection& c, void* dbc, bool& inTx, SQLSMALLINT how) {
  if (!c.connected()) {
    c.setError({"08003", 0, "not connected", ErrorKind::Connection});
    return false;
  }
  SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, static_cast<SQLHDBC>(dbc), how);
  DbError e;
  if (!detail::ok(rc)) e = detail::diagnose(SQL_HANDLE_DBC, static_cast<SQLHDBC>(dbc), rc);
  SQLSetConnectAttr(static_cast<SQLHDBC>(dbc), SQL_ATTR_AUTOCOMMIT,
                    reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
  inTx = false;
  c.countStatement();
  c.setError(e);
  return !e.failed();
}

bool Connection::commit() { return endTransaction(*this, impl_->dbc, inTransaction_, SQL_COMMIT); }

bool Connection::rollback() {
  return endTransaction(*this, impl_->dbc, inTransaction_, SQL_ROLLBACK);
}

bool Connection::savepoint(std::string_view name) {
  return execute("SAVEPOINT " + std::string(name));
}
bool Connection::rollbackToSavepoint(std::string_view name) {
  return execute("ROLLBACK TO SAVEPOINT " + std::string(name));
}
bool Connection::releaseSavepoint(std::string_view name) {
  return execute("RELEASE SAVEPOINT " + std::string(name));
}

}  // namespace vok::db
