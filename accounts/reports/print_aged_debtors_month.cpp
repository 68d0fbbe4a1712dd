/*
 * Prints a ledger of clients and what they owe, aged by calendar month, with optional statement
 * lines and report totals. PrintAgedDebtors2 builds one MonthLedger, whose constructor binds the
 * bands to its own members and to the CUSTFILE and CONTROL buffers, and hands it to a ReportRun
 * through callbacks. The body walks the selected clients; for each, the statements are read into
 * buckets and rows, the amounts are added to the totals, and only then are bands printed. Because
 * a band reads its bound values when it prints, every buffer and member has to be filled before
 * the print call that shows it.
 */
#include <array>
#include <string>
#include <vector>

#include "accounts/reports/aged_debtors.h"
#include "accounts/reports/aged_debtors_window.h"
#include "accounts/reports/report_support.h"
#include "dictionary/reads/control.h"
#include "dictionary/reads/custfile.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/stmnt.h"
#include "platform/base/text_util.h"
#include "platform/report/client_range.h"
#include "platform/table/levels.h"
#include "services/settings/company_row.h"

namespace vok::accounts {

using report::Align;
using report::Band;
using ui::Binding;

// Returns the index into the month buckets, 0 for the current month to 3 for the oldest. Counting
// months as year * 12 + month makes year ends work: December 2023 is 24288 and January 2024 is
// 24289, one apart, so bucket 1. The day plays no part: a statement of 31 January is already in
// bucket 1 on 1 February.
int monthBucket(Date statement, Date today) {
  const int m = statement.year() * 12 + statement.month();
  const int t = today.year() * 12 + today.month();
  if (m <= t - 3) return 3;
  if (m == t - 2) return 2;
  if (m == t - 1) return 1;
  return 0;  // this month, or a statement dated in a later month
}

namespace {

constexpr double kAgedMonthWidth = 770;  // A4 landscape within the margins
// Seven amount columns start at 260 and step by 72, so the last runs from 692 to 762 and stays
// inside the width of 770.
constexpr double kCodeX = 0, kNameX = 70, kAmtX = 260, kAmtW = 70, kAmtStep = 72;

using Money = Dec<9, 2>;

struct StatementRow {
  Date date;
  std::uint32_t number = 0;
  Money amount, outstanding;
};

// The layout is bound to this object's own members, so the object must stay where it was built and
// outlive the run; a copy would still print the original's values.
struct MonthLedger {
  aged::Criteria criteria;
  std::uint8_t printDetails = 0;
  // This client: the four month buckets. Report: total O/S, current, buckets, unallocated.
  std::array<Money, 4> buckets{};
  std::array<Money, 7> totals{};
  // The one statement the STMNT_DETAIL band is bound to; body copies each element of rows into it
  // before printing.
  StatementRow row;
  std::vector<StatementRow> rows;
  report::ReportLayout layout;

  static double amountX(int column) { return kAmtX + kAmtStep * column; }

