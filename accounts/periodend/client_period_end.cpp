/*
 * Closes one client billing series inside a single unit of work. Requests that break a simple rule
 * are refused before that work begins; after that the control row is locked first, and the date,
 * summary and invoice checks run under its lock. The clients are then read and rolled one by one,
 * the control dates move on, and the totals passed along with the rolls become the summary lines.
 * The database helpers return false once the work holds a refusal or failure, and
 * closeClientPeriod turns that into its result through failedRun.
 */
#include "accounts/periodend/client_period_end.h"

#include <array>
#include <vector>

#include "accounts/periodend/client_period_roll.h"
#include "dictionary/reads/pendsum.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/db/work.h"
#include "platform/table/row_query.h"
#include "platform/ui/rights.h"

namespace vok::periodend {

namespace {

// Bit 1, value 2: "Update" is entry 1, counted from 0, in the list of rights the window declares.
constexpr std::uint32_t kUpdateRight = 1u << 1;

// 'W' gives "_W", which makes NEXT_PEND_W. The result is spliced into SQL as part of a column
// name, so the period must already be one of the three letters closeClientPeriod accepts.
std::string suffixOf(char period) { return std::string("_") + period; }

// The series' dates under the control record's lock.
bool lockControl(db::Work& work, char period, PeriodDates& dates) {
  const std::string s = suffixOf(period);
  std::string cols = "NEXT_PEND" + s;
  for (int n = 1; n <= 13; ++n) cols += ", AGE_PER" + std::to_string(n) + s;
  db::Statement st;
  // The lock lasts until the work ends. All series share this one row, so a second close waits
  // here and then reads the dates the first one left.
  if (!work.read(st, "SELECT " + cols + " FROM control WHERE REC_NO = 1 FOR UPDATE")) return false;
  if (!st.fetch()) {
    work.refuse("Warning", "The company control record is missing.");
    return false;
  }
  dates.current = dateAt(st, "NEXT_PEND" + s);
  for (int n = 1; n <= 13; ++n)
    dates.ends[static_cast<std::size_t>(n - 1)] = dateAt(st, "AGE_PER" + std::to_string(n) + s);
  return true;
}

// Every client of the series owing money has had its invoice/statement printed, and for
// the weekly close every daily client's jobs were invoiced.
bool invoicesPrinted(db::Work& work, char period) {
  // Each check searches for one client that breaks the rule, the first by code, and passes when no
  // row comes back. The test is CURR_OS != 0, so a client in credit needs a stmsum row as well.
  db::Statement st;
  if (!work.read(
          st,
          "SELECT C.CLIENT_CODE FROM custfile C WHERE C.BILLING_PER = ? AND C.CURR_OS != 0 AND NOT EXISTS "
          "(SELECT 1 FROM stmsum S WHERE S.CLIENT_CODE = C.CLIENT_CODE) ORDER BY C.CLIENT_CODE LIMIT 1",
          {std::string(1, period)}))
    return false;
  if (st.fetch()) {
    work.refuse("Warning", "No Invoice/Statement printed for account " + textAt(st, "CLIENT_CODE"));
    return false;
  }
  // Only the weekly close takes the daily clients with it. They are judged by their unbilled inv
  // rows, not by stmsum.
  if (period != 'W') return true;
  if (!work.read(
          st,
          "SELECT C.CLIENT_CODE FROM custfile C WHERE C.BILLING_PER = 'D' AND C.CURR_OS != 0 AND EXISTS "
          "(SELECT 1 FROM inv I WHERE I.STATUS = 'A' AND I.CLIENT_CODE = C.CLIENT_CODE AND I.DATE_BILLED IS "
          "NULL) ORDER BY C.CLIENT_CODE LIMIT 1"))
    return false;
  if (st.fetch()) {
    work.refuse("Warning",
                "Some DAILY invoices have not been printed for account " + textAt(st, "CLIENT_CODE"));
    return false;
  }
  return true;
}

bool moveControlDates(db::Work& work, char period, const PeriodDates& after) {
  const std::string s = suffixOf(period);
  std::string set = "NEXT_PEND" + s + " = ?";
  // The values follow the order of the placeholders: the current date, then the 13 period ends.
  std::vector<db::Param> p{dateParam(after.current)};
  for (int n = 1; n <= 13; ++n) {
    set += ", AGE_PER" + std::to_string(n) + s + " = ?";
    p.push_back(dateParam(after.ends[static_cast<std::size_t>(n - 1)]));
  }
  return work.run("UPDATE control SET " + set + " WHERE REC_NO = 1", p);
}

// The summary lines of a date, type and series are written once. The table's key holds
// a date, so the database keeps it as a plain index: the run checks it, under the
// control record's lock that every period end takes first.
bool summaryNotWritten(db::Work& work, const ClientPeriodEndRequest& r) {
  using S = dict::PENDSUM_Record;
  table::Rows<S> summary;
  const table::RowRead written =
      summary
          .where(table::eq(&S::PEND_DATE, r.periodEnd) && table::eq(&S::TYPE, "C") &&
                 table::eq(&S::BILLING_PERIOD, std::string(1, r.period)))
          .exists();
  // This must come before the test of written, or a failed read would pass for a summary that does
  // not exist yet.
  if (!work.step(!written.failed)) return false;
  if (written) {
    work.refuse("Warning",
                "The period-end summary of " + formatDate(r.periodEnd, "@d6") + " has already been written.");
    return false;
  }
  return true;
}

struct SummaryLine {
  const char* text;
  bool blankAfter;
  Decimal amount;
};

// Cash, credit notes and journals are negated so that they show as deductions between the opening
// and closing balances.
bool writeSummary(db::Work& work, const ClientPeriodEndRequest& r, const PeriodTotals& t) {
  const std::vector<SummaryLine> lines = {
      {"Opening period balance .........", true, t.opening},
      {"Period Sales (Transport) .......", false, t.transport},
      {"Period Sales (Warehouse) .......", false, t.warehouse},
      {"Fuel surcharge amount ..........", false, t.fuel},
      {"Account Fee charged ............", true, t.accountFees},
      {"GST charged for the period .....", true, t.gst},
      {"Cash Receipts ..................", false, -t.cash},
      {"Credit Notes ...................", false, -t.creditNotes},
      {"Credit Journals ................", true, -t.journals},
      {"Closing Period Balance .........", false, t.closing},
  };
  int seq = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The 3 is the fuel line's place in the list above, so a line inserted before it must move
    // this index. The skip comes before ++seq, which keeps SEQ without gaps: with no fuel, the
    // account fee line gets 4 instead of 5.
    if (i == 3 && t.fuel.isZero()) continue;  // the fuel line only when there was fuel
    if (!work.run(
            "INSERT INTO pendsum (PEND_DATE, TYPE, BILLING_PERIOD, SEQ, PRINT_ACTION, DESCRIPTION, AMOUNT) "
            "VALUES (?, 'C', ?, ?, ?, ?, ?)",
            {dateParam(r.periodEnd), std::string(1, r.period), ++seq, lines[i].blankAfter ? "B" : "",
             lines[i].text, money(lines[i].amount)}))
      return false;
  }
  return true;
}

// Starts from a fresh result, so a refusal does not carry totals gathered before the run stopped.
ClientPeriodEndResult refused(std::string message, std::string caption = "Warning") {
  ClientPeriodEndResult r;
  r.message = std::move(message);
  r.caption = std::move(caption);
  return r;
}

}  // namespace

