/*
 * Lists the entries of one type that still have status NEW, for clients of one billing period,
 * with their notes and a closing total. PrintCashCurrentSel asks for the type and period and
 * passes them to PrintCashCurrent, which loads the company row, sets the captions and runs the
 * report. The detail band is bound to the PCJFILE buffer, so each entry is printed and added up
 * before the next row is fetched.
 */
#include <string>
#include <vector>

#include "accounts/reports/period_end_reports.h"
#include "accounts/reports/report_support.h"
#include "accounts/reports/text_lines.h"
#include "dictionary/reads/pcjfile.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/pcjfile.h"
#include "platform/base/text_util.h"
#include "platform/table/levels.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "services/reporting/report_run.h"
#include "services/reporting/report_selection.h"
#include "services/settings/company_row.h"

namespace vok::accounts {

using report::Align;
using report::Band;
using ui::Binding;

namespace {

constexpr double kCashCurrentWidth = 523;
constexpr double kNotesWidth = 100;  // characters of a notes line

// The header and total bands are bound to these members, so they can be set after construction, up
// to the moment a band prints. The object must not be moved once built.
struct CashReport {
  Date reportDate;
  std::string title, totalLit;
  Dec<9, 2> totalAmt;
  report::ReportLayout layout;

  CashReport() {
    Band& h = layout.header;
    titleBlock(h, kCashCurrentWidth, Binding::local(reportDate), "@d6", Binding::local(title));
    h.text(0, 36, "Client Code", kBold)
        .text(70, 36, "Date", kBold)
        .text(125, 36, "Chq.No/Ref.", kBold)
        .text(200, 36, "Type", kBold)
        .text(235, 36, "Amount", kBold, 80, Align::Right)
        .text(325, 28, "Unallocated", kBold, 80, Align::Right)
        .text(325, 38, "Amount", kBold, 80, Align::Right)
        .text(430, 36, "Deposit No.", kBold);
    h.line(0, 52, kCashCurrentWidth, 52);
    h.height = 58;
    Band detail;
    detail.name = "PCJDET";
    detail.height = 13;
    detail.value(0, 0, 68, Binding::field(&dict::PCJFILE_Record::CLIENT_CODE), "", kBody)
        .value(70, 0, 55, Binding::field(&dict::PCJFILE_Record::TRAN_DATE), "@d5-", kBody)
        .value(125, 0, 73, Binding::field(&dict::PCJFILE_Record::REFERENCE), "", kBody)
        .value(200, 0, 30, Binding::field(&dict::PCJFILE_Record::TYPE), "", kBody)
        .value(235, 0, 80, Binding::field(&dict::PCJFILE_Record::AMOUNT), kAmount, kBody, Align::Right)
        .value(325, 0, 80, Binding::field(&dict::PCJFILE_Record::UNALLOC_AMT), "@n12.2", kBody, Align::Right)
        .value(430, 0, 60, Binding::field(&dict::PCJFILE_Record::BANK_DEPOSIT), "", kBody);
    layout.add(detail);
    Band total;
    total.name = "REPTOT";
    total.height = 22;
    // The rule spans 235 to 315, exactly the Amount column. The total below it starts 20 further
    // left but ends at 315 as well, so a wider sum still lines up with the entries.
    total.line(235, 3, 315, 3)
        .value(0, 7, 230, Binding::local(totalLit), "", kBold)
        .value(215, 7, 100, Binding::local(totalAmt), kAmount, kBold, Align::Right);
    layout.add(total);
  }
};

// The notes of an entry as a block of lines under it.
Band notesBand(const std::string& notes) {
  // Built anew for each entry and printed directly, not by name from the layout, because its
  // height depends on how many lines the notes wrap to.
  Band b;
  b.name = "PCJNOTES";
  std::vector<std::string> lines = wrapText(notes, kNotesWidth);
  for (std::size_t i = 0; i < lines.size(); ++i)
    b.text(70, 11.0 * static_cast<double>(i), lines[i], report::Font{"Arial", 8, false, true});
  // Lines are 11 apart with 3 left below the last one: three lines stand at 0, 11 and 22 in a band
  // 36 high.
  b.height = 11.0 * static_cast<double>(lines.size()) + 3;
  return b;
}

// Reads the CONTROL buffer, so the company row must be loaded first. Every code other than F or M
// gets the weekly date.
Date periodEnding(const std::string& period) {
  if (period == "F") return CONTROL.NEXT_PEND_F;
  if (period == "M") return CONTROL.NEXT_PEND_M;
  return CONTROL.NEXT_PEND_W;
}

}  // namespace

void PrintCashCurrent(const std::string& entryType, const std::string& billingPeriod) {
  CashReport r;
  r.reportDate = Date::today();
  (void)readCompanyRow();
  const std::string ending = longDate(periodEnding(billingPeriod));
  // The codes compared here are those offered by the drop list in PrintCashCurrentSel and stored
  // in the entry's TYPE. A type added to the list needs its own branch here, or its report prints
  // with an empty title and total caption.
  if (entryType == "CSH") {
    r.title = "Cash Receipts for the period ending " + ending;
    r.totalLit = "Total Cash Receipts for the period";
  } else if (entryType == "C/N") {
    r.title = "Credit Notes for the period ending " + ending;
    r.totalLit = "Total Credit Notes for the period";
  } else if (entryType == "JNL") {
    r.title = "Credit Journals for the period ending " + ending;
    r.totalLit = "Total Credit Journals for the period";
  }
  report::ReportRun run("PrintCashCurrent", r.layout, report::ReportRun::Variant::Plain);
  run.title = r.title;
  run.body = [&](report::ReportRun& rr) {
    // The current period's entries of the type in the order of the status-client key;
    // the client's billing period decides whether an entry is listed and totalled.
    if (ACCESS_PCJFILE.sendSql("SELECT p.* FROM pcjfile p JOIN custfile c ON c.CLIENT_CODE = p.CLIENT_CODE "
                               "WHERE p.STATUS = ? AND p.TYPE = ? AND c.BILLING_PER = ? "
                               "ORDER BY p.STATUS, p.CLIENT_CODE, p.TRAN_DATE, p.REFERENCE, p.REC_NO",
                               {"NEW", entryType, billingPeriod}) != Level::Benign)
      return;
    // A refused select has already returned, so it prints no total line; a select that finds no
    // entries goes on and prints REPTOT alone.
    long count = 0;
    while (ACCESS_PCJFILE.nextRow() == Level::Benign) {
      rr.showCount(++count);
      // The total adds the full amount of the entry, not its unallocated part, which is only shown
      // in its own column.
      r.totalAmt = r.totalAmt + PCJFILE.AMOUNT;
      rr.engine().print("PCJDET");
      // Clipping first makes notes of nothing but trailing blanks count as empty, so they add no
      // blank block under the entry.
      std::string notes = clip(std::string(PCJFILE.NOTES.view()));
      if (!notes.empty()) rr.engine().print(notesBand(notes));
    }
    rr.engine().print("REPTOT");
  };
  run.run();
}

void PrintCashCurrentSel() {
  ui::Window w("Print Payments/Cash Receipts", {0, 0, 200, 110});
  // Both start on a value the report accepts, so printing without touching the window gives the
  // weekly cash receipts. The controls write into these locals, and the print callback reads them
  // when it is called.
  std::string type = "CSH", period = "W";
  // The window's heading names what the drop list chooses: it is the list's prompt.
  ui::Control& types = ui::CriteriaFields(w).entry(
      ui::Criterion::dropList("TYPE2:Prompt", "Print Cash, Credit Notes or Credit Journals", "TYPE2",
                              Binding::local(type, 3), {"CSH", "C/N", "JNL"}));
  types.tip = "CSH: Cash receipts\nC/N: Credit notes\nJNL: Credit journals";
  billingPeriodOption(w, "PERIOD", "For", Binding::local(period, 1));
  report::ReportSelection sel("PrintCashCurrentSel", w);
  sel.setFirstField(&types);
  sel.print = [&] {
    PrintCashCurrent(type, period);
    return true;
  };
  sel.run();
}

}  // namespace vok::accounts
