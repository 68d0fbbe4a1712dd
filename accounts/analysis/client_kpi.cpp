/*
 * Produces the KPI workbook by reading the client, selecting the job figures and handing a sheet
 * writer to saveKpiWorkbook. ClientKpiExcel calls makeWorkbook directly for a hidden run, or from
 * the body of a report run when progress is to be shown. Both ways leave the chosen client, or an
 * all-clients entry, in the global CUSTFILE buffer.
 */
#include "accounts/analysis/client_kpi.h"

#include <algorithm>
#include <cctype>

#include "accounts/analysis/analysis_support.h"
#include "accounts/analysis/kpi_figures.h"
#include "accounts/analysis/kpi_workbook.h"
#include "accounts/reports/invoices_billed.h"
#include "dictionary/library/glo.h"
#include "dictionary/tables/custfile.h"
#include "platform/base/text_util.h"
#include "platform/table/levels.h"
#include "platform/ui/message_window.h"
#include "services/mail/email_send.h"
#include "services/mail/email_setup.h"
#include "services/reporting/report_run.h"
#include "services/settings/folders.h"
#include "services/settings/settings_access.h"

namespace vok::accounts {

// The extension is matched on a lower-case copy, so the rest of the name keeps its case:
// "Kpi_May.CSV" becomes "Kpi_May.xlsx".
std::string kpiFileName(std::string_view name) {
  std::string base = clip(name);
  std::string lower = base;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (std::string ext : {".xlsx", ".xls", ".csv"})
    if (lower.size() > ext.size() && lower.compare(lower.size() - ext.size(), ext.size(), ext) == 0) {
      base.resize(base.size() - ext.size());
      break;
    }
  return base.empty() ? std::string() : base + ".xlsx";
}

namespace {

constexpr const char* kClientKpiProcedure = "ClientKpiExcel";

// The work of one run; answers the workbook written.
std::string makeWorkbook(std::string_view caller, Date from, Date to, std::string_view fileName,
                         std::string_view emailTo, bool weekly, std::string_view client) {
  // The client, from a cleared buffer: nothing of an earlier client is carried over.
  CUSTFILE = {};
  std::string code = clip(client);
  if (code.empty()) {
    // These values label the buffer only; the code passed to the selection stays blank.
    CUSTFILE.CLIENT_CODE = "*ALL";
    CUSTFILE.NAME = "*** ALL CLIENTS ***";
  } else {
    CUSTFILE.CLIENT_CODE = code;
    // An unknown code does not stop the run: the buffer keeps the code alone and the figures are
    // still selected by it.
    if (ACCESS_CUSTFILE.tryFetch(CUSTFILE.CODE_KEY) != Level::Benign) {
      CUSTFILE = {};
      CUSTFILE.CLIENT_CODE = code;
    }
  }
  KpiFigures figures;
  (void)selectKpiFigures(code, from, to, weekly, false, figures);  // refused: told; the workbook has no jobs
  const std::string name = kpiFileName(fileName);
  // A blank name ends the run with an empty answer, after the selection has already run.
  if (name.empty()) return {};
  // The writer holds the figures by reference, so they must outlive this call.
  return saveKpiWorkbook(name, caller, emailTo,
                         [&](XlsxSheet& book) { writeKpiSheets(book, figures, weekly); });
}

}  // namespace

std::string ClientKpiExcel(std::string_view caller, Date from, Date to, std::string_view fileName,
                           std::string_view emailTo, std::string_view group, std::uint8_t hidden,
                           std::string_view client) {
  EMAIL_SETUP();
  // Any group other than "D", a blank one included, counts as weekly.
  const bool weekly = group != "D";
  if (hidden) return makeWorkbook(caller, from, to, fileName, emailTo, weekly, client);
  // A visible run shows its progress window while it works; nothing is printed.
  std::string written;
  report::ReportLayout layout;
  report::ReportRun run(kClientKpiProcedure, layout, report::ReportRun::Variant::Plain);
  run.window().title = "Create KPI report as an Excel file (XLS)";
  run.body = [&](report::ReportRun& r) {
    r.showCount(0, "Reading the jobs");
    // The result leaves the body through this captured variable, which stays empty if the body
    // never runs.
    written = makeWorkbook(caller, from, to, fileName, emailTo, weekly, client);
  };
  run.run();
  return written;
}

}  // namespace vok::accounts
