/*
 * Prints the ledger in one pass over the selected clients. When the run starts, prepare takes the
 * criteria from the window, clears the totals and sets the ageing headings; body then reads the
 * clients, adds up their balances and prints those that owe. The bands hold bindings to the
 * Ledger, CUSTFILE and CONTROL rather than copies, so a value must be in place before the band
 * showing it is printed.
 */
#include <array>
#include <string>

#include "accounts/reports/aged_debtors.h"
#include "accounts/reports/aged_debtors_window.h"
#include "accounts/reports/report_support.h"
#include "dictionary/library/glo.h"
#include "dictionary/reads/control.h"
#include "dictionary/reads/custfile.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/custfile.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/report/client_range.h"
#include "platform/table/levels.h"
#include "services/settings/company_row.h"

namespace vok::accounts {

using report::Align;
using report::Band;
using ui::Binding;

namespace {

constexpr double kAgedDebtorsWidth = 523;
// Three columns of amounts, each three lines deep.
constexpr double kCol1 = 285, kCol2 = 365, kCol3 = 445, kColW = 78;
constexpr double kLine = 11;

using Money = Dec<9, 2>;

// The order of these nine places is shared by the amounts array in body and the order table of the
// totals band; change all three together. Unallocated stays last so that the test for owing can
// stop before it.
struct LedgerTotals {
  // Total O/S, current, periods 1 to 5, period 6 and older, unallocated.
  std::array<Money, 9> v{};
  // Overwrites the amounts in place, because the totals band is bound to these very elements.
  void zero() { v.fill(Money{}); }
};

// The layout is bound to this object's own members, so a Ledger must stay where it was constructed
// and not be copied or moved.
struct Ledger {
  aged::Criteria criteria;
  std::string billingPeriod = "W";
  Money per6Plus;
  LedgerTotals totals;
  std::array<std::string, 6> headings;  // the ageing columns' headings
  report::ReportLayout layout;

  Ledger() {
    Band& h = layout.header;
    // Bound to the CONTROL field, so the header follows when BranchSplit puts another branch's
    // company name there.
    Binding company = Binding::field(&dict::CONTROL_Record::COY_NAME);
    h.value(0, 0, 100, Binding::local(criteria.reportDate), kLongDate, kBody);
    h.value(100, 0, kAgedDebtorsWidth - 200, company, "", kHeading, Align::Centre);
    h.text(kAgedDebtorsWidth - 80, 0, "Page", kBody)
        .pageNumber(kAgedDebtorsWidth - 50, 0, 50, kBody, Align::Right);
    h.text(0, 18, "AGED DEBTORS LEDGER", kBold, kAgedDebtorsWidth, Align::Centre);
    double y = 38;
    h.text(0, y, "Name and Code", kBold).text(175, y, "Phone / Fax", kBold);
    h.text(175, y + kLine, "Contact", kBold);
    h.text(kCol1, y, "Total O/S", kBold, kColW, Align::Right)
        .text(kCol1, y + kLine, "Current", kBold, kColW, Align::Right)
        .text(kCol1, y + 2 * kLine, "Unallocated", kBold, kColW, Align::Right);
    // Periods 1 to 3 head the second column and periods 4 to 6 the third.
    for (int i = 0; i < 3; ++i) {
      h.value(kCol2, y + i * kLine, kColW, Binding::local(headings[static_cast<std::size_t>(i)]), "", kBold,
              Align::Right);
      h.value(kCol3, y + i * kLine, kColW - 6, Binding::local(headings[static_cast<std::size_t>(i + 3)]), "",
              kBold, Align::Right);
    }
    // The sixth heading is narrowed by 6 to leave room for this sign: it ends at 445 + 72 = 517
    // and the plus starts at 518, marking the last period as 6 and older.
    h.text(kCol3 + kColW - 5, y + 2 * kLine, "+", kBold);
    h.line(0, y + 3 * kLine + 3, kAgedDebtorsWidth, y + 3 * kLine + 3);
    // With y at 38 the rule lies at 38 + 33 + 3 = 74 and the header ends at 79, leaving 5 below
    // the rule.
    h.height = y + 3 * kLine + 8;

    Band detail;
    detail.name = "CLIENTDET";
    detail.height = 3 * kLine + 2;
    detail.value(0, 0, 170, Binding::field(&dict::CUSTFILE_Record::NAME), "", kBody)
        .value(0, kLine, 170, Binding::field(&dict::CUSTFILE_Record::CLIENT_CODE), "", kBody)
        .value(0, 2 * kLine, 170, Binding::field(&dict::CUSTFILE_Record::BRANCH), "", kBody)
        .value(175, 0, 105, Binding::field(&dict::CUSTFILE_Record::PHONE), "", kBody)
        .value(175, kLine, 105, Binding::field(&dict::CUSTFILE_Record::FAX), "", kBody)
        .value(175, 2 * kLine, 105, Binding::field(&dict::CUSTFILE_Record::CONTACT1), "", kBody);
    using C = dict::CUSTFILE_Record;
    // Listed by column, then by line, to match the headings. The second PER_BAL5 only fills the
    // last place; the loop below puts per6Plus there instead.
    const table::MemberField grid[3][3] = {{&C::TOTAL_OS, &C::CURR_OS, &C::UNALLOC_AMT},
                                           {&C::PER_BAL1, &C::PER_BAL2, &C::PER_BAL3},
                                           {&C::PER_BAL4, &C::PER_BAL5, &C::PER_BAL5}};
    const double cols[3] = {kCol1, kCol2, kCol3};
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < 3; ++r) {
        Binding b = c == 2 && r == 2 ? Binding::local(per6Plus) : Binding::field(ACCESS_CUSTFILE, grid[c][r]);
        detail.value(cols[c], r * kLine, kColW, b, kAmount, kBody, Align::Right);
      }
    layout.add(detail);
    layout.add(Band::underline(0, kAgedDebtorsWidth));

