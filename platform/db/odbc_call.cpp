#include "platform/db/odbc_call.h"

#include <atomic>
#include <string>

#include "platform/db/fault_injection.h"

namespace vok::db {

namespace {
std::atomic<FailureObserver> observer{nullptr};
thread_local std::string injectedWhat;
thread_local DbError injectedError;
}  // namespace

FailureObserver setFailureObserver(FailureObserver o) { return observer.exchange(o); }

void failNextCall(std::string what, DbError error) {
  injectedWhat = std::move(what);
  injectedError = std::move(error);
}

namespace detail {

SQLHENV environment() {
  static SQLHENV env = [] {
    SQLHENV h = SQL_NULL_HENV;
    DbError ignored;
    // Without an environment every later call fails through the gate with "invalid handle".
    if (gate(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h), SQL_HANDLE_ENV, SQL_NULL_HANDLE,
             "allocating the ODBC environment failed", ignored))
      gate(SQLSetEnvAttr(h, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
           SQL_HANDLE_ENV, h, "choosing ODBC 3 failed", ignored);
    return h;
  }();
  return env;
}

DbError diagnose(SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN rc) {
  DbError e;
  SQLCHAR state[6] = {0};
  SQLINTEGER native = 0;
  SQLCHAR text[1024] = {0};
  SQLSMALLINT len = 0;
  if (handle != SQL_NULL_HANDLE &&
      ok(SQLGetDiagRec(handleType, handle, 1, state, &native, text, sizeof text, &len))) {
    e.sqlState = reinterpret_cast<const char*>(state);
    e.nativeCode = native;
    e.message = reinterpret_cast<const char*>(text);
  } else {
    e.sqlState = "HY000";
    e.message = rc == SQL_INVALID_HANDLE ? "invalid handle" : "";
  }
  e.kind = classify(e.sqlState, e.nativeCode);
  return e;
}

bool gate(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* what, DbError& error) {
  if (!injectedWhat.empty() && injectedWhat == what) {
    injectedWhat.clear();
    error = injectedError;
  } else {
    if (ok(rc) || rc == SQL_NO_DATA) return true;
    error = diagnose(handleType, handle, rc);
  }
  if (error.message.empty()) error.message = what;
  if (FailureObserver o = observer.load()) o(error, what);
  return false;
}

}  // namespace detail
}  // namespace vok::db