  MonthLedger() {
    layout.landscape = true;
    Band& h = layout.header;
    h.value(0, 0, 100, Binding::local(criteria.reportDate), kLongDate, kBody);
    h.value(100, 0, kAgedMonthWidth - 200, Binding::field(&dict::CONTROL_Record::COY_NAME), "", kHeading,
            Align::Centre);
    h.text(kAgedMonthWidth - 80, 0, "Page", kBody)
        .pageNumber(kAgedMonthWidth - 50, 0, 50, kBody, Align::Right);
    h.text(0, 18, "AGED DEBTORS LEDGER", kBold, kAgedMonthWidth, Align::Centre);
    const double y = 38;
    h.text(kCodeX, y + 11, "Code", kBold).text(kNameX, y + 11, "Name", kBold);
    // The two arrays pair up by index: column 1 reads Current over Period, column 3 reads Last
    // over Month. The order must stay that of the totals and of the amounts array in body.
    const char* top[] = {"", "Current", "Current", "Last", "", "", ""};
    const char* bottom[] = {"Total O/S", "Period", "Month", "Month", "60 Days", "90+ Days", "Unallocated"};
    for (int i = 0; i < 7; ++i) {
      if (*top[i]) h.text(amountX(i), y, top[i], kBold, kAmtW, Align::Right);
      h.text(amountX(i), y + 11, bottom[i], kBold, kAmtW, Align::Right);
    }
    h.line(0, y + 25, kAgedMonthWidth, y + 25);
    h.height = y + 30;

    Band detail;
    detail.name = "CLIENTDET";
    detail.height = 13;
    detail.value(kCodeX, 0, 68, Binding::field(&dict::CUSTFILE_Record::CLIENT_CODE), "", kBody)
        .value(kNameX, 0, 185, Binding::field(&dict::CUSTFILE_Record::NAME), "", kBody)
        .value(amountX(0), 0, kAmtW, Binding::field(&dict::CUSTFILE_Record::TOTAL_OS), kAmount, kBody,
               Align::Right)
        .value(amountX(1), 0, kAmtW, Binding::field(&dict::CUSTFILE_Record::CURR_OS), kAmount, kBody,
               Align::Right);
    // The buckets take columns 2 to 5, between the two client balances and the unallocated amount
    // in column 6.
    for (int i = 0; i < 4; ++i)
      detail.value(amountX(2 + i), 0, kAmtW, Binding::local(buckets[static_cast<std::size_t>(i)]), kAmount,
                   kBody, Align::Right);
    detail.value(amountX(6), 0, kAmtW, Binding::field(&dict::CUSTFILE_Record::UNALLOC_AMT), kAmount, kBody,
                 Align::Right);
    layout.add(detail);

    const double sx[] = {kNameX + 20, kNameX + 110, kNameX + 190, kNameX + 280};
    Band sh;
    sh.name = "STMNT_HEADER";
    sh.height = 12;
    sh.text(sx[0], 0, "Statement Date", kBold)
        .text(sx[1], 0, "Statement Number", kBold, 80, Align::Right)
        .text(sx[2], 0, "Amount Billed", kBold, 80, Align::Right)
        .text(sx[3], 0, "Amount Outstanding", kBold, 90, Align::Right);
    layout.add(sh);
    Band sd;
    sd.name = "STMNT_DETAIL";
    sd.height = 11;
    sd.value(sx[0], 0, 80, Binding::local(row.date), "@d6", kBody)
        .value(sx[1], 0, 80, Binding::local(row.number), "@n_10", kBody, Align::Right)
        .value(sx[2], 0, 80, Binding::local(row.amount), kAmount, kBody, Align::Right)
        .value(sx[3], 0, 90, Binding::local(row.outstanding), kAmount, kBody, Align::Right);
    layout.add(sd);
    layout.add(Band::underline(0, kAgedMonthWidth));

    Band tot;
    tot.name = "REPORTTOTALS";
    tot.height = 20;
    tot.text(0, 6, "***** REPORT TOTALS *****", kBold);
    // Each total starts 8 to the left and is 8 wider than its column, which gives larger sums room
    // while the right edges still line up: column 0 runs from 252 to 330, and its client amounts
    // from 260 to 330.
    for (int i = 0; i < 7; ++i)
      tot.value(amountX(i) - 8, 6, kAmtW + 8, Binding::local(totals[static_cast<std::size_t>(i)]), kAmount,
                kBold, Align::Right);
    layout.add(tot);
    layout.add(Band::startNewPage());
  }

  void zeroTotals() { totals.fill(Money{}); }

  // The client's outstanding statements into `rows` and the month buckets.
  void readStatements(const std::string& client, Date today) {
    // Clearing comes before the select, so a refused select leaves this client with no rows and
    // zero buckets instead of the previous client's figures.
    rows.clear();
    buckets.fill(Money{});
    // Only the four columns the ledger shows: a statement row is wide.
    if (ACCESS_STMNT.sendSql(
            "SELECT STMNT_DATE, STMNT_NO, STMNT_AMT, STMNT_AMT_OS FROM stmnt WHERE CLIENT_CODE = "
            "? AND STMNT_AMT_OS <> 0.00",
            {client}) != Level::Benign)
      return;
    while (ACCESS_STMNT.nextRow() == Level::Benign) {
      rows.push_back({STMNT.STMNT_DATE, STMNT.STMNT_NO, STMNT.STMNT_AMT, STMNT.STMNT_AMT_OS});
      // Statements with a negative outstanding amount are selected too and reduce their bucket.
      auto& bucket = buckets[static_cast<std::size_t>(monthBucket(STMNT.STMNT_DATE, today))];
      bucket = bucket + STMNT.STMNT_AMT_OS;
    }
  }