    Band totalsBand;
    totalsBand.name = "REPORTTOTALS";
    totalsBand.height = 3 * kLine + 14;
    totalsBand.text(0, 6, "***** REPORT TOTALS *****", kBold);
    // Total O/S, current, unallocated; periods 1-3; periods 4, 5, 6+.
    const int order[3][3] = {{0, 1, 8}, {2, 3, 4}, {5, 6, 7}};
    // Each cell starts 10 further left and is 10 wider than the detail cell above it, giving
    // larger sums room while the right edges still meet: 275 + 88 and 285 + 78 are both 363.
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < 3; ++r)
        totalsBand.value(cols[c] - 10, 6 + r * kLine, kColW + 10,
                         Binding::local(totals.v[static_cast<std::size_t>(order[c][r])]), kAmount, kBold,
                         Align::Right);
    layout.add(totalsBand);
    // BranchSplit prints this band by name to begin a new branch's page.
    layout.add(Band::startNewPage());
  }

  // Must run after the window's entries are taken over, since the billing period picks the set of
  // dates, and before the first page header prints the headings.
  void setAgeingDates() {
    Date* dates[] = {&GLO.DATE1, &GLO.DATE2, &GLO.DATE3, &GLO.DATE4, &GLO.DATE5, &GLO.DATE6};
    const auto& c = CONTROL;
    const Date w[] = {c.AGE_PER1_W, c.AGE_PER2_W, c.AGE_PER3_W, c.AGE_PER4_W, c.AGE_PER5_W, c.AGE_PER6_W};
    const Date f[] = {c.AGE_PER1_F, c.AGE_PER2_F, c.AGE_PER3_F, c.AGE_PER4_F, c.AGE_PER5_F, c.AGE_PER6_F};
    const Date m[] = {c.AGE_PER1_M, c.AGE_PER2_M, c.AGE_PER3_M, c.AGE_PER4_M, c.AGE_PER5_M, c.AGE_PER6_M};
    // Any value other than F or M falls back to the weekly dates.
    const Date* chosen = billingPeriod == "F" ? f : billingPeriod == "M" ? m : w;
    for (int i = 0; i < 6; ++i) {
      *dates[i] = chosen[i];
      // A period whose ageing date the control record lacks is headed by its number.
      headings[static_cast<std::size_t>(i)] =
          chosen[i].empty() ? "Period " + std::to_string(i + 1) : formatDate(chosen[i], "@d5-");
    }
  }

