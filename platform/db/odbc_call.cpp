#include "platform/db/odbc_call.h"

#include <mutex>
#include <string>

namespace vok::db::detail {

SQLHENV environment() {
  static SQLHENV env = [] {
    SQLHENV h = SQL_NULL_HENV;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h);
    SQLSetEnvAttr(h, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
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
    e.message = rc == SQL_INVALID_HANDLE ? "invalid handle" : "driver call failed";
  }
  e.kind = classify(e.sqlState, e.nativeCode);
  return e;
}

}  // namespace vok::db::detail
