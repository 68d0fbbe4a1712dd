/*
 * Groups database statements into one transaction and turns whatever stops them into a single
 * Outcome. A step that fails hands its error to keep(), which holds on to the first one; from then
 * on ok() is false and read, execute and run return without reaching the server. finish() commits
 * or rolls back, and a COMMIT lost with its connection is settled by the caller's probe. runWork
 * builds a new Work for each try. Actions for after the commit wait in the work until finish()
 * hands them to the connection or, when a lost COMMIT turns out to have landed, calls them itself.
 */
#include "platform/db/work.h"

#include "platform/db/statement.h"

namespace vok::db {

namespace {
constexpr const char* kFailedCaption = "Error";

CommitWatch& commitWatch() {
  static CommitWatch watch;
  return watch;
}
}  // namespace

void setCommitWatchForTests(CommitWatch watch) { commitWatch() = std::move(watch); }

Outcome Outcome::failed(DbError error, std::string statement) {
  Outcome o;
  o.caption = kFailedCaption;
  // Comes before the move below, because plainReason still reads the error's kind and text.
  o.message = plainReason(error);
  o.error = std::move(error);
  o.statement = std::move(statement);
  return o;
}

std::string plainReason(const DbError& e) {
  switch (e.kind) {
    case ErrorKind::None:
      return "The database did not complete the work.";
    case ErrorKind::Connection:
      return "The connection to the database server was lost; nothing of this work was saved.";
    case ErrorKind::Deadlock:
      // Lock waits that timed out arrive under the Deadlock kind too, so they are told apart here.
      if (lockWaitTimedOut(e))
        return "Another user holds this record; nothing of this work was saved. Please try again.";
      return "Other users were changing the same records at the same time; nothing of this work was saved. "
             "Please try again.";
    case ErrorKind::LockTaken:
      return "The connection to the database server was lost, and what this work held is held by another "
             "user now; nothing of this work was saved.";
    case ErrorKind::DuplicateKey:
      return "A record with the same key is already stored.";
    case ErrorKind::ForeignKey:
      return "A related record stops this change.";
    case ErrorKind::DataError: {
      // The field is named ("... for column 'NOTE' at row 1"); the rest of the text is the server's.
      const auto at = e.message.find("column '");
      // A missing marker passes npos on, so the test below fails. The marker is 8 characters long:
      // in "column 'NOTE' at row 1" it is found at 0, the name starts at 8, the closing quote is
      // at 12, and the 4 characters between them are NOTE.
      const auto end = at == std::string::npos ? at : e.message.find('\'', at + 8);
      if (end != std::string::npos)
        return "A value does not fit the field " + e.message.substr(at + 8, end - at - 8) +
               "; nothing of this work was saved.";
      return "A value does not fit its field; nothing of this work was saved.";
    }
    case ErrorKind::Other:
      break;
  }
  // The server's own text is for the log (Outcome::error), never for a person.
  return "The database refused the operation; nothing of this work was saved.";
}

Work::Work(Connection& connection) : connection_(connection), tx_(connection) {
  // A transaction that did not begin counts as the first failure, so no step runs and finish() can
  // say why.
  if (!tx_.ok()) failure_ = Outcome::failed(tx_.error(), "START TRANSACTION");
}

Work::~Work() {
  // Reached without finish() after an early return or an exception; the actions for after the
  // commit are then destroyed uncalled.
  if (!finished_) tx_.rollback();
}

void Work::keep(Outcome o) {
  // A filled caption is the mark of a failed work. The first failure stays, since later ones may
  // be mere consequences of it.
  if (failure_.caption.empty()) failure_ = std::move(o);
}

bool Work::step(bool done) {
  if (done) return true;
  // Takes whatever failure the connection holds now, so call step() directly after the work it
  // judges.
  keep(Outcome::failed(connection_.lastError(), connection_.lastFailedStatement()));
  return false;
}

bool Work::step(bool done, std::string caption, std::string message) {
  if (done) return true;
  Outcome o = Outcome::failed(connection_.lastError(), connection_.lastFailedStatement());
  o.caption = std::move(caption);
  o.message = std::move(message);
  keep(std::move(o));
  return false;
}

bool Work::read(Statement& st, std::string_view sql, const std::vector<Param>& params) {
  if (!ok()) return false;
  if (st.run(sql, params)) return true;
  Outcome o = Outcome::failed(st.error(), std::string(sql));
  o.params = params;
  keep(std::move(o));
  return false;
}

bool Work::execute(Statement& st, const std::vector<Param>& params, long long* affected) {
  if (!ok()) return false;
  if (!st.execute(params)) {
    Outcome o = Outcome::failed(st.error(), st.sql());
    o.params = params;
    keep(std::move(o));
    return false;
  }
  if (affected) *affected = st.rowsAffected();
  return true;
}

bool Work::run(std::string_view sql, const std::vector<Param>& params, long long* affected) {
  if (!ok()) return false;
  Statement st(connection_);
  if (!st.run(sql, params)) {
    Outcome o = Outcome::failed(st.error(), std::string(sql));
    o.params = params;
    keep(std::move(o));
    return false;
  }
  if (affected) *affected = st.rowsAffected();
  return true;
}

bool Work::refuse(std::string caption, std::string message) {
  keep(Outcome::refused(std::move(caption), std::move(message)));
  return false;
}

void Work::afterCommit(std::function<void()> action) {
  if (action) afterCommit_.push_back(std::move(action));
}

Outcome Work::finish() {
  // A second call neither commits nor rolls back; it answers from the failure kept, and none means
  // done.
  if (finished_) return failure_.caption.empty() ? Outcome::ok() : failure_;
  finished_ = true;
  // Replaces even a refusal kept earlier, so that runWork sees an undone work and tries again. A
  // deadlock already kept stays, with its own statement and values.
  if (const DbError& undone = connection_.undoneBy(); undone.failed() && !failure_.deadlocked())
    failure_ = Outcome::failed(undone, connection_.lastFailedStatement());
  if (ok()) {
    CommitWatch watch;
    // A joined work sends no COMMIT of its own, only a savepoint release, so its watch stays
    // empty.
    if (!joined()) watch = commitWatch();
    if (watch) (void)watch(connection_, false);
    // Done by the connection once its transaction commits, and dropped with it.
    if (!joined())
      for (const auto& action : afterCommit_) connection_.afterCommit(action);
    // The answer is watched inside the commit: a commit whose answer the watch loses
    // must not have done what follows it (the probe below decides that, once).
    if (watch) connection_.watchNextCommitAnswer([this, &watch] { return watch(connection_, true); });
    const bool committed = tx_.commit();
    // The callback refers to the local `watch`, so it is taken off before that goes out of scope.
    connection_.watchNextCommitAnswer(nullptr);
    const DbError error = tx_.error();
    if (committed) {
      // Part of the caller's transaction now: done when it commits.
      if (joined())
        for (auto& action : afterCommit_) connection_.afterCommit(std::move(action));
      return Outcome::ok();
    }
    // Only a COMMIT of its own can leave the result in doubt. When joined, the caller's
    // transaction was still uncommitted, so a lost connection is an ordinary failure.
    if (error.kind == ErrorKind::Connection && !joined()) return afterLostCommit(error);
    keep(Outcome::failed(error, joined() ? "RELEASE SAVEPOINT" : "COMMIT"));
    return failure_;
  }
  // Ending the transaction also ends one the lost connection left behind: the
  // connection then begins afresh for the thread's next work. A try that runs again
  // takes what was held for it along (see runWork).
  connection_.setEndingTryRunsAgain(runsAgainWhenUndone_ && !joined() && failure_.undone());
  tx_.rollback();
  // The flag is meant for that one rollback and must not carry over to the thread's next work.
  connection_.setEndingTryRunsAgain(false);
  return failure_;
}

Outcome Work::afterLostCommit(const DbError& error) {
  Outcome o = Outcome::failed(error, "COMMIT");
  const Landing landing = commitLostProbe_ ? commitLostProbe_() : Landing::Unknown;
  if (landing == Landing::Landed) {
    // The connection dropped its copies with the lost transaction. finish() had registered copies
    // and left this list whole, so the actions can still run here, once.
    for (const auto& action : afterCommit_) action();
    return Outcome::ok();
  }
  if (landing == Landing::NotLanded) {
    o.message =
        "The connection to the database server was lost before the work was committed; nothing of this "
        "work was saved.";
  } else {
    o.message =
        "The connection to the database server was lost as the work was being committed; whether the "
        "server saved it could not be found out.";
    o.mayHaveLanded = true;
  }
  keep(std::move(o));
  return failure_;
}

Outcome runWork(const std::function<void(Work&)>& body, int tries) {
  Outcome last;
  for (int attempt = 0; attempt < tries; ++attempt) {
    Work work;
    // With 3 tries this is true for attempts 0 and 1 and false for attempt 2, after which nothing
    // runs again.
    work.runsAgainWhenUndone_ = attempt + 1 < tries;
    if (work.ok()) body(work);
    last = work.finish();
    if (last.done || !last.undone() || work.joined()) return last;
  }
  // Reached when the last try was undone as well. With `tries` at 0 or below the body never runs,
  // and the answer is an empty Outcome that is not done.
  return last;
}

}  // namespace vok::db
