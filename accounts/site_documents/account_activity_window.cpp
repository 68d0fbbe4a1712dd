// The account activity reports' paused progress window: the date range (and in the
// second variant a client), the PDF and print choices and the export file.
#include <string>

#include "accounts/reports/invoices_billed.h"
#include "accounts/reports/report_support.h"
#include "accounts/site_documents/account_activity.h"
#include "dictionary/library/glo.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/report/report_layout.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "services/reporting/output_choices.h"
#include "services/reporting/report_run.h"
#include "services/settings/company_row.h"
#include "services/settings/folders.h"

namespace vok::site {

using ui::Binding;

namespace {

// Runs either account activity export from one progress window and shares the whole flow between
// the two variants. The variant number picks the procedure name, adds the client field for variant
// 2 and travels on in the request. The window's fields are bound to local variables that the
// callbacks capture by reference, so the run has to finish before this function returns. Accepting
// a choice builds a file name from the dates, prepare settles the range, and body hands the values
// to exportActivity, while the report itself prints only a blank line.
void runActivityReport(int variant) {
  const char* procedure = variant == 1 ? "PrintActivityReport_ZENTA" : "PrintActivityReport2_ZENTA";
  Date from, to, reportDate = Date::today();
  std::string client, type, exportName;
  (void)readCompanyRow();
  const std::string folder = clip(GET_FOLDER_NAME("Folder - Account Activity Reports"));
  // A missing folder only brings up the warning: the window still opens, and the names built below
  // still point into that folder.
  if (!CHECK_DIRECTORY_EXISTENCE(folder))
    ui::message(
        "Folder " + folder +
            " does not exit. You will need to create this as it is required for storing the report files.",
        "Warning", Icon::Exclamation);

  report::ReportLayout layout;
  layout.landscape = true;
  layout.header.height = 20;
  layout.header.computed(0, 0, 200, [&reportDate] { return formatDate(reportDate, "@d8"); }, {"Arial", 9});
  layout.header.text(layout.pageWidth() - 150, 0, "Page", {"Arial", 9})
      .pageNumber(layout.pageWidth() - 120, 0, 40);
  layout.add(report::Band::blankLine(12));

  report::ReportRun run(procedure, layout, report::ReportRun::Variant::PausedPdfCapable);
  run.output.folder = folder;
  ui::Window& w = run.window();
  w.title = "Accounts Activity Report";
  if (variant == 2) {
    ui::Control& c = ui::CriteriaFields(w).entry(
        {"ClientPrompt", "Client Code", "CLIENT_CODE", Binding::local(client, 100), "@s20"});
    c.tip = "Leave it empty means generating report for all clients within the specified date range.";
  }
  ui::CriteriaFields(w).entries({{"FromPrompt", "From Date", "FR_DATE", Binding::local(from), "@d6b"},
                                 {"ToPrompt", "To Date", "TO_DATE", Binding::local(to), "@d6b"}});
  report::declareOutputChoices(w, run.output);
  ui::Control& typeOption = w.option("XLS_OR_CSV", "Export report to", Binding::local(type, 3));
  w.radio(typeOption, "XLS", "XLS - Native Excel file format", "XLS");
  w.radio(typeOption, "CSV", "CSV - Comma Separated Values file format", "CSV");
  ui::CriteriaFields(w).entry(
      {"FileNamePrompt", "File Name", "EXP_FILE_NAME", Binding::local(exportName, 255), ""});
  run.title = "Accounts Activity Report";
  // Reads the dates at the moment it is called, so each file name carries the range as it stands
  // in the window then.
  auto stem = [&] { return formatDate(from, "@d12") + "_" + formatDate(to, "@d12"); };
  run.accepted = [&](report::ReportRun&, ui::Control& c) {
    if (c.name == "CREATE_PDF") {
      // Both file names are built from the dates, so without a From date the choice is undone and
      // the user is told why.
      if (from.empty()) {
        ui::message("Enter a date range.", "Information");
        run.output.createPdf = 0;
      } else {
        run.output.fileName = folder + "/Account_Activity_" + stem() + ".pdf";
      }
    } else if (c.name == "XLS_OR_CSV") {
      if (from.empty()) {
        ui::message("Enter a date range.", "Information");
        type.clear();
      } else if (type.empty()) {
        ui::message("Select export file type.", "Information");
      } else {
        // Replaces whatever name was in the field. Variant 2 with client ABC and type XLS gives
        // Account_Activity_ABC_, the two dates and .xlsx; variant 1 leaves the client part out.
        const std::string who = variant == 2 && !clip(client).empty() ? clip(client) + "_" : "";
        exportName = folder + "/Account_Activity_" + who + stem() + (type == "XLS" ? ".xlsx" : ".csv");
      }
    }
    w.display();
  };
  run.prepare = [&](report::ReportRun& r) {
    r.window().updateAll();
    // A preview counts as a print request, so ticking only the preview still sets print to 1.
    if (run.output.preview) run.output.print = 1;
    // A blank To date means a single day: From 3 May with no To exports 3 May to 3 May.
    if (to.empty()) to = from;
  };
  run.body = [&](report::ReportRun& r) {
    ActivityRequest req;
    req.variant = variant;
    req.from = from;
    req.to = to;
    req.client = client;
    req.type = type;
    // A blank name is passed on as an empty file name, and only a name that was entered goes
    // through exportPath.
    req.file = clip(exportName).empty() ? std::string() : accounts::exportPath(exportName, folder, type);
    // An entered name that comes back empty from exportPath is reported here and the export is not
    // started. The message uses the entered name, since req.file has nothing to show.
    if (!clip(exportName).empty() && req.file.empty())
      ui::message("The export file " + clip(exportName) + " could not be written.", "Export",
                  Icon::Exclamation);
    else if (!exportActivity(req, [&r](long n) { r.showCount(n); }))
      ui::message("The export file " + req.file + " could not be written.", "Export", Icon::Exclamation);
    // Printed whether or not the export succeeded; the jobs themselves go to the file, not to this
    // report.
    r.engine().print("BLANKLINE");
  };
  run.run();
}

}  // namespace

void PrintActivityReport_ZENTA() { runActivityReport(1); }
void PrintActivityReport2_ZENTA() { runActivityReport(2); }

}  // namespace vok::site
