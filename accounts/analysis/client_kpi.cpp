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

constexpr const char* kProcedure = "ClientKpiExcel";

// The work of one run; answers the workbook written.
std::string makeWorkbook(std::string_view caller, Date from, Date to, std::string_view fileName,
                         std::string_view emailTo, bool weekly, std::string_view client) {
  // The client, from a cleared buffer: nothing of an earlier client is carried over.
  CUSTFILE = {};
  std::string code = clip(client);
  if (code.empty()) {
    CUSTFILE.CLIENT_CODE = "*ALL";
    CUSTFILE.NAME = "*** ALL CLIENTS ***";
  } else {
    CUSTFILE.CLIENT_CODE = code;
    if (ACCESS_CUSTFILE.tryFetch(CUSTFILE.CODE_KEY) != table::level::Benign) {
      CUSTFILE = {};
      CUSTFILE.CLIENT_CODE = code;
    }
  }
  KpiFigures figures;
  (void)selectKpiFigures(code, from, to, weekly, false, figures);  // refused: told; the workbook has no jobs
  const std::string name = kpiFileName(fileName);
  if (name.empty()) return {};
  if (!mayExport(kProcedure)) {
    ui::message("You do not have the right to export this report.", "Warning", Icon::Exclamation);
    return {};
  }
  const std::string path = exportPath(name, clip(GET_FOLDER_NAME("Client KPI in Excel Format")), "XLS");
  XlsxSheet book;
  if (path.empty() || !book.open(path, "Job Types")) {
    ui::message("The export file " + name + " could not be written.", "Export", Icon::Exclamation);
    return {};
  }
  writeKpiSheets(book, figures, weekly);
  if (!book.finish()) {
    ui::message("The export file " + path + " could not be written.", "Export", Icon::Exclamation);
    return {};
  }
  if (clip(emailTo).empty()) return path;
  GLO.EMAILCC = "";
  GLO.EMAILBCC = "";
  GLO.EMAILMESSAGETEXT = "";
  GLO.EMAILFILELIST = path;
  GLO.EMAILSUBJECT = "KPI report for: " + CUSTFILE.NAME.clip();
  GLO.EMAILTO = clip(emailTo);
  if (caller == "voksched") {
    std::string sender = clip(GET_SYSTABLE_VALUE("voksched sender email address"));
    GLO.EMAILFROM = sender.empty() ? "admin@" + clip(std::string(GLO.DOMAINNAME.view())) : sender;
  }
  (void)EMAIL_SEND_AUTO(GLO.EMAILSERVER.view(), std::to_string(GLO.EMAILPORT), GLO.EMAILFROM.view(),
                        GLO.EMAILTO.view(), GLO.EMAILSUBJECT.view(), GLO.EMAILCC.view(), GLO.EMAILBCC.view(),
                        GLO.EMAILFILELIST.view(), GLO.EMAILMESSAGETEXT.view());  // a failure is logged
  return path;
}

}  // namespace

std::string ClientKpiExcel(std::string_view caller, Date from, Date to, std::string_view fileName,
                           std::string_view emailTo, std::string_view group, std::uint8_t hidden,
                           std::string_view client) {
  GLO.CREATE_PDF = 0;
  GLO.PREVIEW = 0;
  GLO.PRINT_IT = 0;
  EMAIL_SETUP();
  const bool weekly = group != "D";
  if (hidden) return makeWorkbook(caller, from, to, fileName, emailTo, weekly, client);
  // A visible run shows its progress window while it works; nothing is printed.
  std::string written;
  report::ReportLayout layout;
  report::ReportRun run(kProcedure, layout, report::ReportRun::Variant::Plain);
  run.window().title = "Create KPI report as an Excel file (XLS)";
  run.body = [&](report::ReportRun& r) {
    r.showCount(0, "Reading the jobs");
    written = makeWorkbook(caller, from, to, fileName, emailTo, weekly, client);
  };
  run.run();
  return written;
}

}  // namespace vok::accounts
