#include "platform/db/statement.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <unordered_map>

#include "platform/db/odbc_call.h"

namespace vok::db {

static_assert(sizeof(long) == sizeof(SQLLEN), "length indicators are kept as long");

namespace {

// The text a fetch left in a column's bound buffer (the indicator may say it was longer).
template <class BoundColumn>
std::string_view boundView(const BoundColumn& c) {
  const size_t n = std::min<size_t>(static_cast<size_t>(c.indicator), c.buffer.size() - 1);
  return std::string_view(c.buffer.data(), n);
}

// Statements that only read: sending one again after a lost connection changes nothing.
bool onlyReads(std::string_view sql) {
  size_t i = 0;
  while (i < sql.size() && (std::isspace(static_cast<unsigned char>(sql[i])) || sql[i] == '(')) ++i;
  std::string word;
  for (; i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i])); ++i)
    word.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i]))));
  return word == "SELECT" || word == "SHOW" || word == "EXPLAIN" || word == "DESCRIBE";
}

}  // namespace

Statement::Statement(Connection& connection) : connection_(connection) {}

Statement::~Statement() { releaseHandle(); }

void Statement::forgetResultShape() {
  columns_.clear();
  columnsBound_ = false;
  names_.clear();
  namesRead_ = false;
  mapOwner_ = nullptr;
  map_.clear();
}

void Statement::releaseHandle() {
  if (!handle_) return;
  DbError ignored;  // the handle goes whatever the driver answers
  detail::gate(SQLFreeHandle(SQL_HANDLE_STMT, static_cast<SQLHSTMT>(handle_)), SQL_HANDLE_STMT,
               static_cast<SQLHSTMT>(handle_), "freeing a statement handle failed", ignored);
  handle_ = nullptr;
  prepared_ = false;
  forgetResultShape();
  cursorOpen_ = false;
  connection_.detach(this);
}

bool Statement::check(short rc, const char* what) {
  if (detail::gate(rc, SQL_HANDLE_STMT, static_cast<SQLHSTMT>(handle_), what, error_)) return true;
  connection_.setError(error_);
  connection_.noteFailedStatement(sql_);
  return false;
}

bool Statement::ensureHandle() {
  if (handle_) return true;
  if (!connection_.ensureConnected()) {
    error_ = connection_.lastError();
    connection_.noteFailedStatement(sql_);
    return false;
  }
  SQLHSTMT h = SQL_NULL_HSTMT;
  auto dbc = static_cast<SQLHDBC>(connection_.nativeHandle());
  if (!detail::gate(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h), SQL_HANDLE_DBC, dbc,
                    "allocating a statement handle failed", error_))
    return false;
  handle_ = h;
  connection_.attach(this);
  return true;
}

bool Statement::prepare(std::string_view sql) {
  error_.clear();
  direct_ = false;
  // The text is kept first, so that a statement whose preparation failed with its
  // connection prepares again on its next execution.
  sql_ = std::string(sql);
  prepared_ = false;
  return prepareNow();
}

bool Statement::prepareNow() {
  if (!ensureHandle()) return false;
  closeCursor();
  prepared_ = false;
  if (columnsBound_ &&
      !check(SQLFreeStmt(static_cast<SQLHSTMT>(handle_), SQL_UNBIND), "unbinding columns failed"))
    return false;
  forgetResultShape();
  SQLRETURN rc = SQLPrepare(static_cast<SQLHSTMT>(handle_), reinterpret_cast<SQLCHAR*>(sql_.data()),
                            static_cast<SQLINTEGER>(sql_.size()));
  if (!check(rc, "prepare failed")) return false;
  prepared_ = true;
  return true;
}

bool Statement::safeToRepeat(bool sent) const {
  if (connection_.inTransaction() || connection_.transactionLost()) return false;
  return !sent || onlyReads(sql_);
}

