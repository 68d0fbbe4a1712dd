/*
 * Takes one client's balances in memory across a period end and makes the matching changes to
 * statements, jobs, receivables entries and warehouse charges. rollClient sets the order: age the
 * balances, make the statement, take the opening and closing totals, bill the jobs, close the
 * entries, bring in future ones, bill the warehouse, write the client row. Later steps lean on
 * earlier ones, since billing looks up the number of the statement just made. The steps share the
 * RollContext with its running totals, and the first failure ends the roll with false.
 */
#include "accounts/periodend/client_period_roll.h"

#include <cstdint>
#include <vector>

#include "dictionary/reads/inv.h"
#include "dictionary/reads/pcjfile.h"
#include "dictionary/reads/pcjitems.h"
#include "dictionary/reads/stmnt.h"
#include "dictionary/reads/stmsum.h"
#include "dictionary/reads/warehouse_charges.h"
#include "platform/db/named_columns.h"
#include "platform/table/row_query.h"

namespace vok::periodend {

namespace {

const Decimal kZero = Decimal(0).rescaled(2);

using Entries = dict::PCJFILE_Record;

void say(RollContext& ctx, const std::string& line1, const std::string& line2) {
  if (ctx.progress) ctx.progress(line1, line2);
}

// The number of the client's statement dated `date` into `number`, left as it is when
// there is none; false when the read failed (the work keeps why).
bool statementNumberOf(RollContext& ctx, const std::string& client, Date date, long long& number) {
  dict::STMNT_Record statement;
  const table::RowRead read = dict::readRow(statement, client, date);
  if (!ctx.work.step(!read.failed)) return false;
  if (read) number = statement.STMNT_NO;
  return true;
}

// Steps 1 and 2: every balance and sale moves one period older; period 13 collects.
void shiftPeriods(ClientBalances& c) {
  // Period 12 is added into period 13 before the loop overwrites it: with 50 in bal[12] and 20 in
  // bal[11], bal[12] becomes 70 and no debt drops off the ladder.
  c.bal[12] += c.bal[11];
  // Runs downwards so that a value is copied before it is replaced; upwards, bal[0] would spread
  // into every period.
  for (std::size_t n = 11; n >= 1; --n) c.bal[n] = c.bal[n - 1];
  c.bal[0] = kZero;
  // Sales do not collect at the end as balances do: the oldest figure is overwritten. rollClient
  // fills sales[0] from currSales.
  for (std::size_t n = 12; n >= 1; --n) c.sales[n] = c.sales[n - 1];
  c.sales[0] = kZero;
}

// What the client's statements dated after the closing period's start still owe (with
// the lines of future entries on them): the ageing ladder keeps these in period 1 after
// the close as before it, so the shift must not push them into period 2. Usually nothing
// (a daily invoice's statement, or a statement the run is about to replace).
bool reAgeCurrentStatements(ClientBalances& c, RollContext& ctx) {
  db::Statement st;
  const Date start = ctx.before.ends[0];
  // Each SUM has its own COALESCE because a sum over no rows is NULL and would make the whole
  // addition NULL. Lines of FUT entries are added back because the balances are not lowered by
  // them until bringInFutureEntries takes the entry in.
  if (!ctx.work.read(st,
                     "SELECT (SELECT COALESCE(SUM(STMNT_AMT_OS), 0) FROM stmnt WHERE CLIENT_CODE = ? AND "
                     "STMNT_DATE > ?) + (SELECT COALESCE(SUM(L.AMOUNT), 0) FROM pcjitems L JOIN pcjfile E ON "
                     "E.REC_NO = L.REC_NO WHERE E.STATUS = 'FUT' AND E.CLIENT_CODE = ? AND L.STMNT_DATE > ?) "
                     "AS OWED",
                     {c.code, dateParam(start), c.code, dateParam(start)}))
    return false;
  if (!st.fetch()) return true;
  const Decimal owed = moneyAt(st, "OWED");
  // The shift has just put the old period 1 into bal[1]. With 100 there and 30 owed, bal[1] ends
  // at 70 and bal[0] at 30; the ladder's sum is unchanged.
  c.bal[1] -= owed;
  c.bal[0] += owed;
  return true;
}

// The figures a statement summary hands on to its statement, column for column.
constexpr const char* kStatementFigures[] = {
    "GST_CHARGES",     "GST_CREDITS",     "ADMIN_CHARGE",      "FUEL_CHARGE",  "CC_CHARGE",
    "TRANSPORT_TOTAL", "WAREHOUSE_TOTAL", "PAYMENTS_RECEIVED", "CREDIT_NOTES", "CREDIT_JOURNALS"};

// Step 3: the summary becomes the statement dated the period end. A statement of that
// date already there keeps its lines: what it owes is its new amount less them, and
// what it owed before leaves the balances.
bool statementFromSummary(ClientBalances& c, RollContext& ctx) {
  db::Statement sum;
  if (!ctx.work.read(
          sum,
          "SELECT STMNT_NO, STMNT_AMT, GST_CHARGES, GST_CREDITS, ADMIN_CHARGE, FUEL_CHARGE, CC_CHARGE, "
          "TRANSPORT_TOTAL, WAREHOUSE_TOTAL, PAYMENTS_RECEIVED, CREDIT_NOTES, CREDIT_JOURNALS FROM "
          "stmsum WHERE CLIENT_CODE = ? FOR UPDATE",
          {c.code}))
    return false;
  if (!sum.fetch()) return true;
  const long long number = db::integerOf(sum, "STMNT_NO").value_or(0);
  const Decimal amount = moneyAt(sum, "STMNT_AMT");
  std::vector<db::Param> figures;
  // figures[i] belongs to kStatementFigures[i], an order both writes below rely on. A column added
  // to that list must also be in the SELECT above.
  for (const char* column : kStatementFigures) figures.push_back(money(moneyAt(sum, column)));
  ctx.totals.gst += moneyAt(sum, "GST_CHARGES");
  sum.closeCursor();

  // The summary's amount wins over the running figure: with currOs at 480 and a summary of 500,
  // currOs becomes 500 and totalOs also rises by 20.
  const Decimal difference = amount - c.currOs;
  c.totalOs += difference;
  c.currOs += difference;
  say(ctx, "", "INSERT STMNT");

  db::Statement existing;
  if (!ctx.work.read(existing,
                     "SELECT STMNT_AMT, STMNT_AMT_OS FROM stmnt WHERE CLIENT_CODE = ? AND STMNT_DATE = ? FOR "
                     "UPDATE",
                     {c.code, dateParam(ctx.request.periodEnd)}))
    return false;
  Decimal outstanding = amount;
  const bool replace = existing.fetch();
  if (replace) {
    const Decimal oldAmount = moneyAt(existing, "STMNT_AMT"),
                  oldOutstanding = moneyAt(existing, "STMNT_AMT_OS");
    existing.closeCursor();
    // Say the old amount is 200 with 150 outstanding and the new amount is 500: lines is 50,
    // outstanding 450, and currOs drops from 500 to 450. totalOs loses the whole 200 and bal[0]
    // the 150, or the replaced statement would be counted beside the new one.
    const Decimal lines = oldAmount - oldOutstanding;
    outstanding = amount - lines;
    c.currOs -= lines;
    c.totalOs -= lines + oldOutstanding;
    c.bal[0] -= oldOutstanding;
    std::string sql = "UPDATE stmnt SET STMNT_NO = ?, STMNT_AMT = ?, STMNT_AMT_OS = ?";
    std::vector<db::Param> p{number, money(amount), money(outstanding)};
    for (std::size_t i = 0; i < std::size(kStatementFigures); ++i) {
      sql += std::string(", ") + kStatementFigures[i] + " = ?";
      p.push_back(figures[i]);
    }
    sql += " WHERE CLIENT_CODE = ? AND STMNT_DATE = ?";
    p.emplace_back(c.code);
    p.push_back(dateParam(ctx.request.periodEnd));
    if (!ctx.work.run(sql, p)) return false;
  } else {
    std::string cols = "CLIENT_CODE, STMNT_DATE, STMNT_NO, STMNT_AMT, STMNT_AMT_OS", marks = "?, ?, ?, ?, ?";
    std::vector<db::Param> p{c.code, dateParam(ctx.request.periodEnd), number, money(amount), money(amount)};
    for (std::size_t i = 0; i < std::size(kStatementFigures); ++i) {
      cols += std::string(", ") + kStatementFigures[i];
      marks += ", ?";
      p.push_back(figures[i]);
    }
    if (!ctx.work.run("INSERT INTO stmnt (" + cols + ") VALUES (" + marks + ")", p)) return false;
  }
  say(ctx, "", "DELETE STMSUM");
  // The summary goes in the same transaction: it turns into a statement exactly once.
  return ctx.work.step(table::deleteWhere(table::eq(&dict::STMSUM_Record::CLIENT_CODE, c.code)));
}

// Step 5: the jobs in accounts are billed.
bool billJobs(const ClientBalances& c, RollContext& ctx) {
  db::Statement jobs;
  if (!ctx.work.read(
          jobs,
          "SELECT JOB_NO, INV_CHG, FUEL_SURCHARGE_AMT, DATE_BILLED, INVOICE_BILLED FROM inv WHERE STATUS "
          "= 'A' AND CLIENT_CODE = ? ORDER BY JOB_NO FOR UPDATE",
          {c.code}))
    return false;
  struct Job {
    long long no, invoice;
    Decimal charge, fuel;
    Date billed;
  };
  std::vector<Job> rows;
  while (jobs.fetch())
    rows.push_back({db::integerOf(jobs, "JOB_NO").value_or(0),
                    db::integerOf(jobs, "INVOICE_BILLED").value_or(0), moneyAt(jobs, "INV_CHG"),
                    moneyAt(jobs, "FUEL_SURCHARGE_AMT"), dateAt(jobs, "DATE_BILLED")});
  const bool daily = c.billingPeriod == "D";
  for (Job& j : rows) {
    // The charge includes the surcharge, so the two are split: 110 with 10 of fuel adds 100 to
    // transport and 10 to fuel.
    ctx.totals.transport += j.charge - j.fuel;
    ctx.totals.fuel += j.fuel;
    // A daily client's job keeps the billing date it already has.
    if (j.billed.empty() || !daily) j.billed = ctx.request.periodEnd;
    // j.invoice starts as the number already on the job and survives when no statement has that
    // date. For the period end this finds the row statementFromSummary wrote, so that step must
    // come first.
    if (!statementNumberOf(ctx, c.code, j.billed, j.invoice)) return false;
    say(ctx, "", "UPDATE INV " + std::to_string(j.no));
    using I = dict::INV_Record;
    if (!ctx.work.step(
            table::updateWhere<I>({table::set(&I::DATE_BILLED, j.billed),
                                   table::set(&I::INVOICE_BILLED, j.invoice), table::set(&I::STATUS, "B")},
                                  table::eq(&I::JOB_NO, j.no))))
      return false;
  }
  return true;
}

struct Entry {
  std::uint32_t recNo;
  std::string type;
  Decimal amount, unalloc;
  Date tranDate;
};

// Appends to out without clearing it, so callers pass an empty vector. Reading all rows first lets
// callers update entries afterwards.
bool entriesOf(RollContext& ctx, const std::string& sql, const std::vector<db::Param>& params,
               std::vector<Entry>& out) {
  db::Statement st;
  if (!ctx.work.read(st, sql, params)) return false;
  while (st.fetch())
    out.push_back({static_cast<std::uint32_t>(db::integerOf(st, "REC_NO").value_or(0)), textAt(st, "TYPE"),
                   moneyAt(st, "AMOUNT"), moneyAt(st, "UNALLOC_AMT"), dateAt(st, "TRAN_DATE")});
  return true;
}

constexpr const char* kEntryColumns = "SELECT REC_NO, TYPE, AMOUNT, UNALLOC_AMT, TRAN_DATE FROM pcjfile ";

// Step 6: entries of the closed period become old, or carried with what is unallocated.
bool closeEntries(const ClientBalances& c, RollContext& ctx) {
  std::vector<Entry> carried, current;
  if (!entriesOf(
          ctx,
          std::string(kEntryColumns) + "WHERE STATUS = 'NA' AND CLIENT_CODE = ? ORDER BY REC_NO FOR UPDATE",
          {c.code}, carried))
    return false;
  for (const Entry& e : carried) {
    say(ctx, "", "UPDATE NA PCJ:" + std::to_string(e.recNo));
    // An entry with something unallocated stays NA and is looked at again in the next roll.
    // Carried entries add nothing to the totals, which count the entries found as NEW.
    if (e.unalloc.isZero() &&
        !ctx.work.step(table::updateWhere<Entries>({table::set(&Entries::STATUS, "OLD")},
                                                   table::eq(&Entries::REC_NO, e.recNo))))
      return false;
  }
  if (!entriesOf(
          ctx,
          std::string(kEntryColumns) + "WHERE STATUS = 'NEW' AND CLIENT_CODE = ? ORDER BY REC_NO FOR UPDATE",
          {c.code}, current))
    return false;
  for (const Entry& e : current) {
    say(ctx, "", "UPDATE NEW PCJ:" + std::to_string(e.recNo));
    if (e.type == "CSH") ctx.totals.cash += e.amount;
    if (e.type == "C/N") ctx.totals.creditNotes += e.amount;
    if (e.type == "JNL") ctx.totals.journals += e.amount;
    if (!ctx.work.step(
            table::updateWhere<Entries>({table::set(&Entries::STATUS, e.unalloc.isZero() ? "OLD" : "NA"),
                                         table::set(&Entries::PEND_DATE, ctx.request.periodEnd)},
                                        table::eq(&Entries::REC_NO, e.recNo))))
      return false;
  }
  return true;
}

// Step 7: future entries up to the next period end reach the balances. Their lines are
// aged by the dates the run leaves behind, the ladder the books are checked by.
bool bringInFutureEntries(ClientBalances& c, RollContext& ctx) {
  say(ctx, "Future PCJ", "");
  std::vector<Entry> future;
  if (!entriesOf(ctx,
                 std::string(kEntryColumns) +
                     "WHERE STATUS = 'FUT' AND CLIENT_CODE = ? AND TRAN_DATE <= ? ORDER BY REC_NO FOR UPDATE",
                 {c.code, dateParam(ctx.request.nextPeriodEnd)}, future))
    return false;
  for (const Entry& e : future) {
    table::Rows<dict::PCJITEMS_Record> lines;
    lines.where(table::eq(&dict::PCJITEMS_Record::REC_NO, e.recNo));
    // periodBucket counts from 1 and bal from 0, hence the minus 1. Lines on different statements
    // can lower different periods for one entry.
    for (dict::PCJITEMS_Record line; lines.next(line);)
      c.bal[static_cast<std::size_t>(periodBucket(line.STMNT_DATE, ctx.after) - 1)] -= line.AMOUNT.value();
    // The loop also ends when a read fails, so this check comes before the entry is marked NEW.
    if (!ctx.work.step(!lines.failed())) return false;
    c.totalOs -= e.amount;
    c.unalloc -= e.unalloc;
    if (e.type == "CSH" && e.tranDate > c.lastCashDate) {
      c.lastCashDate = e.tranDate;
      c.lastCashAmt = e.amount;
    }
    if (e.type == "C/N") {
      // rollClient has already cleared currSales, and ytdSales at a year close, so the credit note
      // counts against the new period.
      c.ytdSales -= e.amount;
      c.currSales -= e.amount;
    }
    say(ctx, "", "PUT PCJ:" + std::to_string(e.recNo));
    if (!ctx.work.step(table::updateWhere<Entries>({table::set(&Entries::STATUS, "NEW")},
                                                   table::eq(&Entries::REC_NO, e.recNo))))
      return false;
  }
  return true;
}

// Step 8: the warehouse charges ready to bill.
bool billWarehouseCharges(const ClientBalances& c, RollContext& ctx) {
  db::Statement st;
  if (!ctx.work.read(
          st,
          "SELECT ID, CHARGE_AMT, GST_AMT, INVOICE_NUMBER FROM warehouse_charges WHERE STATUS = 'X' AND "
          "CUSTFILE_CODE = ? ORDER BY ID FOR UPDATE",
          {c.code}))
    return false;
  struct Charge {
    long long id, invoice;
    Decimal amount, gst;
  };
  std::vector<Charge> charges;
  while (st.fetch())
    charges.push_back({db::integerOf(st, "ID").value_or(0), db::integerOf(st, "INVOICE_NUMBER").value_or(0),
                       moneyAt(st, "CHARGE_AMT"), moneyAt(st, "GST_AMT")});
  for (Charge& ch : charges) {
    ctx.totals.warehouse += ch.amount;
    ctx.totals.gst += ch.gst;
    // Unlike a daily client's jobs, charges take the period end's statement for every client.
    // Without one, the charge keeps its invoice number.
    if (!statementNumberOf(ctx, c.code, ctx.request.periodEnd, ch.invoice)) return false;
    say(ctx, "", "UPDATE warehouse_charges ");
    using W = dict::WAREHOUSE_CHARGES_Record;
    if (!ctx.work.step(
            table::updateWhere<W>({table::set(&W::INVOICE_DATE, ctx.request.periodEnd),
                                   table::set(&W::INVOICE_NUMBER, ch.invoice), table::set(&W::STATUS, "B")},
                                  table::eq(&W::ID, ch.id))))
      return false;
  }
  return true;
}

}  // namespace

bool rollClient(ClientBalances& c, RollContext& ctx) {
  shiftPeriods(c);
  if (!reAgeCurrentStatements(c, ctx)) return false;
  if (c.billingPeriod != "D") {
    if (!statementFromSummary(c, ctx)) return false;
  }
  // Taken before bfwd is overwritten and before future entries lower totalOs, so this roll's
  // closing figure is the next one's opening figure.
  ctx.totals.opening += c.bfwd;
  ctx.totals.closing += c.totalOs;
  c.bfwd = c.totalOs;
  // statementFromSummary has taken a replaced statement's remainder out of bal[0], so adding
  // currOs here counts the debt once.
  c.bal[0] += c.currOs;
  c.currOs = kZero;
  c.sales[0] = c.currSales;
  c.currSales = kZero;
  if (ctx.request.closeYear) c.ytdSales = kZero;
  // closeEntries handles whatever is NEW, and bringInFutureEntries sets entries to NEW. The other
  // way round, an entry just brought in would be closed at once. The chain stops at the first step
  // that fails.
  if (!billJobs(c, ctx) || !closeEntries(c, ctx) || !bringInFutureEntries(c, ctx) ||
      !billWarehouseCharges(c, ctx))
    return false;
  say(ctx, "", "Purge STMNT file ...");
  using S = dict::STMNT_Record;
  // Age alone is not enough: an old statement stays for as long as anything is owed on it.
  if (!ctx.work.step(table::deleteWhere(table::eq(&S::CLIENT_CODE, c.code) &&
                                        table::le(&S::STMNT_DATE, ctx.request.periodEnd - 4000) &&
                                        table::eq(&S::STMNT_AMT_OS, Decimal(0)))))
    return false;
  say(ctx, "", "UPDATE CUSTFILE: " + c.code);
  const ClientUpdate u = clientUpdate(c);
  return ctx.work.run(u.sql, u.params);
}

}  // namespace vok::periodend
