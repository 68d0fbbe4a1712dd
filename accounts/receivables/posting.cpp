#include "accounts/receivables/posting.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "dictionary/library/glo.h"
#include "platform/base/money_text.h"
#include "platform/base/text_util.h"
#include "platform/db/connection.h"
#include "platform/db/database_lock.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "platform/table/field_value.h"
#include "platform/table/row_changes.h"
#include "platform/table/sql_text.h"
#include "services/settings/company_row.h"
#include "services/settings/period_dates.h"

namespace vok::pcj {

namespace {

constexpr const char* kRolledBack = "SQL error: Transaction rolled back. No updates performed.";
// Amounts reach SQL as exact decimals, never through a floating-point conversion.
constexpr const char* kAmount = "CAST(? AS DECIMAL(15,2))";
// What the lines of one entry add up to.
constexpr const char* kOnLines = "SELECT COALESCE(SUM(AMOUNT), 0) AS ON_LINES FROM pcjitems WHERE REC_NO = ?";
// A stored entry's amount (no row: the entry is stored nowhere).
constexpr const char* kEntryAmount = "SELECT AMOUNT FROM pcjfile WHERE REC_NO = ?";
// Lets go of every claim of one entry.
const std::string kReleaseClaims = "UPDATE stmnt SET " + std::string(kNoClaim) + " WHERE PCJ_REC_NO = ?";
// The same for an entry whose lock is this connection's or nobody's: held by another
// connection, the entry's claims are that program's (it opened the entry meanwhile). Asked
// by the server in the statement itself, so a connection made again on the way counts.
const std::string kReleaseOwnClaims =
    kReleaseClaims + " AND COALESCE(IS_USED_LOCK(CONCAT(?, DATABASE())), CONNECTION_ID()) = CONNECTION_ID()";
// Whether a statement's claim was written since the server last started (its clock, to
// the second; a claim of the very second of the start counts as older).
constexpr const char* kClaimedSinceStart =
    "PCJ_CLAIMED_AT > UNIX_TIMESTAMP() - (SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS WHERE "
    "VARIABLE_NAME = 'UPTIME')";

Result fail(std::string message, std::string caption = "Warning") {
  Result r;
  r.caption = std::move(caption);
  r.message = std::move(message);
  return r;
}

Result posted() {
  Result r;
  r.done = true;
  return r;
}

// The entries whose claims this thread's connection holds the lock of. A connection
// made again takes them back before it goes on (see db::Connection).
std::map<std::uint32_t, std::unique_ptr<db::DatabaseLock>>& holds() {
  (void)db::Connection::forThread();  // made first, so that it outlives the locks
  thread_local std::map<std::uint32_t, std::unique_ptr<db::DatabaseLock>> held;
  return held;
}

// Entries whose lock went with a lost connection and was another program's when the
// connection was made again (it opened the entry and allocated it): their claims are that
// program's now, and nothing of them is written here until the form lets the entry go.
std::set<std::uint32_t>& takenOverEntries() {
  thread_local std::set<std::uint32_t> entries;
  return entries;
}

TakenOverNotice& takenOverNotice() {
  thread_local TakenOverNotice notice;
  return notice;
}

Result takenOverRefusal() { return fail(kTakenOver); }

// A work that could not begin.
Result notBegun(const db::Work&) { return fail(kRolledBack, "Information"); }

// A failed statement: the operator is told the posting did not happen; a value beyond
// what a column holds is named as such.
Result dbFail(const db::Statement& st) {
  if (st.error().kind == db::ErrorKind::DataError)
    return fail("An amount would be more than its field can hold (9,999,999.99 either way). " +
                std::string(kRolledBack));
  if (st.error().kind == db::ErrorKind::Deadlock)
    return fail("Another user was posting for this client at the same time. " + std::string(kRolledBack) +
                " Please try again.");
  return fail(kRolledBack, "Information");
}

// A failed step of a posting or reversal: its own message, then the roll-back's.
Result stepFail(const db::Statement& st, std::string step, std::string caption = "Warning") {
  Result r = dbFail(st);
  r.stepMessage = std::move(step);
  r.stepCaption = std::move(caption);
  return r;
}

// Columns of the current row by name: money 0.00 when NULL, a date empty when NULL.
Decimal money(db::Statement& st, std::string_view column) {
  auto text = db::textOf(st, column);
  if (!text) return Decimal::fromUnits(0, 2);
  return Decimal::parse(*text).value_or(Decimal::fromUnits(0, 2)).rescaled(2);
}

Date dateOf(db::Statement& st, std::string_view column) {
  return Date::fromSql(db::textOf(st, column).value_or(""));
}

std::string clippedText(db::Statement& st, std::string_view column) {
  return clip(db::textOf(st, column).value_or(""));
}

std::string sql(const Decimal& d) { return d.rescaled(2).toString(); }

std::string shownDate(Date d) {
  int y = 0, m = 0, day = 0;
  d.toYmd(y, m, day);
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", day, m, y);
  return text;
}

Decimal zero() { return Decimal::fromUnits(0, 2); }

// Runs `sql` as a step of `work` on the thread's statement for its text (prepared once,
// so a posting costs its round trips and no preparing); `st` is the statement (its rows,
// or its error when false). Outside a work (`nullptr`) it is a read of its own.
bool exec(db::Work* work, db::Statement*& st, const std::string& sql, const std::vector<db::Param>& params) {
  st = &db::threadStatement(sql);
  return work ? work->execute(*st, params) : st->execute(params);
}

// The client row as the posting holds it.
struct Client {
  std::string billingPeriod;
  Date lastCashDate;
};

// The client row held for the rest of the transaction. Every routine here takes it
// before it reads anything else, so its reads see whatever the client's earlier
// postings committed.
std::optional<Client> lockClient(db::Work& work, const std::string& code, db::Statement*& held) {
  if (!exec(&work, held, "SELECT BILLING_PER, LAST_CASH_DATE FROM custfile WHERE CLIENT_CODE = ? FOR UPDATE",
            {code}))
    return std::nullopt;
  db::Statement& st = *held;
  if (!st.fetch()) return Client{"\x01", {}};  // marks "no such client"
  Client c{clippedText(st, "BILLING_PER"), dateOf(st, "LAST_CASH_DATE")};
  st.closeCursor();
  return c;
}

// Sum of the lines on one statement (amount and GST credit).
struct LineTotals {
  Decimal amount = zero();
  Decimal gst = zero();
};
bool linesOn(db::Work& work, const std::string& client, Date date, LineTotals& out, db::Statement*& held) {
  if (!exec(&work, held,
            "SELECT COALESCE(SUM(AMOUNT), 0) AS AMOUNT, COALESCE(SUM(GST_CREDIT), 0) AS GST FROM pcjitems "
            "WHERE "
            "CLIENT_CODE = ? "
            "AND STMNT_DATE = ?",
            {client, date.toSql()}))
    return false;
  db::Statement& st = *held;
  if (!st.fetch()) return false;
  out = {money(st, "AMOUNT"), money(st, "GST")};
  st.closeCursor();
  return true;
}

// The client's balances as increments: each posting adds its changes to the row it holds.
struct Deltas {
  Decimal total = zero(), unallocated = zero(), currentSales = zero(), yearSales = zero();
  std::array<Decimal, 13> buckets{zero(), zero(), zero(), zero(), zero(), zero(), zero(),
                                  zero(), zero(), zero(), zero(), zero(), zero()};
  std::optional<std::pair<Date, Decimal>> lastCash;  // set to these values

