#include "platform/db/db_error.h"

namespace vok::db {

std::string DbError::describe() const {
  if (!failed()) return {};
  return "SQLSTATE " + sqlState + " (" + std::to_string(nativeCode) + "): " + message;
}

namespace {
// The server's and the client library's numbers for a connection that is gone: can't
// connect (2002, 2003), gone away (2006), lost during a query (2013), lost at the first
// packet (2055), killed (1927), shutting down (1053), idle time-out (4031).
bool lostNative(int n) {
  switch (n) {
    case 2002:
    case 2003:
    case 2006:
    case 2013:
    case 2055:
    case 1927:
    case 1053:
    case 4031:
      return true;
    default:
      return false;
  }
}
}  // namespace

ErrorKind classify(const std::string& sqlState, int nativeCode) {
  // MariaDB's own numbers are the most precise; SQLSTATE classes are the fall-back.
  if (lostNative(nativeCode)) return ErrorKind::Connection;
  switch (nativeCode) {
    case 1062:
    case 1586:
    case 1557:
      return ErrorKind::DuplicateKey;
    case 1451:
    case 1452:
    case 1216:
    case 1217:
      return ErrorKind::ForeignKey;
    case 1213:
    case 1205:
      return ErrorKind::Deadlock;
    case 1045:
    case 1049:
      return ErrorKind::Connection;
    case 1264:
    case 1265:
    case 1406:
    case 1366:
    case 1292:
    case 1048:
      return ErrorKind::DataError;
    default:
      break;
  }
  if (sqlState.rfind("23", 0) == 0) return ErrorKind::DuplicateKey;
  if (sqlState.rfind("40", 0) == 0) return ErrorKind::Deadlock;
  if (sqlState.rfind("08", 0) == 0) return ErrorKind::Connection;
  if (sqlState.rfind("22", 0) == 0) return ErrorKind::DataError;
  return ErrorKind::Other;
}

bool connectionLost(const DbError& e) {
  if (e.kind != ErrorKind::Connection) return false;
  return e.nativeCode != 1045 && e.nativeCode != 1049;
}

}  // namespace vok::db
