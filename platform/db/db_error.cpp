#include "platform/db/db_error.h"

namespace vok::db {

std::string DbError::describe() const {
  if (!failed()) return {};
  return "SQLSTATE " + sqlState + " (" + std::to_string(nativeCode) + "): " + message;
}

ErrorKind classify(const std::string& sqlState, int nativeCode) {
  // MariaDB's own numbers are the most precise; SQLSTATE classes are the fall-back.
  switch (nativeCode) {
    case 1062: case 1586: case 1557: return ErrorKind::DuplicateKey;
    case 1451: case 1452: case 1216: case 1217: return ErrorKind::ForeignKey;
    case 1213: case 1205: return ErrorKind::Deadlock;
    case 2002: case 2003: case 2006: case 2013: case 1045: case 1049: return ErrorKind::Connection;
    case 1264: case 1265: case 1406: case 1366: case 1292: case 1048: return ErrorKind::DataError;
    default: break;
  }
  if (sqlState.rfind("23", 0) == 0) return ErrorKind::DuplicateKey;
  if (sqlState.rfind("40", 0) == 0) return ErrorKind::Deadlock;
  if (sqlState.rfind("08", 0) == 0) return ErrorKind::Connection;
  if (sqlState.rfind("22", 0) == 0) return ErrorKind::DataError;
  return ErrorKind::Other;
}

}  // namespace vok::db
