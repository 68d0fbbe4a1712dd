#include "services/settings/counters.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "dictionary/library/glo.h"
#include "dictionary/reads/inv.h"
#include "dictionary/tables/counters.h"
#include "dictionary/tables/unused_num_pool.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "platform/table/row_query.h"
#include "services/settings/user_message.h"

namespace {

// What numbering has to say goes to the operator, or, while a run that tells its
// operator itself asks for a number (GetNextNumberTelling), to that run.
thread_local std::vector<std::string>* heldMessages = nullptr;

void tellNumbering(std::string_view text, std::string_view caption = "", vok::Icon icon = vok::Icon::None) {
  if (heldMessages)
    heldMessages->emplace_back(text);
  else
    vok::services::showMessage(text, caption, icon);
}

// How one attempt at numbering ended.
enum class Outcome { Done, Failed, Retry, Refused };

struct Attempt {
  Outcome outcome = Outcome::Done;
  std::uint32_t number = 0;
};

bool isRetryable(const vok::db::DbError& e) {
  return e.kind == vok::db::ErrorKind::Deadlock || e.kind == vok::db::ErrorKind::DuplicateKey;
}

bool isRetryable(const vok::table::FileAccess& a) { return isRetryable(a.dbError()); }

// The lowest pooled number of the counter, its pool row locked and deleted; 0 when the
// pool has none. False when a statement failed.
bool takeFromPool(const std::string& name, std::uint32_t& number, bool& retry) {
  auto& pool = ACCESS_UNUSED_NUM_POOL;
  if (pool.sendSql("SELECT COUNTER_NAME, UNUSED_NUMBER FROM unused_num_pool WHERE COUNTER_NAME = ? "
                   "AND UNUSED_NUMBER >= 1 ORDER BY UNUSED_NUMBER LIMIT 1 FOR UPDATE",
                   {name}) != vok::Level::Benign) {
    retry = isRetryable(pool);
    return false;
  }
  if (pool.nextRow() != vok::Level::Benign) {
    if (pool.errorCode() == vok::table::errcode::NoMoreRows) return true;
    retry = isRetryable(pool);
    return false;
  }
  const std::uint32_t pooled = UNUSED_NUM_POOL.UNUSED_NUMBER;
  // Taken only when this call's delete removed the row: a row another caller took
  // first is not handed out a second time.
  vok::db::Statement del;
  if (!del.run("DELETE FROM unused_num_pool WHERE COUNTER_NAME = ? AND UNUSED_NUMBER = ?",
               {name, static_cast<long long>(pooled)})) {
    retry = isRetryable(del.error());
    return false;
  }
  if (del.rowsAffected() != 1) {
    retry = true;
    return false;
  }
  number = pooled;
  return true;
}

// The counter of the job numbers: jobs are numbered from it everywhere.
constexpr std::string_view kJobCounter = "INV";

// Whether a missing counter may start at 1. The job counter may only in a company with
// no jobs yet: once jobs exist, 1 would be a number already given, so a lost counter row
// is refused (and said) rather than quietly numbering from the start again.
bool mayStartAtOne(const std::string& name, bool& refused) {
  if (name != kJobCounter) return true;
  const vok::table::RowRead anyJob = vok::table::Rows<vok::dict::INV_Record>().exists();
  if (anyJob.failed) return false;
  if (!anyJob.found) return true;
  refused = true;
  tellNumbering("The job number counter " + name +
                    " is missing, so job numbers would start again at 1 beside the jobs already booked. No "
                    "job number was given. Restore the counter's last number used in System Counters.",
                "Error", vok::Icon::Error);
  return false;
}

// Advances the counter (or creates it at 1) with its row locked. False when a statement
// failed, or the counter is missing and may not start again (`refused`).
bool advanceCounter(const std::string& name, std::uint32_t& number, bool& retry, bool& refused,
                    bool create = true, std::uint32_t step = 1) {
  auto& counters = ACCESS_COUNTERS;
  if (counters.sendSql("SELECT COUNTER_NAME, LAST_NUM_USED, DESCRIPTION FROM counters "
                       "WHERE COUNTER_NAME = ? FOR UPDATE",
                       {name}) != vok::Level::Benign) {
    retry = isRetryable(counters);
    if (!retry)
      tellNumbering("SQL error: cannot execute SQL select on " + name +
                    " counter: " + vok::db::plainReason(counters.dbError()));
    return false;
  }
  if (counters.nextRow() != vok::Level::Benign) {
    if (counters.errorCode() != vok::table::errcode::NoMoreRows) {
      retry = isRetryable(counters);
      return false;
    }
    if (!create) {
      tellNumbering("SQL error, counter " + name + " not returned from the database");
      return false;
    }
    if (!mayStartAtOne(name, refused)) return false;
    // A new counter. Two programs creating it at once: the loser's insert is refused by
    // the key (or chosen as the deadlock victim) and it tries again on the existing row.
    COUNTERS = {};
    COUNTERS.COUNTER_NAME = name;
    COUNTERS.LAST_NUM_USED = 1;
    if (counters.tryAdd() != vok::Level::Benign) {
      retry = isRetryable(counters);
      return false;
    }
    number = 1;
    return true;
  }
  const std::uint32_t next = COUNTERS.LAST_NUM_USED + step;
  if (next < COUNTERS.LAST_NUM_USED + 1u ||
      COUNTERS.LAST_NUM_USED + 1u == 0) {  // beyond the largest it holds
    tellNumbering("SQL error, failed to update update counter " + name + ": counter is full");
    return false;
  }
  // The update names the value read, so it moves the counter only from where this
  // call saw it: a counter moved by someone else in between is never numbered twice.
  auto& up = vok::db::threadStatement(
      "UPDATE counters SET LAST_NUM_USED = ? WHERE COUNTER_NAME = ? AND LAST_NUM_USED = ?");
  if (!up.execute({static_cast<long long>(next), name, static_cast<long long>(COUNTERS.LAST_NUM_USED)})) {
    retry = isRetryable(up.error());
    if (!retry)
      tellNumbering("SQL error, failed to update update counter " + name + ": " +
                    vok::db::plainReason(up.error()));
    return false;
  }
  if (up.rowsAffected() != 1) {
    retry = true;
    return false;
  }
  number = COUNTERS.LAST_NUM_USED + 1;  // the first of the numbers taken
  return true;
}

// One transaction: pool first, then the counter. Inside a transaction of the caller's
// the work runs under a savepoint, so that a failure undoes only its own changes.
Attempt attempt(const std::string& name, bool pooled = true, std::uint32_t step = 1) {
  vok::db::Work work;  // a savepoint inside the caller's transaction
  if (!work.ok()) return {Outcome::Failed, 0};
  const bool nested = work.joined();

  std::uint32_t number = 0;
  bool ok = true;
  bool retry = false;
  bool refused = false;
  if (pooled && GLO.USE_NUM_POOL != "N") ok = takeFromPool(name, number, retry);
  if (ok && number == 0) ok = advanceCounter(name, number, retry, refused, pooled, step);

  if (!ok) {
    (void)work.step(false);  // undone by finish()
    (void)work.finish();
    // A deadlock inside the caller's transaction has undone the caller's work too: it
    // cannot simply be tried again here.
    if (refused) return {Outcome::Refused, 0};
    return {retry && !nested ? Outcome::Retry : Outcome::Failed, 0};
  }
  if (!work.finish()) return {Outcome::Failed, 0};
  return {Outcome::Done, number};
}

// Keeps both tables open for one call.
struct TablesOpen {
  bool ok;
  bool pool;
  bool counters;
  TablesOpen()
      : pool(ACCESS_UNUSED_NUM_POOL.open() == vok::Level::Benign),
        counters(ACCESS_COUNTERS.open() == vok::Level::Benign) {
    ok = pool && counters;
  }
  ~TablesOpen() {
    if (pool) ACCESS_UNUSED_NUM_POOL.close();
    if (counters) ACCESS_COUNTERS.close();
  }
};

}  // namespace