  bool write(db::Work& work, const std::string& client, db::Statement*& held) const {
    std::string set;
    std::vector<db::Param> params;
    auto add = [&](const std::string& column, const Decimal& d) {
      if (d.isZero()) return;
      set += (set.empty() ? "" : ", ") + column + " = " + column + " + " + kAmount;
      params.emplace_back(sql(d));
    };
    add("TOTAL_OS", total);
    for (std::size_t n = 0; n < 13; ++n) add("PER_BAL" + std::to_string(n + 1), buckets[n]);
    add("UNALLOC_AMT", unallocated);
    add("CURR_SALES", currentSales);
    add("YTD_SALES", yearSales);
    if (lastCash) {
      set += std::string(set.empty() ? "" : ", ") + "LAST_CASH_DATE = ?, LAST_CASH_AMT = " + kAmount;
      params.push_back(db::Param::textOrNull(lastCash->first.empty() ? "" : lastCash->first.toSql()));
      params.emplace_back(sql(lastCash->second));
    }
    if (set.empty()) return true;
    params.emplace_back(client);
    return exec(&work, held, "UPDATE custfile SET " + set + " WHERE CLIENT_CODE = ?", params);
  }
};

// Control record GST rates.
struct GstRates {
  Decimal percent1 = zero(), percent2 = zero();
  Date start1, start2;
};
GstRates gstRates() {
  GstRates r;
  if (dict::CONTROL_Record c; readCompanyRow(c))
    r = {c.GST_PERCENT1.value(), c.GST_PERCENT2.value(), c.GST_START_DATE1, c.GST_START_DATE2};
  return r;
}

Decimal gstCredit(const GstRates& r, const Decimal& amount, Date statementDate, const Decimal& gstCharged,
                  const Decimal& gstLeft) {
  if (gstCharged.isZero()) return zero();
  Decimal rate;
  if (!r.start2.empty() && statementDate >= r.start2)
    rate = r.percent2;
  else if (!r.start1.empty() && statementDate >= r.start1)
    rate = r.percent1;
  else
    return zero();
  Decimal credit = (amount * rate).divide(rate + Decimal(100), 2);
  const Decimal cap = std::max(std::min(gstCharged, gstLeft), zero());
  return std::min(credit, cap).rescaled(2);
}

}  // namespace

Decimal gstCreditOf(const Decimal& amount, Date statementDate, const Decimal& gstCharged,
                    const Decimal& gstLeft) {
  return gstCredit(gstRates(), amount, statementDate, gstCharged, gstLeft);
}

namespace {

std::string lockName(std::uint32_t recNo) { return "vok.pcj." + std::to_string(recNo) + "."; }

// The lock of entry `recNo` held by this thread's connection, taken at once or not at
// all: false when it is another's (the entry is open in another program, which keeps its
// claims). Found another's once the connection is made again, the entry is taken over:
// the notice is told at once, and the thread's other work goes on.
bool holdEntry(std::uint32_t recNo) {
  if (takenOverEntries().count(recNo)) return false;
  std::unique_ptr<db::DatabaseLock>& lock = holds()[recNo];
  if (lock && lock->held()) return true;
  lock = std::make_unique<db::DatabaseLock>(lockName(recNo), 0, [recNo] {
    takenOverEntries().insert(recNo);
    if (const TakenOverNotice notice = takenOverNotice()) notice(recNo);
  });
  if (lock->held()) return true;
  holds().erase(recNo);
  return false;
}

// What the posting holds of one claimed statement and the lines on it.
struct Claim {
  Date date;
  Decimal statementAmount, gstCharged, applied;
  LineTotals lines;       // every entry's lines on the statement
  Decimal mine = zero();  // this entry's line on it
  Decimal myGst = zero();
  bool hasLine = false;
};

// The lines on the statements entry `recNo` claims from `client`, by date.
bool readLines(db::Work& work, std::uint32_t recNo, const std::string& client, std::vector<Claim>& claims,
               db::Statement*& st) {
  if (!exec(&work, st,
            "SELECT STMNT_DATE, SUM(AMOUNT) AS AMOUNT, SUM(GST_CREDIT) AS GST, SUM(CASE WHEN REC_NO = ? THEN "
            "AMOUNT ELSE 0 END) AS MINE, SUM(CASE WHEN REC_NO = ? THEN GST_CREDIT ELSE 0 END) AS MY_GST, "
            "SUM(REC_NO = ?) AS MY_LINES FROM pcjitems WHERE "
            "CLIENT_CODE = ? "
            "AND STMNT_DATE IN (SELECT STMNT_DATE FROM stmnt WHERE PCJ_REC_NO = ? AND CLIENT_CODE = ?) GROUP "
            "BY "
            "STMNT_DATE",
            {recNo, recNo, recNo, client, recNo, client}))
    return false;
  std::map<std::int32_t, Claim*> byDate;
  for (Claim& c : claims) byDate[c.date.value()] = &c;
  while (st->fetch()) {
    auto it = byDate.find(dateOf(*st, "STMNT_DATE").value());
    if (it == byDate.end()) continue;
    Claim& c = *it->second;
    c.lines = {money(*st, "AMOUNT"), money(*st, "GST")};
    c.mine = money(*st, "MINE");
    c.myGst = money(*st, "MY_GST");
    c.hasLine = db::integerOf(*st, "MY_LINES").value_or(0) > 0;
  }
  return !st->failed();
}

}  // namespace

Result postEntry(dict::PCJFILE_Record& entry, bool adding, const dict::PCJFILE_Record* opened,
                 Decimal* allocated, Decimal* shown) {
  const std::uint32_t recNo = entry.REC_NO;
  const std::string client = entry.CLIENT_CODE.clip();
  if (recNo == 0) return fail("The entry has no record number. " + std::string(kRolledBack));
  if (client.empty()) return fail("Please enter the client code. Nothing was posted.");
  db::Work work;
  if (!work.ok()) return notBegun(work);
  db::Statement* st = nullptr;

  const auto holder = lockClient(work, client, st);
  if (!holder) return stepFail(*st, "SQL error: Could not read the client file for update.");
  // Known by now: a connection made again for this work has taken its locks back.
  if (takenOver(recNo)) return takenOverRefusal();
  if (holder->billingPeriod == "\x01")
    return fail("Client " + client + " does not exist. Nothing was posted.");
  const std::optional<PeriodDates> dates = periodDatesOf(holder->billingPeriod);

  // The entry's money, type and status: a stored entry's as it stands now, held.
  Decimal amount = entry.AMOUNT.value();
  std::string status = entry.STATUS.clip();
  std::string type = entry.TYPE.clip();
  Decimal onLines = zero();
  if (adding) {
    if (amount.sign() <= 0) return fail("The amount must be more than zero. Nothing was posted.");
    if (type != "CSH" && type != "C/N" && type != "JNL")
      return fail("The type must be CSH, C/N or JNL. Nothing was posted.");
    // A new entry belongs to the client's current period unless it is dated after it.
    if (dates && !dates->current.empty()) status = entry.TRAN_DATE > dates->current ? "FUT" : "NEW";
    if (status != "FUT") status = "NEW";
  } else {
    if (!exec(&work, st, "SELECT AMOUNT, STATUS, TYPE, CLIENT_CODE FROM pcjfile WHERE REC_NO = ? FOR UPDATE",
              {recNo}))
      return dbFail(*st);
    if (!st->fetch())
      return st->failed() ? dbFail(*st) : fail("This entry was deleted by another user. Nothing was posted.");
    amount = money(*st, "AMOUNT");
    status = clippedText(*st, "STATUS");
    type = clippedText(*st, "TYPE");
    const std::string storedClient = clippedText(*st, "CLIENT_CODE");
    st->closeCursor();
    if (storedClient != client) return fail("This entry belongs to another client. Nothing was posted.");
    if (status == "OLD") return fail("This entry is closed and fully allocated. Nothing was posted.");
    if (!exec(&work, st, kOnLines, {recNo}) || !st->fetch()) return dbFail(*st);
    onLines = money(*st, "ON_LINES");
    st->closeCursor();
  }
  const bool inBalances = status == "NEW" || status == "NA";

  // The claims, held. Claims the entry left on another client's statements (its client
  // was changed while it was new) are let go.
  std::vector<Claim> claims;
  bool stray = false;
  if (!exec(&work, st,
            "SELECT CLIENT_CODE, STMNT_DATE, STMNT_AMT, GST_CHARGES, PCJ_AMT_APPLIED FROM stmnt WHERE "
            "PCJ_REC_NO = ? "
            "ORDER BY CLIENT_CODE, STMNT_DATE FOR UPDATE",
            {recNo}))
    return dbFail(*st);
  while (st->fetch()) {
    if (clippedText(*st, "CLIENT_CODE") != client) {
      stray = true;
      continue;
    }
    Claim c;
    c.date = dateOf(*st, "STMNT_DATE");
    c.statementAmount = money(*st, "STMNT_AMT");
    c.gstCharged = money(*st, "GST_CHARGES");
    c.applied = money(*st, "PCJ_AMT_APPLIED");
    claims.push_back(c);
  }
  if (st->failed()) return dbFail(*st);
  // What posts is what the operator was shown: allocations that changed since are told.
  if (shown) {
    Decimal held = zero();
    for (const Claim& c : claims) held += c.applied;
    if (held != shown->rescaled(2)) {
      const Decimal before = shown->rescaled(2);
      *shown = held;
      return fail(
          "The allocations of this entry to statements were changed by another user since they were "
          "shown: " +
          plainMoney(held) + " is allocated now, not " + plainMoney(before) +
          ". Nothing was posted. Please check them with Allocate to Statements; OK posts the entry "
          "with the allocations it holds now.");
    }
  }
  if (stray &&
      !exec(&work, st,
            "UPDATE stmnt SET " + std::string(kNoClaim) + " WHERE PCJ_REC_NO = ? AND CLIENT_CODE <> ?",
            {recNo, client}))
    return dbFail(*st);
  if (!claims.empty() && !readLines(work, recNo, client, claims, st)) return dbFail(*st);

  Deltas deltas;
  Decimal total = zero();
  for (const Claim& c : claims) {
    if (c.applied.sign() < 0)
      return fail("The allocation to the statement of " + shownDate(c.date) +
                  " is negative. Nothing was posted.");
    const Decimal owed = c.statementAmount - c.lines.amount;
    if (c.applied > owed)
      return fail("The statement of " + shownDate(c.date) + " owes only " + plainMoney(owed) +
                  ", less than the " + plainMoney(c.applied) + " allocated to it. Nothing was posted.");
    total += c.applied;
    if (inBalances && !c.applied.isZero()) {
      if (!dates)
        return fail(
            "Client " + client +
            " has no billing period (W, F, M or D), so its statements cannot be aged. Nothing was posted.");
      deltas.buckets[static_cast<std::size_t>(periodBucket(c.date, *dates) - 1)] -= c.applied;
    }
  }
  if (total > amount - onLines)
    return fail("The allocations (" + plainMoney(total) + ") are more than the entry has left to allocate (" +
                plainMoney(amount - onLines) + "). Nothing was posted.");

  // Lines: a second allocation to a statement adds to the entry's line on it. The
  // statement then owes its amount less all its lines (read above under its lock, plus
  // this one), and the claim is spent.
  std::optional<GstRates> rates;
  for (const Claim& c : claims) {
    if (!c.applied.isZero()) {
      const Decimal lineAmount = c.mine + c.applied;
      Decimal gst = zero();
      if (type != "CSH" && !c.gstCharged.isZero()) {
        if (!rates) rates = gstRates();
        gst = gstCredit(*rates, lineAmount, c.date, c.gstCharged, c.gstCharged - (c.lines.gst - c.myGst));
      }
      const bool ok =
          c.hasLine
              ? exec(&work, st,
                     "UPDATE pcjitems SET AMOUNT = " + std::string(kAmount) + ", GST_CREDIT = " + kAmount +
                         ", STMNT_AMT = " + kAmount + " WHERE REC_NO = ? AND STMNT_DATE = ?",
                     {sql(lineAmount), sql(gst), sql(c.statementAmount), recNo, c.date.toSql()})
              : exec(&work, st,
                     "INSERT INTO pcjitems (REC_NO, CLIENT_CODE, REFERENCE, STMNT_DATE, STMNT_AMT, AMOUNT, "
                     "GST_CREDIT) VALUES (?, ?, '', ?, " +
                         std::string(kAmount) + ", " + kAmount + ", " + kAmount + ")",
                     {recNo, client, c.date.toSql(), sql(c.statementAmount), sql(lineAmount), sql(gst)});
      if (!ok) return dbFail(*st);
    }
    if (!exec(&work, st,
              "UPDATE stmnt SET STMNT_AMT_OS = " + std::string(kAmount) + ", " + kNoClaim +
                  " WHERE CLIENT_CODE = ? AND STMNT_DATE = ?",
              {sql(c.statementAmount - c.lines.amount - c.applied), client, c.date.toSql()}))
      return stepFail(*st, "Error updating statement record. Please try again.", "Error");
  }

  // The client's balances.
  if (adding && status == "NEW") {
    deltas.total = -amount;
    deltas.unallocated = -(amount - total);
    if (type == "CSH" && (holder->lastCashDate.empty() || entry.TRAN_DATE > holder->lastCashDate))
      deltas.lastCash = std::make_pair(entry.TRAN_DATE, amount);
    if (type == "C/N") {
      deltas.currentSales = -amount;
      deltas.yearSales = -amount;
    }
  } else if (!adding && inBalances) {
    deltas.unallocated = total;
  }
  if (!deltas.write(work, client, st)) return dbFail(*st);

  // The entry itself, last.
  const Decimal unallocated = amount - onLines - total;
  const auto& meta = ACCESS_PCJFILE.meta();
  if (adding) {
    dict::PCJFILE_Record row = entry;
    row.STATUS = status;
    row.UNALLOC_AMT = unallocated;
    row.PEND_DATE = Date();
    std::vector<db::Param> params;
    for (const auto& f : meta.fields) params.push_back(table::fieldParam(&row, f));
    if (!exec(&work, st, table::insertSql(meta, std::vector<bool>(meta.fields.size(), false)), params)) {
      if (st->error().kind == db::ErrorKind::DuplicateKey)
        return fail("Record number " + std::to_string(recNo) + " is taken already. " + kRolledBack);
      return dbFail(*st);
    }
    entry = row;
  } else {
    // Only what the operator may change, and only where it differs from the row as read.
    table::FieldList fields;
    if (opened)
      for (const table::FieldMeta* f : table::changedFields(meta, opened, &entry)) {
        const std::string name = f->name;
        if (name == "TRAN_DATE" || name == "REFERENCE" || name == "DETAILS" || name == "BANK_DEPOSIT" ||
            name == "CHQ_NAME" || name == "CHQ_BANK" || name == "CHQ_BRANCH" || name == "NOTES")
          fields.push_back(f);
      }
    db::DbError error;
    if (!work.step(table::updateColumns(meta, fields, &entry, "REC_NO = ?", {recNo}, &error)))
      return fail(kRolledBack, "Information");
    if (!exec(&work, st, "UPDATE pcjfile SET UNALLOC_AMT = " + std::string(kAmount) + " WHERE REC_NO = ?",
              {sql(unallocated), recNo}))
      return dbFail(*st);
    entry.AMOUNT = amount;
    entry.STATUS = status;
    entry.TYPE = type;
    entry.UNALLOC_AMT = unallocated;
  }
  if (!work.finish().done) return fail(kRolledBack, "Information");
  if (allocated) *allocated = total;
  letGoEntry(recNo);  // no claim of the entry is left
  return posted();
}

Result reverseAndDeleteEntry(std::uint32_t recNo) {
  db::Statement* st = nullptr;
  // The entry's client, read before the transaction: inside it the client is held first.
  if (!exec(nullptr, st, "SELECT CLIENT_CODE FROM pcjfile WHERE REC_NO = ?", {recNo})) return dbFail(*st);
  if (!st->fetch()) return st->failed() ? dbFail(*st) : fail("This entry was deleted by another user.");
  const std::string client = clippedText(*st, "CLIENT_CODE");
  st->closeCursor();

  db::Work work;
  if (!work.ok()) return notBegun(work);
  const auto holder = lockClient(work, client, st);
  if (!holder) return stepFail(*st, "SQL error: Could not read the Client file for update.");
  if (!exec(&work, st,
            "SELECT STATUS, TYPE, AMOUNT, UNALLOC_AMT, CLIENT_CODE FROM pcjfile WHERE REC_NO = ? FOR UPDATE",
            {recNo}))
    return dbFail(*st);
  if (!st->fetch()) return st->failed() ? dbFail(*st) : fail("This entry was deleted by another user.");
  const std::string status = clippedText(*st, "STATUS");
  const std::string type = clippedText(*st, "TYPE");
  const Decimal amount = money(*st, "AMOUNT"), unallocated = money(*st, "UNALLOC_AMT");
  const bool sameClient = clippedText(*st, "CLIENT_CODE") == client;
  st->closeCursor();
  if (!sameClient) return fail("This entry was changed by another user. Please try again.");
  if (status != "NEW" && status != "FUT")
    return fail("This record cannot be deleted. Only Current Period and Future records can be deleted.",
                "Information");

  const bool inBalances = status == "NEW";
  const std::optional<PeriodDates> dates = periodDatesOf(holder->billingPeriod);
  struct Line {
    Date date;
    Decimal amount;
  };
  std::vector<Line> lines;
  if (!exec(&work, st, "SELECT STMNT_DATE, AMOUNT FROM pcjitems WHERE REC_NO = ? ORDER BY STMNT_DATE",
            {recNo}))
    return stepFail(*st, "SQL error: Problem accessing PCJITEMS table.");
  while (st->fetch()) lines.push_back({dateOf(*st, "STMNT_DATE"), money(*st, "AMOUNT")});
  if (st->failed()) return dbFail(*st);

  Deltas deltas;
  // Statements are held before their lines go, in the posting's order; each then owes
  // its amount less the lines left on it.
  for (const Line& l : lines) {
    if (!exec(&work, st, "SELECT STMNT_AMT FROM stmnt WHERE CLIENT_CODE = ? AND STMNT_DATE = ? FOR UPDATE",
              {client, l.date.toSql()}))
      return dbFail(*st);
    const bool found = st->fetch();
    if (st->failed()) return dbFail(*st);
    const Decimal statementAmount = found ? money(*st, "STMNT_AMT") : zero();
    st->closeCursor();
    if (inBalances && !l.amount.isZero()) {
      if (!dates)
        return fail(
            "Client " + client +
            " has no billing period (W, F, M or D), so its statements cannot be aged. Nothing was changed.");
      deltas.buckets[static_cast<std::size_t>(periodBucket(l.date, *dates) - 1)] += l.amount;
    }
    if (found) {
      LineTotals on;
      if (!linesOn(work, client, l.date, on, st)) return dbFail(*st);
      if (!exec(&work, st,
                "UPDATE stmnt SET STMNT_AMT_OS = " + std::string(kAmount) +
                    " WHERE CLIENT_CODE = ? AND STMNT_DATE = ?",
                {sql(statementAmount - (on.amount - l.amount)), client, l.date.toSql()}))
        return stepFail(*st, "SQL error: Problem updating STMNT record " + l.date.toSql());
    }
    if (!exec(&work, st, "DELETE FROM pcjitems WHERE REC_NO = ? AND STMNT_DATE = ?",
              {recNo, l.date.toSql()})) {
      char number[16];
      std::snprintf(number, sizeof number, "%10u", static_cast<unsigned>(recNo));
      return stepFail(
          *st, "SQL error: Problem deleting PCJITEMS record " + std::string(number) + shownDate(l.date));
    }
  }
  if (!exec(&work, st, kReleaseClaims, {recNo})) return dbFail(*st);

  if (inBalances) {
    deltas.total = amount;
    deltas.unallocated = unallocated;
    if (type == "C/N") {
      deltas.currentSales = amount;
      deltas.yearSales = amount;
    }
  }
  // The client's last payment date and amount stay as they are: a reversal does not
  // put back what the receipt's posting replaced.
  if (!deltas.write(work, client, st)) return stepFail(*st, "SQL error: Could not UPDATE the Client record.");
  if (!exec(&work, st, "DELETE FROM pcjfile WHERE REC_NO = ?", {recNo}) || st->rowsAffected() != 1)
    return dbFail(*st);
  if (!work.finish().done) return fail(kRolledBack, "Information");
  return posted();
}

Result releaseClaims(std::uint32_t recNo) {
  if (takenOver(recNo)) return posted();  // its claims are the other program's
  db::Statement* st = nullptr;
  if (exec(nullptr, st, kReleaseOwnClaims, {recNo, lockName(recNo)})) {
    if (!takenOver(recNo)) letGoEntry(recNo);
    return posted();
  }
  // The claims stay: the operator hears so, and may try again or post the entry.
  const bool unreachable = st->error().kind == db::ErrorKind::Connection;
  return fail(std::string(unreachable ? "The database server cannot be reached, so the" : "The") +
              " allocations of this entry to statements were not released. Please try again.");
}

void letGoEntry(std::uint32_t recNo) {
  holds().erase(recNo);
  takenOverEntries().erase(recNo);
}

bool takenOver(std::uint32_t recNo) { return takenOverEntries().count(recNo) > 0; }

TakenOverNotice setTakenOverNotice(TakenOverNotice notice) {
  return std::exchange(takenOverNotice(), std::move(notice));
}

Decimal unallocatedOf(std::uint32_t recNo, const Decimal& amount) {
  db::Statement* st = nullptr;
  if (!exec(nullptr, st, kOnLines, {recNo}) || !st->fetch()) return amount;
  const Decimal left = (amount - money(*st, "ON_LINES")).rescaled(2);
  st->closeCursor();
  return left;
}

Decimal claimedBy(std::uint32_t recNo) {
  db::Statement* st = nullptr;
  if (!exec(nullptr, st,
            "SELECT COALESCE(SUM(PCJ_AMT_APPLIED), 0) AS CLAIMED FROM stmnt WHERE PCJ_REC_NO = ?", {recNo}) ||
      !st->fetch())
    return zero();
  const Decimal claimed = money(*st, "CLAIMED");
  st->closeCursor();
  return claimed;
}

ClaimResult setClaim(std::uint32_t recNo, const std::string& client, Date statementDate,
                     const Decimal& wanted, const Decimal& entryAmount, std::uint32_t replace) {
  ClaimResult r;
  auto refuse = [&](Result why) {
    static_cast<Result&>(r) = std::move(why);
    return r;
  };
  if (wanted.sign() < 0) return refuse(fail("The amount to allocate cannot be negative."));
  db::Work work;
  if (!work.ok()) return refuse(notBegun(work));
  db::Statement* st = nullptr;
  // The client first, as the posting holds it: claims and postings of one client queue.
  const auto holder = lockClient(work, client, st);
  if (!holder) return refuse(dbFail(*st));
  if (takenOver(recNo)) return refuse(takenOverRefusal());
  if (!exec(&work, st,
            "SELECT STMNT_AMT, PCJ_REC_NO, PCJ_AMT_APPLIED, " + std::string(kClaimedSinceStart) +
                " AS SINCE_START FROM stmnt WHERE CLIENT_CODE = ? AND STMNT_DATE = ? FOR UPDATE",
            {client, statementDate.toSql()}))
    return refuse(dbFail(*st));
  if (!st->fetch())
    return refuse(st->failed() ? dbFail(*st) : fail("This statement was deleted by another user."));
  const Decimal statementAmount = money(*st, "STMNT_AMT");
  const std::uint32_t owner = static_cast<std::uint32_t>(db::integerOf(*st, "PCJ_REC_NO").value_or(0));
  const Decimal held = money(*st, "PCJ_AMT_APPLIED");
  const bool claimedSinceStart = db::integerOf(*st, "SINCE_START").value_or(0) != 0;
  st->closeCursor();
  if (owner != 0 && owner != recNo && !held.isZero() && owner != replace) {
    // A claim left by a form that exists no more: its entry is stored nowhere, and no
    // connection holds the lock its program took on this server. A claim written
    // before the server last started says nothing by its lock (the restart let go of
    // every lock, its holder's too). Read under the client row this transaction holds,
    // so the owner cannot post meanwhile.
    auto leftBehind = [&]() -> std::optional<bool> {
      if (!claimedSinceStart) return false;
      if (!exec(&work, st, kEntryAmount, {owner})) return std::nullopt;
      const bool stored = st->fetch();
      if (st->failed()) return std::nullopt;
      st->closeCursor();
      if (stored) return false;
      // Not known: as if held, so the operator is asked.
      return !db::DatabaseLock::heldByAnyone(lockName(owner)).value_or(true);
    };
    const std::optional<bool> gone = leftBehind();
    if (!gone) return refuse(dbFail(*st));
    if (!*gone) {
      r.heldBy = owner;
      return refuse(fail("This statement is being allocated by record " + std::to_string(owner) + "."));
    }
  }
  LineTotals lines;
  if (!linesOn(work, client, statementDate, lines, st)) return refuse(dbFail(*st));
  r.outstanding = statementAmount - lines.amount;
  // What the entry has left: its amount as stored (or as typed while new), less its
  // lines and its claims on other statements.
  Decimal amount = entryAmount;
  if (!exec(&work, st, kEntryAmount, {recNo})) return refuse(dbFail(*st));
  if (st->fetch()) amount = money(*st, "AMOUNT");
  if (st->failed()) return refuse(dbFail(*st));
  st->closeCursor();
  if (!exec(&work, st, kOnLines, {recNo}) || !st->fetch()) return refuse(dbFail(*st));
  Decimal left = amount - money(*st, "ON_LINES");
  st->closeCursor();
  if (!exec(&work, st,
            "SELECT COALESCE(SUM(PCJ_AMT_APPLIED), 0) AS CLAIMED FROM stmnt WHERE PCJ_REC_NO = ? AND NOT "
            "(CLIENT_CODE = "
            "? AND "
            "STMNT_DATE = ?)",
            {recNo, client, statementDate.toSql()}) ||
      !st->fetch())
    return refuse(dbFail(*st));
  left -= money(*st, "CLAIMED");
  st->closeCursor();
  Decimal a = std::min({wanted.rescaled(2), r.outstanding, left});
  if (a.sign() < 0) a = zero();
  // The claim is this connection's from now on (see letGoEntry), and dated by the server.
  // An entry open in another program is that program's to allocate, or to withdraw from.
  const std::uint32_t claimant = a.isZero() ? 0u : recNo;
  if (!holdEntry(recNo)) return refuse(takenOver(recNo) ? takenOverRefusal() : fail(kOpenElsewhere));
  if (!exec(&work, st,
            "UPDATE stmnt SET PCJ_REC_NO = ?, PCJ_AMT_APPLIED = " + std::string(kAmount) +
                ", PCJ_CLAIMED_AT = IF(? = 0, 0, UNIX_TIMESTAMP()), STMNT_AMT_OS = " + kAmount +
                " WHERE CLIENT_CODE = ? AND STMNT_DATE = ?",
            {claimant, sql(a), claimant, sql(r.outstanding), client, statementDate.toSql()}))
    return refuse(dbFail(*st));
  if (!work.finish().done) return refuse(fail(kRolledBack, "Information"));
  r.done = true;
  r.stored = a;
  return r;
}

}  // namespace vok::pcj