  void body(report::ReportRun& r) {
    // Taken once, so that a run passing midnight ages every client against the same day.
    const Date today = Date::today();
    aged::ClientSelect s =
        aged::clientSelect(criteria, "", "CLIENT_CODE, NAME, BRANCH, TOTAL_OS, CURR_OS, UNALLOC_AMT");
    if (ACCESS_CUSTFILE.sendSql(s.sql, s.params) != Level::Benign) {
      reportRefusedSelect(ACCESS_CUSTFILE);
    } else {
      // The callback prints the totals gathered so far and zeroes them for the next branch. The
      // split is told a client's branch before that client's amounts are added, so the totals
      // printed there do not include the new client.
      aged::BranchSplit split(r, criteria.splitBranches != 0, [&] {
        r.engine().print("REPORTTOTALS");
        zeroTotals();
      });
      long count = 0;
      while (ACCESS_CUSTFILE.nextRow() == Level::Benign) {
        const std::string code = CUSTFILE.CLIENT_CODE.clip();
        r.showCount(++count);
        r.window()["PercentText"].value = code;
        split.take(CUSTFILE.BRANCH.clip());
        readStatements(code, today);
        // The order must match the amount columns, since element i is added to totals[i], which
        // prints in column i.
        const Money amounts[] = {CUSTFILE.TOTAL_OS, CUSTFILE.CURR_OS, buckets[0],          buckets[1],
                                 buckets[2],        buckets[3],       CUSTFILE.UNALLOC_AMT};
        bool listed = false;
        for (std::size_t i = 0; i < 7; ++i) {
          totals[i] = totals[i] + amounts[i];
          // Each amount is tested by itself, not their sum, so a client with 50.00 in one bucket
          // and -50.00 in another is still listed. Only a client whose seven amounts are all zero
          // is left out.
          if (!amounts[i].value().isZero()) listed = true;
        }
        if (!listed) continue;
        r.engine().print("CLIENTDET");
        if (printDetails && !rows.empty()) {  // unallocated cash alone has no statements to list
          r.engine().print("STMNT_HEADER");
          for (const StatementRow& each : rows) {
            row = each;
            r.engine().print("STMNT_DETAIL");
          }
          r.engine().print("UNDERLINE");
        }
      }
    }
    // Also reached after a refused select or when no client matched; otherwise this prints the
    // totals of the last branch, or of the whole report when branches are not split.
    r.engine().print("UNDERLINE");
    r.engine().print("REPORTTOTALS");
  }
};

}  // namespace

void PrintAgedDebtors2() {
  // Declared before the run, which uses its layout and whose callbacks capture it by reference, so
  // it is destroyed after the run.
  MonthLedger l;
  (void)readCompanyRow();
  report::ReportRun run("PrintAgedDebtors2", l.layout, report::ReportRun::Variant::Paused);
  ui::Window& w = run.window();
  w.title = "Client Aged Debtors Report - Aged by Month";
  aged::declareCriteria(w, l.criteria);
  w.check("PRINT_DETAILS", "Print Statement Details", Binding::local(l.printDetails), "1", "0");
  w.string("MonthNote", "The ageing is calculated by calendar month.");
  run.title = "Aged Debtors Ledger - Aged by Month";
  // The window's values are updated before the client range and the preview flag are taken from
  // the criteria. Zeroing the totals here keeps a repeated run from adding to the earlier one.
  run.prepare = [&](report::ReportRun& r) {
    r.window().updateAll();
    report::normaliseClientRange(l.criteria.fromClient, l.criteria.toClient);
    r.previewFlag = l.criteria.preview != 0;
    l.zeroTotals();
  };
  run.body = [&](report::ReportRun& r) { l.body(r); };
  run.run();
}

}  // namespace vok::accounts
