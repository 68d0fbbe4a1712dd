// The driver revenue report's window ("Report Progress...") and bands.
#include "accounts/analysis/analysis_support.h"
#include "accounts/analysis/driver_revenue.h"
#include "accounts/reports/report_support.h"
#include "dictionary/library/glo.h"
#include "dictionary/tables/control.h"
#include "platform/base/text_util.h"
#include "platform/ui/message_window.h"
#include "services/reporting/report_run.h"
#include "services/settings/company_row.h"

namespace vok::accounts {

using report::Align;
using report::Band;
using ui::Binding;

namespace {

// Prints and exports what each driver was paid and what the jobs earned, either job by job or as
// one line per driver. PrintDriverRevenue lays out the bands, declares the window's fields and
// hands the run three callbacks: accepted reacts to a field, prepare settles the output, and body
// reads the rows, prints and exports them. The bands hold no data of their own: they read the
// local variables shown, detailed and the four sums at the moment a band is printed, so body must
// set these before it calls print.
constexpr const char* kDriverRevenueProcedure = "PrintDriverRevenue";
constexpr double kDriverRevenueWidth = 523;
const report::Font kSmall{"Arial", 8};
const report::Font kSmallBold{"Arial", 8, true};

// Used where a zero would only be clutter; the total bands call groupedAmount directly and so do
// show their zeros.
std::string blankWhenZero(const Decimal& d) { return d.isZero() ? std::string() : groupedAmount(d); }

}  // namespace

// The bands and callbacks capture these locals by reference, which works because run.run() is
// called at the end of this same function, while they all still exist.
void PrintDriverRevenue() {
  DriverRevenueSelection sel;
  ExportChoice exportChoice;
  DriverRevenueLine shown;
  Decimal driverPay, driverRevenue, reportPay, reportRevenue;
  bool detailed = false;
  Date reportDate = Date::today();
  (void)readCompanyRow();
  report::ReportOutput output = report::ReportOutput::previewThenPrint();
  const std::string folder = useReportFolder("Ad-Hoc Reports Folder", output);

  report::ReportLayout layout;
  Band& h = layout.header;
  std::string title;
  titleBlock(h, kDriverRevenueWidth, Binding::local(reportDate), kLongDate, Binding::local(title));
  // Code, name | date, client, service, from, to | cost, revenue.
  const double xs[] = {0, 50, 105, 160, 210, 300, 390, 460};
  const double ws[] = {48, 53, 53, 48, 88, 88, 68, 63};
  const char* heads[] = {"Date", "Client", "Service", "From", "to"};
  // These headings are computed and not fixed text because the layout is built before the operator
  // picks Detailed or Summary. The index is shifted by one since column 0 belongs to the driver
  // code and has no heading.
  for (int i = 0; i < 5; ++i)
    h.computed(
        xs[i + 1], 40, ws[i + 1], [&detailed, head = heads[i]] { return detailed ? head : ""; }, kSmallBold);
  h.text(xs[6], 40, "Cost", kSmallBold, ws[6], Align::Right)
      .text(xs[7], 40, "Revenue", kSmallBold, ws[7], Align::Right);
  h.line(0, 52, kDriverRevenueWidth, 52);
  h.height = 56;
  // This band serves both forms of the report: in the detailed one it is a heading with blank
  // amounts, in the summary it is the driver's whole line with cost and revenue.
  Band driver;
  driver.name = "DRIVERHEAD";
  driver.height = 13;
  driver
      .computed(
          xs[0], 0, 45, [&] { return std::to_string(shown.driver); }, kSmallBold, Align::Right)
      .computed(
          xs[1], 0, 200, [&] { return shown.name; }, kSmallBold)
      .computed(
          xs[6], 0, ws[6], [&] { return detailed ? std::string() : blankWhenZero(driverPay); }, kSmall,
          Align::Right)
      .computed(
          xs[7], 0, ws[7], [&] { return detailed ? std::string() : blankWhenZero(driverRevenue); }, kSmall,
          Align::Right);
  layout.add(driver);
  Band d;
  d.name = "DETAIL";
  d.height = 11;
  d.computed(
       xs[1], 0, ws[1], [&] { return dmy(shown.jobDate); }, kSmall)
      .computed(
          xs[2], 0, ws[2], [&] { return shown.client; }, kSmall)
      .computed(
          xs[3], 0, ws[3], [&] { return shown.service; }, kSmall)
      .computed(
          xs[4], 0, ws[4], [&] { return shown.from.substr(0, 20); }, kSmall)
      .computed(
          xs[5], 0, ws[5], [&] { return shown.to.substr(0, 20); }, kSmall)
      .computed(
          xs[6], 0, ws[6], [&] { return blankWhenZero(shown.pay); }, kSmall, Align::Right)
      .computed(
          xs[7], 0, ws[7], [&] { return groupedAmount(shown.revenue); }, kSmall, Align::Right);
  layout.add(d);
  Band dt;
  dt.name = "DRIVERTOTAL";
  dt.height = 18;
  dt.line(xs[6], 1, kDriverRevenueWidth, 1)
      .text(xs[4], 4, "Driver Total", kSmallBold)
      .computed(
          xs[6], 4, ws[6], [&] { return groupedAmount(driverPay); }, kSmallBold, Align::Right)
      .computed(
          xs[7], 4, ws[7], [&] { return groupedAmount(driverRevenue); }, kSmallBold, Align::Right);
  layout.add(dt);
  // The amounts start 10 further left and are 10 wider than in the other bands, which gives larger
  // totals room and keeps the right edge: 380 + 78 and 390 + 68 both end at 458.
  Band rt;
  rt.name = "REPORTTOTAL";
  rt.height = 22;
  rt.text(0, 6, "Report Totals", kBold)
      .line(0, 2, kDriverRevenueWidth, 2)
      .computed(
          xs[6] - 10, 6, ws[6] + 10, [&] { return groupedAmount(reportPay); }, kSmallBold, Align::Right)
      .computed(
          xs[7] - 10, 6, ws[7] + 10, [&] { return groupedAmount(reportRevenue); }, kSmallBold, Align::Right);
  layout.add(rt);

  report::ReportRun run(kDriverRevenueProcedure, layout, report::ReportRun::Variant::PausedPdfCapable);
  run.output = output;
  run.openPdfAfter = true;
  run.title = "Driver Revenue Report";
  ui::Window& w = run.window();
  w.title = "Report Progress...";
  declareRange(w, "Driver", Binding::local(sel.fromDriver), Binding::local(sel.toDriver), "@n5b");
  declareRange(w, "Date", Binding::local(sel.fromDate), Binding::local(sel.toDate), "@d6");
  ui::Control& option = w.option("REPORT_OPTION", "Report option", Binding::local(sel.option, 1));
  w.radio(option, "OPTION_D", "Detailed", "D");
  w.radio(option, "OPTION_S", "Summary", "S");
  report::declareOutputChoices(w, run.output);
  declareExportChoice(w, exportChoice);
  ui::Control& branchList = declareBranchChoice(w, sel.branch);
  exportChoice.allowed = mayExport(kDriverRevenueProcedure);
  if (!exportChoice.allowed) lockExportChoice(w);
  auto stem = [&] { return "DriverRevenue_" + ymd(sel.fromDate) + "_" + ymd(sel.toDate); };

  run.accepted = [&](report::ReportRun&, ui::Control& c) {
    if (c.id == branchList.id) {
      applyLoginBranch(sel.branch);
    } else if (c.name == "CREATE_PDF") {
      // Clearing the tick also clears the file name.
      run.output.fileName = run.output.createPdf ? folder + "/" + stem() + ".pdf" : std::string();
    } else if (c.name == "XLS_OR_CSV" || c.name == "XLS" || c.name == "CSV") {
      if (clip(exportChoice.name).empty()) return;  // no name: no export
      if (exportChoice.type.empty()) {
        ui::message("Select export file type or clear the file name field.", "Information");
        return;
      }
      exportChoice.name = folder + "/" + stem() + (exportChoice.type == "XLS" ? ".xlsx" : ".CSV");
    }
    w.display();
  };
  // A preview also switches printing on, so that the previewed report can go on to the printer.
  run.prepare = [&](report::ReportRun& r) {
    r.window().updateAll();
    if (run.output.preview) run.output.print = 1;
    detailed = sel.option == "D";
  };
  run.body = [&](report::ReportRun& r) {
    // Applied here as well as in accepted, since the operator may start the run without touching
    // the branch list.
    applyLoginBranch(sel.branch);
    detailed = sel.option == "D";
    AnalysisExport out;
    // The column headings must match the cells that out.line writes further down: nine for the
    // detailed form, four for the summary.
    if (detailed)
      openExport(out, exportChoice, folder,
                 {"Driver", "Name", "Job Date", "Client", "Service", "From", "To", "Cost", "Revenue"},
                 "Driver,Name,Jobs Date,Client,Service,From,To,Cost,Revenue");
    else
      openExport(out, exportChoice, folder, {"Driver", "Name", "Cost", "Revenue"}, "");
    std::vector<DriverRevenueLine> lines;
    (void)selectDriverRevenue(sel, lines);  // a refused select was told; the totals print as zero
    reportPay = reportRevenue = Decimal(0).rescaled(2);
    long count = 0;
    bool first = true;
    int current = 0;
    // Closes the driver before the current row. In the detailed form a driver whose cost and
    // revenue both come to zero gets no total, unless it is the last one, whose total is printed
    // regardless.
    auto endDriver = [&](bool last) {
      if (first) return;
      if (detailed && (last || !driverPay.isZero() || !driverRevenue.isZero()))
        r.engine().print("DRIVERTOTAL");
    };
    for (const DriverRevenueLine& l : lines) {
      r.showCount(++count);
      // A new driver is recognised by a change of number, so the rows must arrive grouped by
      // driver. The first flag is needed because current starts at 0, which alone would miss a
      // first driver numbered 0.
      if (first || l.driver != current) {
        endDriver(false);
        first = false;
        current = l.driver;
        // Must come after endDriver, which still prints the sums of the driver before.
        driverPay = driverRevenue = Decimal(0).rescaled(2);
        shown = l;
        if (detailed) r.engine().print("DRIVERHEAD");
      }
      shown = l;
      // Take driver 7 with two jobs, costs 80 and 40, revenues 100 and 60, then driver 9 with one
      // job of zeros. Driver 7 gets a total of 120.00 and 160.00, driver 9 as the last one a total
      // of zeros, and the report totals stay at 120.00 and 160.00.
      driverPay = driverPay + l.pay;
      driverRevenue = driverRevenue + l.revenue;
      reportPay = reportPay + l.pay;
      reportRevenue = reportRevenue + l.revenue;
      if (detailed) {
        r.engine().print("DETAIL");
        out.line({ExportCell::number(Decimal(l.driver), 0, std::to_string(l.driver)), ExportCell::of(l.name),
                  ExportCell::day(l.jobDate).quotedInCsv(), ExportCell::of(l.client),
                  ExportCell::of(l.service), ExportCell::of(l.from), ExportCell::of(l.to),
                  ExportCell::plain(l.pay, 2), ExportCell::plain(l.revenue, 2)});
      } else {
        // Printed once per row read and after the sums are raised, so the line shows the driver's
        // full amounts when the select yields one row per driver.
        r.engine().print("DRIVERHEAD");  // the driver's line
        out.line({ExportCell::number(Decimal(l.driver), 0, std::to_string(l.driver)), ExportCell::of(l.name),
                  ExportCell::plain(l.pay, 2), ExportCell::plain(l.revenue, 2)});
      }
    }
    endDriver(true);
    if (detailed && first) {
      // No line at all: a driver total of zeros.
      driverPay = driverRevenue = Decimal(0).rescaled(2);
      r.engine().print("DRIVERTOTAL");
    }
    r.engine().print("REPORTTOTAL");
    finishExport(out);
  };
  run.run();
}

}  // namespace vok::accounts
