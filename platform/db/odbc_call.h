#pragma once
// Internal to the database layer: the ODBC headers and the one gate every driver call's
// return code passes through. Never include this from business code.
#include <sql.h>
#include <sqlext.h>

#include "platform/db/db_error.h"

namespace vok::db::detail {

SQLHENV environment();
DbError diagnose(SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN rc);
inline bool ok(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// The gate: success, success with information and "no data" pass and leave `error`
// alone; anything else is read from the handle's diagnostics, classified, stored in
// `error` (with `what` as its text when the driver gave none) and reported to the
// failure observer. Returns whether the call passed.
bool gate(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* what, DbError& error);

}  // namespace vok::db::detail
