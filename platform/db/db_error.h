#pragma once
// What a failed database call reports: SQLSTATE, the server's native code and the
// driver's text, plus a coarse kind so that callers can say "Duplicate Key Error" for
// the right reason.
#include <string>

namespace vok::db {

enum class ErrorKind {
  None,
  DuplicateKey,  // unique or primary key violated
  ForeignKey,    // a database-side reference refused the change
  Deadlock,      // deadlock or lock wait time-out: the transaction may be retried
  Connection,    // no connection, or it was lost
  DataError,     // a value does not fit its column
  LockTaken,     // a named lock held before the connection was lost is another's now
  Other,
};

struct DbError {
  std::string sqlState;  // five characters, empty when no error
  int nativeCode = 0;    // the server's own error number
  std::string message;   // the driver's text
  ErrorKind kind = ErrorKind::None;

  bool failed() const { return kind != ErrorKind::None; }
  void clear() { *this = DbError{}; }
  std::string describe() const;  // "SQLSTATE 23000 (1062): Duplicate entry ..."
};

ErrorKind classify(const std::string& sqlState, int nativeCode);

// True for a deadlock, for which InnoDB undoes the victim's whole transaction (a lock
// wait time-out undoes only the statement that waited).
inline bool undoesTransaction(const DbError& e) {
  return e.kind == ErrorKind::Deadlock && (e.nativeCode == 1213 || e.sqlState == "40001");
}

// True for a lock wait that timed out (InnoDB undid only the statement that waited).
inline bool lockWaitTimedOut(const DbError& e) {
  return e.kind == ErrorKind::Deadlock && e.nativeCode == 1205;
}

// True when the connection itself is gone (server stopped or restarted, socket reset,
// not connected), so that the thread must connect again; false for a refused login or
// an unknown database, which connecting again does not cure.
bool connectionLost(const DbError& e);

// Every failed driver call is reported here (for a log); `what` names the call.
using FailureObserver = void (*)(const DbError& error, const char* what);
FailureObserver setFailureObserver(FailureObserver observer);  // returns the previous one

}  // namespace vok::db
