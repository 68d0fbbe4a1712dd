// The revenue and profit report's window ("Revenu & Profit Report"): criteria, output
// and export on its paused progress window.
#include "accounts/analysis/analysis_support.h"
#include "accounts/analysis/revenue_profit.h"
#include "accounts/reports/report_support.h"
#include "dictionary/library/glo.h"
#include "platform/base/text_util.h"
#include "platform/report/file_name_parts.h"
#include "platform/ui/message_window.h"
#include "services/reporting/report_run.h"
#include "services/settings/company_row.h"

namespace vok::accounts {

using ui::Binding;

namespace {

// Keeps the report's criteria in local variables, binds them to the run's window and leaves the
// work to three callbacks that capture those locals by reference. Accepting a control may build a
// file name, preparing settles the output, and the body completes the criteria, selects the lines
// and has the printer print and export them in one pass. The run starts as the last statement, so
// the printer and the locals outlive it.
constexpr const char* kRevenueProfitProcedure = "PrintRevenueProfit";

std::string stem(const RevenueProfitSelection& s) {
  // As the report always named them: no separator between the second code and the first date.
  return "Revenue_Profit_" + report::safeFileNamePart(clip(s.fromClient)) + "_" +
         report::safeFileNamePart(clip(s.toClient)) + s.fromDate.toSql() + "_" + s.toDate.toSql();
}

}  // namespace

void PrintRevenueProfit() {
  RevenueProfitSelection sel;
  ExportChoice exportChoice;
  (void)readCompanyRow();
  report::ReportOutput output = report::ReportOutput::previewThenPrint();
  const std::string folder = useReportFolder("Revenue And Profit Reports", output);

  RevenueProfitPrinter printer;
  // The run works from the printer's own layout, whose bands read the printer's fields, so the
  // printer is declared first and goes away last.
  report::ReportRun run(kRevenueProfitProcedure, printer.layout(),
                        report::ReportRun::Variant::PausedPdfCapable);
  // The folder is settled on the local output before this copy; from here on the window's choices
  // and the callbacks work on run.output.
  run.output = output;
  run.title = "Revenue & Profit Report";
  ui::Window& w = run.window();
  w.title = "Revenu & Profit Report";
  declareRange(w, "Client", Binding::local(sel.fromClient, 10), Binding::local(sel.toClient, 10), "@s10");
  declareRange(w, "Date", Binding::local(sel.fromDate), Binding::local(sel.toDate), "@d6");
  declareRange(w, "Driver", Binding::local(sel.fromDriver), Binding::local(sel.toDriver), "@n5b");
  ui::Control& by = w.option("REPORT_BY", "Report For", Binding::local(sel.reportBy, 1));
  w.radio(by, "BY_CLIENT", "Client", "C");
  w.radio(by, "BY_DRIVER", "Driver", "D");
  report::declareOutputChoices(w, run.output);
  declareExportChoice(w, exportChoice);
  exportChoice.allowed = mayExport(kRevenueProfitProcedure);
  if (!exportChoice.allowed) lockExportChoice(w);

  run.accepted = [&](report::ReportRun&, ui::Control& c) {
    if (c.name == "CREATE_PDF") {
      run.output.fileName = folder + "/" + stem(sel) + ".pdf";
      w.display();
    } else if (c.name == "XLS_OR_CSV" || c.name == "XLS" || c.name == "CSV") {
      // Without a type there is no telling which extension to use, so the earlier export name is
      // left as it was.
      if (exportChoice.type.empty()) {
        ui::message("Select export file type.", "Information");
        return;
      }
      // "XLS" gives a name ending in .xlsx; every other type gives .CSV.
      exportChoice.name = folder + "/" + stem(sel) + (exportChoice.type == "XLS" ? ".xlsx" : ".CSV");
      w.display();
    }
  };
  run.prepare = [&](report::ReportRun& r) {
    r.window().updateAll();
    if (run.output.preview) run.output.print = 1;  // a confirmed preview prints
  };
  run.body = [&](report::ReportRun& r) {
    // Must come before the select, which puts the dates into its conditions without testing them
    // for blank; the display then shows the completed range.
    sel.applyDefaults(Date::today());
    r.window().display();
    // Uses the same test as the select, so the export treats the code as a number only when the
    // lines hold driver codes.
    printer.byDriver = sel.reportBy == "D";
    AnalysisExport out;
    openExport(out, exportChoice, folder,
               {"Client Code", "Client Name", "Service", "Client Charge", "Cost", "# Jobs", "% Profit"},
               "Client,Name,Service,Charge,Cost,# Jobs,% Profit");
    std::vector<RevenueLine> lines;
    (void)selectRevenueLines(sel, lines);  // a refused select was told; the totals print as zero
    r.showCount(static_cast<long>(lines.size()));
    printer.print(r.engine(), lines, &out);
    // Comes after the printing because the report total is the last row written to the export.
    finishExport(out);
  };
  run.run();
}

}  // namespace vok::accounts