Date proposedNextPeriodEnd(char period, Date current) {
  if (current.empty()) return current;
  if (period == 'W') return current + 7;
  if (period == 'F') return current + 14;
  // Working from the first of a month avoids month lengths. 31 January gives m = 3, and 1 March
  // less a day is the last of February, leap year or not. A November date gives 13, which wraps to
  // 1 January of the next year and so to 31 December.
  int y = 0, m = 0, d = 0;
  current.toYmd(y, m, d);
  m += 2;  // the first day of the month two months on, less a day
  if (m > 12) {
    m -= 12;
    ++y;
  }
  return Date::fromYmd(y, m, 1) - 1;
}

ClientPeriodEndResult closeClientPeriod(const ClientPeriodEndRequest& request, const Progress& progress) {
  // Checked here as well as on the window's OK button, so the rule holds for any caller.
  if (!(ui::rightsProvider().allowed("PeriodEndForClients") & kUpdateRight))
    return refused("You are not allowed to close a client period.");
  if (request.period != 'W' && request.period != 'F' && request.period != 'M')
    return refused("Choose the period to close.");
  if (request.periodEnd.empty() || request.nextPeriodEnd.empty())
    return refused("Enter the current and the next period date.");
  // An equal date is refused too, since it would leave the series' current date where it was.
  if (request.nextPeriodEnd <= request.periodEnd)
    return refused("The next period date must be after the current period date.");

  db::Work work;
  if (!work.ok())
    return refused("Update Error: Period End will be rolled back: " + db::plainReason(work.failure().error),
                   "Error");
  // The run's first failure, told as the operator reads it (the statement that failed
  // with it); everything of the run is undone.
  auto failedRun = [&]() {
    // finish() ends the work. An outcome without a database error is a refusal by one of the
    // checks, and keeps its own message and caption.
    const db::Outcome o = work.finish();
    if (!o.error.failed()) return refused(o.message, o.caption);
    return refused("Update Error: Period End will be rolled back: " + clip(db::plainReason(o.error)) +
                       "; LAST SQL COMMAND: " + o.statement,
                   "Error");
  };

  PeriodDates before;
  if (!lockControl(work, request.period, before)) return failedRun();
  if (before.current != request.periodEnd) {
    // Another operator closed this period meanwhile (or the window's date was changed):
    // a period is closed once.
    work.refuse("Warning", "The current period date is now " + formatDate(before.current, "@d6") +
                               ": the period ending " + formatDate(request.periodEnd, "@d6") +
                               " is not open.");
    return failedRun();
  }
  // The period ends shift by one place and the oldest, ends[12], drops out. For a weekly close of
  // 14 June with 21 June next, current becomes 21 June, ends[0] 14 June and ends[1] the old
  // ends[0], 7 June.
  PeriodDates after;
  after.current = request.nextPeriodEnd;
  after.ends[0] = before.current;
  for (std::size_t n = 1; n < 13; ++n) after.ends[n] = before.ends[n - 1];

  if (!summaryNotWritten(work, request) || !invoicesPrinted(work, request.period)) return failedRun();

  std::vector<ClientBalances> clients;
  {
    // The clients are all read into memory and the statement ends with this block, before the
    // first roll. Their rows stay locked until the work ends.
    db::Statement st;
    const std::string where =
        request.period == 'W' ? "BILLING_PER = 'W' OR BILLING_PER = 'D'" : "BILLING_PER = ?";
    std::vector<db::Param> p;
    // The weekly condition has no placeholder, so its parameter list must stay empty.
    if (request.period != 'W') p.emplace_back(std::string(1, request.period));
    if (!work.read(st,
                   "SELECT " + clientBalanceColumns() + " FROM custfile WHERE " + where +
                       " ORDER BY CLIENT_CODE FOR UPDATE",
                   p))
      return failedRun();
    while (st.fetch()) clients.push_back(readClientBalances(st));
  }

  ClientPeriodEndResult result;
  // One context serves all the clients, and result.totals, passed in here, is what writeSummary
  // reads after the loop.
  RollContext ctx{request, before, after, work, result.totals, progress};
  for (ClientBalances& c : clients) {
    if (progress) progress("Client: " + c.code, "");
    if (!rollClient(c, ctx)) return failedRun();
  }
  // Only this progress line is special to the monthly close; the control dates move for every
  // series.
  if (progress && request.period == 'M') progress("", "PUT CONTROL");
  if (!moveControlDates(work, request.period, after)) return failedRun();
  if (progress) progress("ADD PENDSUM", "");
  if (!writeSummary(work, request, result.totals)) return failedRun();
  if (progress) progress("CLOSING FILES", "");
  if (!work.ok()) return failedRun();
  // The work has ended by now, so its outcome is reported from committed; failedRun would call
  // finish() a second time.
  if (const db::Outcome committed = work.finish(); !committed.done)
    return refused("Update Error: Period End will be rolled back: " + db::plainReason(committed.error) +
                       "; LAST SQL COMMAND: " + committed.statement,
                   "Error");
  // Set only once the commit has succeeded. A series without clients also gets here, with its
  // dates moved, its summary written and a count of 0.
  result.done = true;
  result.clients = static_cast<int>(clients.size());
  return result;
}

}  // namespace vok::periodend
