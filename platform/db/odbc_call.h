#pragma once
// Internal to the database layer: the ODBC headers and the one place that turns a
// failed driver call into a DbError. Never include this from business code.
#include <sql.h>
#include <sqlext.h>

#include "platform/db/db_error.h"

namespace vok::db::detail {

SQLHENV environment();
DbError diagnose(SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN rc);
inline bool ok(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

}  // namespace vok::db::detail