std::uint32_t GetNextNumberTelling(std::string_view counterName, std::string& why) {
  std::vector<std::string> told;
  struct Hold {
    explicit Hold(std::vector<std::string>* to) { heldMessages = to; }
    ~Hold() { heldMessages = nullptr; }
  };
  std::uint32_t number = 0;
  {
    Hold hold(&told);
    number = GET_NEXT_NUMBER(counterName);
  }
  why.clear();
  // What went wrong, where numbering said it (a failed statement with the server's
  // words, a missing counter).
  if (number == 0 && !told.empty()) why = told.front();
  return number;
}

std::uint32_t GET_NEXT_NUMBER(std::string_view counterName) {
  const std::string name = vok::clip(counterName);
  Attempt result{Outcome::Failed, 0};
  {
    TablesOpen tables;
    if (tables.ok) {
      // Lock conflicts between programs asking at the same moment are settled by the
      // server choosing one to give way; that one starts again a little later.
      for (int tries = 0; tries < 20; ++tries) {
        result = attempt(name);
        if (result.outcome != Outcome::Retry) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2 * (tries + 1)));
      }
    }
  }
  if (result.outcome != Outcome::Done && result.outcome != Outcome::Refused) {
    // A run that tells its operator itself says what to do instead.
    if (!heldMessages)
      tellNumbering("SQL error in attempting to retrieve next job number. Please cancel and try again.",
                    "Error", vok::Icon::Error);
    result.number = 0;
  }
  if (result.number == 0 && !heldMessages)
    tellNumbering("Failed to obtain next record number. Please try again.", "Warning",
                  vok::Icon::Exclamation);
  return result.number;
}

