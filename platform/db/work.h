#pragma once
// A unit of work: the business code's one way to change the database together.
//
// It is one transaction on the thread's connection (a savepoint of the caller's when the
// caller has one open). Its steps stop at the first failure, which it keeps with the
// statement that failed; `finish()` commits only when every step went through and
// otherwise undoes the work, and says in one `Outcome` whether it was done or what the
// operator is told. A connection lost part-way is ended here too: the thread is free
// again for its next work, whatever state the lost transaction left behind.
//
// `runWork` runs a body as one work and runs it again, whole, when the server picked it
// as the victim of a deadlock (the server undid all of it, so running it again is safe).
// A lock wait that timed out is not run again: the server undid only the statement that
// waited, and a person would wait as long again for a record another user holds.
// The body starts each try afresh: it reads again what it works on and keeps nothing of
// a try undone. What it tells the operator is shown once the work has ended (a message
// would wait for a person while the work's locks are held; ui::message holds it, and
// forgets it for a try that is run again, so the last try's words are told once).
//
// What the server cannot take back (a mail, a file, a device message, a printed page) is
// handed to `afterCommit`: it is done once the work is committed, and never for a try
// that was undone.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/transaction.h"

namespace vok::db {

class Statement;

// What a unit of work tells its caller: done, or the caption and message the operator
// sees. A database failure also keeps its error and the statement that failed (for a
// log, never for the operator's message); a refusal by a business rule keeps neither.
struct Outcome {
  bool done = false;
  std::string caption;
  std::string message;
  DbError error;
  std::string statement;
  std::vector<Param> params;  // the values the failed statement was sent with, for a log

  static Outcome ok() { return {true, {}, {}, {}, {}, {}}; }
  static Outcome refused(std::string caption, std::string message) {
    return {false, std::move(caption), std::move(message), {}, {}, {}};
  }
  // A database failure, told in plain words (no SQLSTATE, no driver codes).
  static Outcome failed(DbError error, std::string statement);

  // The COMMIT got no answer (its connection was lost) and it could not be found out
  // whether the server committed the work: the operator must look before doing it again.
  bool mayHaveLanded = false;

  explicit operator bool() const { return done; }
  bool deadlocked() const { return error.kind == ErrorKind::Deadlock; }
  // The server undid the whole work (a deadlock's victim): it may be run again.
  bool undone() const { return undoesTransaction(error); }
  bool connectionLost() const { return error.kind == ErrorKind::Connection; }
};

// The operator's words for a database failure: what kind of failure it was, never the
// server's or the driver's own text (that is for a log).
std::string plainReason(const DbError& error);

// What a work whose COMMIT got no answer turned out to be, found on the connection made
// again afterwards.
enum class Landing { Landed, NotLanded, Unknown };

class Work {
 public:
  explicit Work(Connection& connection = Connection::forThread());
  ~Work();
  Work(const Work&) = delete;
  Work& operator=(const Work&) = delete;

  // True while it began, no step has failed or been refused, and the server has not
  // undone its transaction as a deadlock's victim.
  [[nodiscard]] bool ok() const {
    return tx_.ok() && failure_.caption.empty() && !connection_.undoneBy().failed();
  }
  bool joined() const { return tx_.joined(); }
  Connection& connection() { return connection_; }

  // A step the caller ran itself (a helper, an access object): false stops the work and
  // keeps the connection's last failure, with its statement, as the work's.
  bool step(bool done);
  // The same, for a step whose failure the operator is told in the caller's words; its
  // error and statement are kept as well (so a deadlock victim still runs again).
  bool step(bool done, std::string caption, std::string message);
  // Runs the caller's prepared statement `st` (kept prepared for its next use), unless
  // the work has stopped already; a failure stops the work as `run` does.
  bool execute(Statement& st, const std::vector<Param>& params = {}, long long* affected = nullptr);
  // Runs a statement whose rows the caller then fetches from `st`, unless the work has
  // stopped already; a failure stops the work as `run` does.
  bool read(Statement& st, std::string_view sql, const std::vector<Param>& params = {});
  // Runs one statement that returns no rows, unless the work has stopped already.
  bool run(std::string_view sql, const std::vector<Param>& params = {}, long long* affected = nullptr);
  // A business rule said no: the work stops, and this is what the operator is told.
  bool refuse(std::string caption, std::string message);

  // A connection lost at the COMMIT leaves open whether the server committed first.
  // `probe`, run after that on the thread's connection made again, looks for what the
  // work wrote (a row only this work writes, read with a lock so that a commit still
  // under way is waited for): Landed makes finish() answer done; NotLanded, that
  // nothing was saved. Without a probe, or when it cannot tell, the outcome says that
  // it is not known (Outcome::mayHaveLanded). Not used for a work joined to its caller's.
  void whenCommitLost(std::function<Landing()> probe) { commitLostProbe_ = std::move(probe); }

  // Done once the work is committed (with the caller's transaction, when joined), in the
  // order given; dropped when it is undone. For what the server cannot take back.
  void afterCommit(std::function<void()> action);

  // Commits when every step went through (the savepoint is released when joined);
  // otherwise, or when the commit is refused, everything of it is undone. Call once.
  // A work whose transaction the server undid as a deadlock's victim fails as that
  // deadlock, whatever its steps answered (a caller that passed over the failed
  // statement ran its later ones outside the work): none of it is committed.
  Outcome finish();

  // The failure kept so far (empty caption while none).
  const Outcome& failure() const { return failure_; }

 private:
  void keep(Outcome o);

  Connection& connection_;
  Transaction tx_;
  Outcome failure_;
  bool finished_ = false;
  std::function<Landing()> commitLostProbe_;
  std::vector<std::function<void()>> afterCommit_;
  bool runsAgainWhenUndone_ = false;  // set by runWork while tries are left

  Outcome afterLostCommit(const DbError& error);
  friend Outcome runWork(const std::function<void(Work&)>& body, int tries);
};

// For tests of lost commits: called just before a work's own COMMIT is sent (`sent`
// false) and after the server answered it (`sent` true). Answering true after the commit
// drops the connection there, as if the answer had been lost on its way: nothing handed to
// afterCommit is done by the commit, only once if the probe then finds the work landed.
// Null: none.
using CommitWatch = std::function<bool(Connection& connection, bool sent)>;
void setCommitWatchForTests(CommitWatch watch);

// Runs `body` as one unit of work and finishes it; a work the server undid as a deadlock
// victim runs again, up to `tries` times in all (a lock wait that timed out does not). A
// work joined to its caller's transaction never runs again: the deadlock undid the
// caller's work too.
Outcome runWork(const std::function<void(Work&)>& body, int tries = 3);

}  // namespace vok::db
