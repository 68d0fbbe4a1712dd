/*
 * Prints a listing of the pendsum rows of one period end, one detail line for each row read. A
 * selection window gathers the date, type and billing period and passes them to the printing
 * function, which runs the select inside the report run's body callback. Layout and data meet in
 * one struct: the bands are bound to its members, so each row is copied into them before its band
 * is printed.
 */
#include <string>

#include "accounts/reports/period_end_reports.h"
#include "accounts/reports/report_support.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/pendsum.h"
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

// The bands hold bindings to this object's own members, so it has to stay at one address and
// outlive the run; a copy would still print from the old members.
struct PendReport {
  Date reportDate;
  std::string title;
  std::string description;
  Dec<11, 2> amount;
  report::ReportLayout layout;

  PendReport() {
    titleBlock(layout.header, layout.pageWidth() - 72, Binding::local(reportDate), kLongDate,
               Binding::local(title));
    layout.header.line(0, 32, layout.pageWidth() - 72, 32);
    layout.header.height = 40;
    Band detail;
    detail.name = "DETAIL";
    detail.height = 13;
    detail.value(40, 0, 260, Binding::local(description, 40), "", kBody)
        .value(310, 0, 110, Binding::local(amount), kBigAmount, kBody, Align::Right);
    layout.add(detail);
    layout.add(Band::blankLine(13)).name = "BLANKLINE";
  }
};

}  // namespace

void PrintPendReport(Date pendDate, const std::string& billingPeriod, const std::string& type) {
  PendReport r;
  r.reportDate = Date::today();
  // Any type other than "C" or "D" leaves the title empty.
  if (type == "C")
    r.title = "Client Period End Report - for Period Ending " + longDate(pendDate);
  else if (type == "D")
    r.title = "Driver Period End Report - for Period Ending " + longDate(pendDate);
  report::ReportRun run("PrintPendReport", r.layout, report::ReportRun::Variant::Plain);
  run.title = r.title;
  run.body = [&](report::ReportRun& rr) {
    (void)readCompanyRow();
    // The key's order within one period end: date, type, billing period, sequence.
    if (ACCESS_PENDSUM.sendSql(
            "SELECT * FROM pendsum WHERE PEND_DATE = ? AND TYPE = ? AND BILLING_PERIOD = ? ORDER BY SEQ",
            {pendDate.toSql(), type, billingPeriod}) != Level::Benign)
      return;
    // The loop ends at the first level that is not Benign.
    while (ACCESS_PENDSUM.nextRow() == Level::Benign) {
      r.description = PENDSUM.DESCRIPTION.clip();
      r.amount = PENDSUM.AMOUNT;
      rr.engine().print("DETAIL");
      // A row marked "B" is followed by an empty band 13 high, which sets it apart from the next
      // row.
      if (PENDSUM.PRINT_ACTION == "B") rr.engine().print("BLANKLINE");
    }
  };
  run.run();
}

void PrintPendReportSel() {
  ui::Window w("Print Period End Report", {0, 0, 220, 130});
  std::string type = "C", period = "W";
  Date date;
  w.string("Intro", "Print Period End Summary Report for the selected period");
  ui::Control& dateEntry = ui::CriteriaFields(w).entry(
      {"DatePrompt", "Period End Date to Print", "PEND_DATE", Binding::local(date), "@d6"});
  billingPeriodOption(w, "PERIOD", "Period Closed", Binding::local(period, 1));
  ui::Control& typeOption = w.option("TYPE", "Type", Binding::local(type, 1));
  w.radio(typeOption, "TYPE_C", "Client", "C");
  w.radio(typeOption, "TYPE_D", "Driver", "D");
  report::ReportSelection sel("PrintPendReportSel", w, true);
  sel.setFirstField(&dateEntry);
  sel.print = [&] {
    // The select compares BILLING_PERIOD for equality, so a left-over "W" would become part of the
    // search for a driver period end.
    if (type == "D") period.clear();  // a driver period end has no billing period
    PrintPendReport(date, period, type);
    return true;
  };
  sel.run();
}

}  // namespace vok::accounts