void SET_UNUSED_NUMBER(std::string_view counterName, std::uint32_t number) {
  const std::string name = vok::clip(counterName);
  bool stored = false;
  if (ACCESS_UNUSED_NUM_POOL.open() == vok::Level::Benign) {
    // The insert can meet the range locks of callers that are taking numbers at the
    // same moment; when the server picks it to give way it is simply sent again.
    for (int tries = 0; tries < 20 && !stored; ++tries) {
      stored = ACCESS_UNUSED_NUM_POOL.sendSql(
                   "INSERT INTO unused_num_pool (COUNTER_NAME, UNUSED_NUMBER) VALUES (?, ?)",
                   {name, static_cast<long long>(number)}) == vok::Level::Benign;
      if (stored || ACCESS_UNUSED_NUM_POOL.dbError().kind != vok::db::ErrorKind::Deadlock) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2 * (tries + 1)));
    }
    ACCESS_UNUSED_NUM_POOL.close();
  }
  if (!stored) tellNumbering("Failed to store job number for reuse.", "Warning", vok::Icon::Exclamation);
}

std::uint32_t GetNextCounterNumber(std::string_view counterName) {
  return GetNextCounterNumbers(counterName, 1);
}

std::uint32_t GetNextCounterNumbers(std::string_view counterName, std::uint32_t count) {
  const std::string name = vok::clip(counterName);
  Attempt result{Outcome::Failed, 0};
  if (count > 0 && ACCESS_COUNTERS.open() == vok::Level::Benign) {
    for (int tries = 0; tries < 20; ++tries) {
      result = attempt(name, false, count);
      if (result.outcome != Outcome::Retry) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2 * (tries + 1)));
    }
    ACCESS_COUNTERS.close();
  }
  if (result.outcome != Outcome::Done) result.number = 0;
  if (result.number == 0)
    tellNumbering("Failed to obtain next record number. Please try again.", "Warning",
                  vok::Icon::Exclamation);
  return result.number;
}

bool AdvanceCounterForNextStatement(std::string_view counterName) {
  auto& connection = vok::db::Connection::forThread();
  if (!connection.inTransaction()) return false;  // the number would not be tied to the caller's row
  // Prepared once per thread: this statement is the whole of the numbering. A counter at
  // the largest number it holds is not moved (it is full).
  auto& up = vok::db::threadStatement(
      "UPDATE counters SET LAST_NUM_USED = LAST_INSERT_ID(LAST_NUM_USED + 1) "
      "WHERE COUNTER_NAME = ? AND LAST_NUM_USED < 4294967295");
  if (!up.execute({vok::clip(counterName)})) {
    connection.setError(up.error());
    return false;
  }
  // No row changed: LAST_INSERT_ID() still holds an earlier number, which must not be used.
  return up.rowsAffected() == 1;
}