  void body(report::ReportRun& r) {
    // Only the columns named here are read, so a field added to the detail band or to the sums
    // must be added to this list too.
    aged::ClientSelect s = aged::clientSelect(
        criteria, billingPeriod,
        "CLIENT_CODE, NAME, BRANCH, PHONE, FAX, CONTACT1, TOTAL_OS, CURR_OS, PER_BAL1, PER_BAL2, PER_BAL3, "
        "PER_BAL4, PER_BAL5, PER_BAL6, PER_BAL7, PER_BAL8, PER_BAL9, PER_BAL10, PER_BAL11, PER_BAL12, "
        "PER_BAL13, "
        "UNALLOC_AMT");
    // A refused select is reported and no client is read; the totals band after this block still
    // prints, with zeros.
    if (ACCESS_CUSTFILE.sendSql(s.sql, s.params) != Level::Benign) {
      reportRefusedSelect(ACCESS_CUSTFILE);
    } else {
      aged::BranchSplit split(r, criteria.splitBranches != 0, [&] {
        r.engine().print("REPORTTOTALS");
        totals.zero();
      });
      long count = 0;
      while (ACCESS_CUSTFILE.nextRow() == Level::Benign) {
        r.showCount(++count);
        // Must come before this client's amounts are added; otherwise the first client of a new
        // branch would be counted in the totals of the one before.
        split.take(CUSTFILE.BRANCH.clip());
        const auto& c = CUSTFILE;
        // The detail band is bound to this member, so it is set for each client before printing.
        // Balances of 100.00 in period 6 and 50.00 in period 9 show as 150.00.
        per6Plus = c.PER_BAL6.value() + c.PER_BAL7 + c.PER_BAL8 + c.PER_BAL9 + c.PER_BAL10 + c.PER_BAL11 +
                   c.PER_BAL12 + c.PER_BAL13;
        const Money amounts[] = {c.TOTAL_OS, c.CURR_OS,  c.PER_BAL1, c.PER_BAL2,   c.PER_BAL3,
                                 c.PER_BAL4, c.PER_BAL5, per6Plus,   c.UNALLOC_AMT};
        bool owing = false;
        for (std::size_t i = 0; i < 9; ++i) {
          totals.v[i] = totals.v[i] + amounts[i];
          // Any non-zero balance counts, not just a positive one: a client 20.00 in credit is
          // listed, and so is one whose 100.00 and -100.00 cancel out in the total.
          if (i < 8 && !amounts[i].value().isZero()) owing = true;
        }
        // A client that owes nothing is not listed; its unallocated cash still counts.
        if (!owing) continue;
        r.engine().print("CLIENTDET");
        r.engine().print("UNDERLINE");
      }
    }
    // Covers all clients, or only the last branch when splitting, as the earlier ones were printed
    // and cleared at each change.
    r.engine().print("REPORTTOTALS");
  }
};

}  // namespace

void PrintAgedDebtors() {
  Ledger l;
  (void)readCompanyRow();
  report::ReportRun run("PrintAgedDebtors", l.layout, report::ReportRun::Variant::Paused);
  ui::Window& w = run.window();
  w.title = "Client Aged Debtors Report";
  aged::declareCriteria(w, l.criteria);
  billingPeriodOption(w, "BILLING_PER", "For", Binding::local(l.billingPeriod, 1));
  run.title = "Aged Debtors Ledger";
  // Runs once the operator starts the report. The entries are taken over first, because the range,
  // the preview choice and the ageing dates are all worked out from them.
  run.prepare = [&](report::ReportRun& r) {
    r.window().updateAll();
    report::normaliseClientRange(l.criteria.fromClient, l.criteria.toClient);
    r.previewFlag = l.criteria.preview != 0;
    l.totals.zero();
    l.setAgeingDates();
  };
  run.body = [&](report::ReportRun& r) { l.body(r); };
  run.run();
}

}  // namespace vok::accounts