bool Statement::execute(const std::vector<Param>& params) {
  for (;;) {
    bool sent = false;
    if (executeOnce(params, sent)) return true;
    if (!connectionLost(error_)) return false;
    // A server that went away (2006) never saw the statement.
    if (error_.nativeCode == 2006) sent = false;
    DbError lost = error_;
    if (!connection_.recover(lost, safeToRepeat(sent))) {
      error_ = connection_.lastError().failed() ? connection_.lastError() : lost;
      connection_.noteFailedStatement(sql_);
      return false;
    }
  }
}

bool Statement::executeOnce(const std::vector<Param>& params, bool& sent) {
  error_.clear();
  // Connected first: a connection made again takes its locks back, and a lock lost there
  // holds back this statement too.
  if (!ensureHandle()) return false;
  if (!connection_.statementsAllowed()) {  // the work relied on a lock that is another's now
    error_ = connection_.lastError();
    connection_.noteFailedStatement(sql_);
    return false;
  }
  if (direct_) {
    if (!ensureHandle()) return false;
    closeCursor();
    if (columnsBound_ &&
        !check(SQLFreeStmt(static_cast<SQLHSTMT>(handle_), SQL_UNBIND), "unbinding columns failed"))
      return false;
    forgetResultShape();
    connection_.countStatement();
    sent = true;
    SQLHSTMT h = static_cast<SQLHSTMT>(handle_);
    if (!check(
            SQLExecDirect(h, reinterpret_cast<SQLCHAR*>(sql_.data()), static_cast<SQLINTEGER>(sql_.size())),
            "execute failed"))
      return false;
    SQLSMALLINT cols = 0;
    if (!check(SQLNumResultCols(h, &cols), "counting result columns failed")) return false;
    cursorOpen_ = cols > 0;
    return true;
  }
  if (!prepared_ && !sql_.empty() && !prepareNow()) return false;  // prepared again after a lost connection
  if (!prepared_) {
    error_ = {"HY010", 0, "statement not prepared", ErrorKind::Other};
    return false;
  }
  closeCursor();
  SQLHSTMT h = static_cast<SQLHSTMT>(handle_);
  if (!check(SQLFreeStmt(h, SQL_RESET_PARAMS), "resetting parameters failed")) return false;
  boundText_.assign(params.size(), {});
  boundInt_.assign(params.size(), 0);
  boundReal_.assign(params.size(), 0);
  boundLen_.assign(params.size(), 0);
  for (size_t i = 0; i < params.size(); ++i) {
    const Param& p = params[i];
    SQLUSMALLINT n = static_cast<SQLUSMALLINT>(i + 1);
    SQLRETURN rc = SQL_SUCCESS;
    switch (p.kind()) {
      case Param::Kind::Null:
        boundLen_[i] = SQL_NULL_DATA;
        rc =
            SQLBindParameter(h, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0, &boundLen_[i]);
        break;
      case Param::Kind::Integer:
        boundInt_[i] = p.integer();
        rc = SQLBindParameter(h, n, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &boundInt_[i], 0,
                              nullptr);
        break;
      case Param::Kind::Real:
        boundReal_[i] = p.real();
        rc = SQLBindParameter(h, n, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &boundReal_[i], 0,
                              nullptr);
        break;
      case Param::Kind::Text:
        boundText_[i] = p.text();
        boundLen_[i] = static_cast<long>(boundText_[i].size());
        rc = SQLBindParameter(h, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                              std::max<SQLULEN>(1, boundText_[i].size()), 0, boundText_[i].data(),
                              boundLen_[i], &boundLen_[i]);
        break;
    }
    if (!check(rc, "binding a parameter failed")) return false;
  }
  connection_.countStatement();
  sent = true;
  if (!check(SQLExecute(h), "execute failed")) return false;
  SQLSMALLINT cols = 0;
  if (!check(SQLNumResultCols(h, &cols), "counting result columns failed")) return false;
  if (namesRead_ && static_cast<size_t>(cols) != names_.size()) {
    // The table changed under the prepared text (a column added): bind and map afresh.
    if (columnsBound_ && !check(SQLFreeStmt(h, SQL_UNBIND), "unbinding columns failed")) return false;
    forgetResultShape();
  }
  cursorOpen_ = cols > 0;
  return true;
}

