#include "platform/db/statement.h"

#include <algorithm>
#include <charconv>

#include "platform/db/odbc_call.h"

namespace vok::db {

static_assert(sizeof(long) == sizeof(SQLLEN), "length indicators are kept as long");

Statement::Statement(Connection& connection) : connection_(connection) {}

Statement::~Statement() { releaseHandle(); }

void Statement::releaseHandle() {
  if (!handle_) return;
  SQLFreeHandle(SQL_HANDLE_STMT, static_cast<SQLHSTMT>(handle_));
  handle_ = nullptr;
  prepared_ = false;
  columns_.clear();
  columnsBound_ = false;
  cursorOpen_ = false;
  connection_.detach(this);
}

bool Statement::check(short rc, const char* what) {
  if (detail::ok(rc) || rc == SQL_NO_DATA) return true;
  error_ = detail::diagnose(SQL_HANDLE_STMT, static_cast<SQLHSTMT>(handle_), rc);
  if (error_.message.empty()) error_.message = what;
  connection_.setError(error_);
  return false;
}

bool Statement::ensureHandle() {
  if (handle_) return true;
  if (!connection_.ensureConnected()) {
    error_ = connection_.lastError();
    return false;
  }
  SQLHSTMT h = SQL_NULL_HSTMT;
  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, static_cast<SQLHDBC>(connection_.nativeHandle()), &h);
  if (!detail::ok(rc)) {
    error_ = detail::diagnose(SQL_HANDLE_DBC, static_cast<SQLHDBC>(connection_.nativeHandle()), rc);
    return false;
  }
  handle_ = h;
  connection_.attach(this);
  return true;
}

bool Statement::prepare(std::string_view sql) {
  error_.clear();
  if (!ensureHandle()) return false;
  closeCursor();
  sql_ = std::string(sql);
  prepared_ = false;
  if (columnsBound_) SQLFreeStmt(static_cast<SQLHSTMT>(handle_), SQL_UNBIND);
  columns_.clear();
  columnsBound_ = false;
  SQLRETURN rc = SQLPrepare(static_cast<SQLHSTMT>(handle_),
                            reinterpret_cast<SQLCHAR*>(sql_.data()),
                            static_cast<SQLINTEGER>(sql_.size()));
  if (!check(rc, "prepare failed")) return false;
  prepared_ = true;
  return true;
}

bool Statement::execute(const std::vector<Param>& params) {
  error_.clear();
  if (!prepared_ && !sql_.empty()) {
    std::string again = sql_;  // the handle was released with its connection
    if (!prepare(again)) return false;
  }
  if (!prepared_) {
    error_ = {"HY010", 0, "statement not prepared", ErrorKind::Other};
    return false;
  }
  closeCursor();
  SQLHSTMT h = static_cast<SQLHSTMT>(handle_);
  SQLFreeStmt(h, SQL_RESET_PARAMS);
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
        rc = SQLBindParameter(h, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0,
                              &boundLen_[i]);
        break;
      case Param::Kind::Integer:
        boundInt_[i] = p.integer();
        rc = SQLBindParameter(h, n, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0,
                              &boundInt_[i], 0, nullptr);
        break;
      case Param::Kind::Real:
        boundReal_[i] = p.real();
        rc = SQLBindParameter(h, n, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0,
                              &boundReal_[i], 0, nullptr);
        break;
      case Param::Kind::Text:
        boundText_[i] = p.text();
        boundLen_[i] = static_cast<long>(boundText_[i].size());
        rc = SQLBindParameter(h, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                              std::max<SQLULEN>(1, boundText_[i].size()), 0,
                              boundText_[i].data(), boundLen_[i], &boundLen_[i]);
        break;
    }
    if (!check(rc, "binding a parameter failed")) return false;
  }
  connection_.countStatement();
  SQLRETURN rc = SQLExecute(h);
  if (!check(rc, "execute failed")) return false;
  SQLSMALLINT cols = 0;
  SQLNumResultCols(h, &cols);
  cursorOpen_ = cols > 0;
  return true;
}

bool Statement::run(std::string_view sql, const std::vector<Param>& params) {
  return prepare(sql) && execute(params);
}

void Statement::bindColumns() {
  constexpr SQLULEN kLongest = 4096;  // characters; longer columns are read piecewise
  SQLHSTMT h = static_cast<SQLHSTMT>(handle_);
  int n = columnCount();
  columns_.assign(static_cast<size_t>(n), {});
  for (int i = 0; i < n; ++i) {
    SQLCHAR name[8];
    SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    SQLDescribeCol(h, static_cast<SQLUSMALLINT>(i + 1), name, sizeof name, &nameLen, &type, &size, &digits,
                   &nullable);
    if (size == 0 || size > kLongest) continue;
    // Four bytes a character (utf8mb4), room for sign, point and terminator.
    columns_[i].buffer.resize(std::max<size_t>(size * 4 + 1, 64));
    SQLBindCol(h, static_cast<SQLUSMALLINT>(i + 1), SQL_C_CHAR, columns_[i].buffer.data(),
               static_cast<SQLLEN>(columns_[i].buffer.size()), &columns_[i].indicator);
  }
  columnsBound_ = true;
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
    return false;
  }
  return true;
}

int Statement::columnCount() {
  if (!handle_) return 0;
  SQLSMALLINT cols = 0;
  SQLNumResultCols(static_cast<SQLHSTMT>(handle_), &cols);
  return cols;
}

std::string Statement::columnName(int column) {
  SQLCHAR name[256] = {0};
  SQLSMALLINT len = 0, type = 0, digits = 0, nullable = 0;
  SQLULEN size = 0;
  SQLDescribeCol(static_cast<SQLHSTMT>(handle_), static_cast<SQLUSMALLINT>(column), name,
                 sizeof name, &len, &type, &size, &digits, &nullable);
  return reinterpret_cast<const char*>(name);
}

std::optional<std::string> Statement::text(int column) {
  if (column >= 1 && column <= static_cast<int>(columns_.size())) {
    const Column& c = columns_[column - 1];
    if (!c.buffer.empty()) {
      if (c.indicator == SQL_NULL_DATA) return std::nullopt;
      size_t n = std::min<size_t>(static_cast<size_t>(c.indicator), c.buffer.size() - 1);
      return std::string(c.buffer.data(), n);
    }
  }
  std::string out;
  char buf[512];
  SQLLEN ind = 0;
  for (;;) {
    SQLRETURN rc = SQLGetData(static_cast<SQLHSTMT>(handle_), static_cast<SQLUSMALLINT>(column),
                              SQL_C_CHAR, buf, sizeof buf, &ind);
    if (rc == SQL_NO_DATA) break;
    if (!detail::ok(rc)) {
      check(rc, "reading a column failed");
      return std::nullopt;
    }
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
  SQLRETURN rc = SQLGetData(static_cast<SQLHSTMT>(handle_), static_cast<SQLUSMALLINT>(column),
                            SQL_C_SBIGINT, &v, sizeof v, &ind);
  if (!detail::ok(rc)) {
    check(rc, "reading a column failed");
    return std::nullopt;
  }
  if (ind == SQL_NULL_DATA) return std::nullopt;
  return static_cast<long long>(v);
}

long long Statement::rowsAffected() {
  SQLLEN n = 0;
  if (handle_) SQLRowCount(static_cast<SQLHSTMT>(handle_), &n);
  return n;
}

void Statement::closeCursor() {
  if (handle_ && cursorOpen_) SQLFreeStmt(static_cast<SQLHSTMT>(handle_), SQL_CLOSE);
  cursorOpen_ = false;
}

}  // namespace vok::db
