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

namespace vok::accounts {

using ui::Binding;

namespace {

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
  readCompany();
  const std::string folder = useReportFolder("Revenue And Profit Reports");
  GLO.CREATE_PDF = 0;
  GLO.PREVIEW = 1;
  GLO.PRINT_IT = 1;

  RevenueProfitPrinter printer;
  report::ReportRun run(kRevenueProfitProcedure, printer.layout(),
                        report::ReportRun::Variant::PausedPdfCapable);
  run.title = "Revenue & Profit Report";
  ui::Window& w = run.window();
  w.title = "Revenu & Profit Report";
  const ui::Control& clients = w.group("ClientGroup", "Client Range");
  w.prompt("FrClientPrompt", "From");
  w.entry("FR_CLIENT", Binding::local(sel.fromClient, 10), "@s10");
  w.prompt("ToClientPrompt", "To");
  w.entry("TO_CLIENT", Binding::local(sel.toClient, 10), "@s10");
  inGroup(w, clients, {"FrClientPrompt", "FR_CLIENT", "ToClientPrompt", "TO_CLIENT"});
  const ui::Control& dates = w.group("DateGroup", "Date Range");
  w.prompt("FrDatePrompt", "From");
  w.entry("FR_DATE", Binding::local(sel.fromDate), "@d6");
  w.prompt("ToDatePrompt", "To");
  w.entry("TO_DATE", Binding::local(sel.toDate), "@d6");
  inGroup(w, dates, {"FrDatePrompt", "FR_DATE", "ToDatePrompt", "TO_DATE"});
  const ui::Control& drivers = w.group("DriverGroup", "Driver Range");
  w.prompt("FrDriverPrompt", "From");
  w.entry("FR_DRIVER", Binding::local(sel.fromDriver), "@n5b");
  w.prompt("ToDriverPrompt", "To");
  w.entry("TO_DRIVER", Binding::local(sel.toDriver), "@n5b");
  inGroup(w, drivers, {"FrDriverPrompt", "FR_DRIVER", "ToDriverPrompt", "TO_DRIVER"});
  ui::Control& by = w.option("REPORT_BY", "Report For", Binding::local(sel.reportBy, 1));
  w.radio(by, "BY_CLIENT", "Client", "C");
  w.radio(by, "BY_DRIVER", "Driver", "D");
  declareOutputChoices(w);
  declareExportChoice(w, exportChoice);
  exportChoice.allowed = mayExport(kRevenueProfitProcedure);
  if (!exportChoice.allowed) lockExportChoice(w);

  run.accepted = [&](report::ReportRun&, ui::Control& c) {
    if (c.name == "CREATE_PDF") {
      GLO.PDF_FILENAME = folder + "/" + stem(sel) + ".pdf";
      w.display();
    } else if (c.name == "XLS_OR_CSV" || c.name == "XLS" || c.name == "CSV") {
      if (exportChoice.type.empty()) {
        ui::message("Select export file type.", "Information");
        return;
      }
      exportChoice.name = folder + "/" + stem(sel) + (exportChoice.type == "XLS" ? ".xlsx" : ".CSV");
      w.display();
    }
  };
  run.prepare = [&](report::ReportRun& r) {
    r.window().updateAll();
    if (GLO.PREVIEW) GLO.PRINT_IT = 1;  // a confirmed preview prints
  };
  run.body = [&](report::ReportRun& r) {
    sel.applyDefaults(Date::today());
    r.window().display();
    printer.byDriver = sel.reportBy == "D";
    AnalysisExport out;
    openExport(out, exportChoice, folder,
               {"Client Code", "Client Name", "Service", "Client Charge", "Cost", "# Jobs", "% Profit"},
               "Client,Name,Service,Charge,Cost,# Jobs,% Profit");
    std::vector<RevenueLine> lines;
    (void)selectRevenueLines(sel, lines);  // a refused select was told; the totals print as zero
    r.showCount(static_cast<long>(lines.size()));
    printer.print(r.engine(), lines, &out);
    finishExport(out);
  };
  run.run();
}

}  // namespace vok::accounts