bool Statement::run(std::string_view sql, const std::vector<Param>& params) {
  error_.clear();
  sql_ = std::string(sql);
  prepared_ = false;  // prepared inside execute(), where a lost connection is recovered
  direct_ = false;
  return execute(params);
}

bool Statement::runDirect(std::string_view sql) {
  error_.clear();
  sql_ = std::string(sql);
  prepared_ = false;
  direct_ = true;
  return execute();
}

Statement& threadStatement(const std::string& sql) {
  // The connection first, so that it is made before the statements and outlives them.
  Connection& connection = Connection::forThread();
  thread_local std::unordered_map<std::string, std::unique_ptr<Statement>> statements;
  auto& slot = statements[sql];
  if (!slot) {
    slot = std::make_unique<Statement>(connection);
    // A preparation that fails is reported by the execution, which prepares again.
    (void)slot->prepare(sql);
  }
  return *slot;
}

void Statement::bindColumns() {
  constexpr SQLULEN kLongest = 4096;  // characters; longer columns are read piecewise
  SQLHSTMT h = static_cast<SQLHSTMT>(handle_);
  const auto& names = columnNames();
  columns_.assign(names.size(), {});
  for (size_t i = 0; i < names.size(); ++i) {
    SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    if (!check(SQLDescribeCol(h, static_cast<SQLUSMALLINT>(i + 1), nullptr, 0, &nameLen, &type, &size,
                              &digits, &nullable),
               "describing a result column failed"))
      continue;  // read with SQLGetData instead
    if (size == 0 || size > kLongest) continue;
    // Four bytes a character (utf8mb4), room for sign, point and terminator.
    std::vector<char> buffer(std::max<size_t>(size * 4 + 1, 64));
    if (!check(SQLBindCol(h, static_cast<SQLUSMALLINT>(i + 1), SQL_C_CHAR, buffer.data(),
                          static_cast<SQLLEN>(buffer.size()), &columns_[i].indicator),
               "binding a result column failed"))
      continue;
    columns_[i].buffer = std::move(buffer);  // the vector's storage moves with it: still bound
  }
  error_.clear();  // a column that could not be bound is read piecewise: not a failure
  columnsBound_ = true;
}

const std::vector<std::string>& Statement::columnNames() {
  if (namesRead_ || !handle_) return names_;
  SQLHSTMT h = static_cast<SQLHSTMT>(handle_);
  SQLSMALLINT cols = 0;
  if (!check(SQLNumResultCols(h, &cols), "counting result columns failed")) return names_;
  names_.clear();
  for (SQLSMALLINT i = 1; i <= cols; ++i) {
    SQLCHAR name[256] = {0};
    SQLSMALLINT len = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    if (!check(SQLDescribeCol(h, static_cast<SQLUSMALLINT>(i), name, sizeof name, &len, &type, &size, &digits,
                              &nullable),
               "describing a result column failed"))
      name[0] = 0;
    names_.emplace_back(reinterpret_cast<const char*>(name));
  }
  namesRead_ = cols > 0;  // before execution a driver may not know the result yet
  return names_;
}

const std::vector<int>* Statement::columnMap(const void* owner) const {
  return owner && owner == mapOwner_ ? &map_ : nullptr;
}

void Statement::keepColumnMap(const void* owner, std::vector<int> map) {
  mapOwner_ = owner;
  map_ = std::move(map);
}

bool Statement::fetch() {
  if (!cursorOpen_) return false;
  if (!columnsBound_) bindColumns();
  SQLRETURN rc = SQLFetch(static_cast<SQLHSTMT>(handle_));
  if (rc == SQL_NO_DATA) {
    closeCursor();
    return false;
  }
  if (!check(rc, "fetch failed")) {
    closeCursor();
    connection_.lose(error_);  // rows cut off by a lost connection are not read again
    return false;
  }
  return true;
}

int Statement::columnCount() { return static_cast<int>(columnNames().size()); }

std::string Statement::columnName(int column) {
  const auto& names = columnNames();
  return column >= 1 && column <= static_cast<int>(names.size()) ? names[column - 1] : std::string();
}

std::optional<std::string_view> Statement::textView(int column) {
  if (column >= 1 && column <= static_cast<int>(columns_.size())) {
    const Column& c = columns_[column - 1];
    if (!c.buffer.empty()) {
      if (c.indicator == SQL_NULL_DATA) return std::nullopt;
      return boundView(c);
    }
  }
  auto piecewise = text(column);
  if (!piecewise) return std::nullopt;
  unboundText_ = std::move(*piecewise);
  return std::string_view(unboundText_);
}

std::optional<std::string> Statement::text(int column) {
  if (column >= 1 && column <= static_cast<int>(columns_.size())) {
    const Column& c = columns_[column - 1];
    if (!c.buffer.empty()) {
      if (c.indicator == SQL_NULL_DATA) return std::nullopt;
      return std::string(boundView(c));
    }
  }
  std::string out;
  char buf[512];
  SQLLEN ind = 0;
  for (;;) {
    SQLRETURN rc = SQLGetData(static_cast<SQLHSTMT>(handle_), static_cast<SQLUSMALLINT>(column), SQL_C_CHAR,
                              buf, sizeof buf, &ind);
    if (rc == SQL_NO_DATA) break;
    if (!check(rc, "reading a column failed")) return std::nullopt;
    if (ind == SQL_NULL_DATA) return std::nullopt;
    if (rc == SQL_SUCCESS_WITH_INFO && (ind == SQL_NO_TOTAL || ind >= static_cast<SQLLEN>(sizeof buf))) {
      out.append(buf, sizeof buf - 1);  // truncated chunk: more follows
      continue;
    }
    out.append(buf, static_cast<size_t>(ind));
    break;
  }
  return out;
}

std::optional<long long> Statement::integer(int column) {
  if (column >= 1 && column <= static_cast<int>(columns_.size()) && !columns_[column - 1].buffer.empty()) {
    auto t = text(column);
    if (!t) return std::nullopt;
    long long v = 0;
    auto dot = t->find('.');
    std::string_view whole(t->data(), dot == std::string::npos ? t->size() : dot);
    std::from_chars(whole.data(), whole.data() + whole.size(), v);
    return v;
  }
  SQLBIGINT v = 0;
  SQLLEN ind = 0;
  SQLRETURN rc = SQLGetData(static_cast<SQLHSTMT>(handle_), static_cast<SQLUSMALLINT>(column), SQL_C_SBIGINT,
                            &v, sizeof v, &ind);
  if (!check(rc, "reading a column failed")) return std::nullopt;
  if (ind == SQL_NULL_DATA) return std::nullopt;
  return static_cast<long long>(v);
}

long long Statement::rowsAffected() {
  SQLLEN n = 0;
  if (handle_ && !check(SQLRowCount(static_cast<SQLHSTMT>(handle_), &n), "counting changed rows failed"))
    return -1;
  return n;
}

void Statement::closeCursor() {
  if (handle_ && cursorOpen_) {
    DbError ignored;  // closing a cursor whose connection is gone fails harmlessly
    detail::gate(SQLFreeStmt(static_cast<SQLHSTMT>(handle_), SQL_CLOSE), SQL_HANDLE_STMT,
                 static_cast<SQLHSTMT>(handle_), "closing a cursor failed", ignored);
  }
  cursorOpen_ = false;
}

}  // namespace vok::db
