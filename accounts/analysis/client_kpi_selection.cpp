// The KPI workbook's selection window ("Create KPI report as an Excel file (XLS)"):
// client, dates, recipient, file name and, in the standard edition, grouping; "Start"
// runs the edition's workbook and the window stays open for further runs.
#include "accounts/analysis/analysis_support.h"
#include "accounts/analysis/client_kpi.h"
#include "dictionary/library/glo.h"
#include "dictionary/tables/custfile.h"
#include "platform/base/text_util.h"
#include "platform/report/file_name_parts.h"
#include "platform/table/levels.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/request.h"
#include "services/reporting/report_selection.h"
#include "services/settings/folders.h"
#include "services/windows/selection_windows.h"

namespace vok::accounts {

using ui::Binding;

void ClientKpiExcelSel() {
  std::string client, emailTo, fileName, group = "W";
  Date from, to;
  const bool siteEdition = GLO.SYSTEM_VERSION.clip() == "ZENTA";
  ui::Window w("Create KPI report as an Excel file (XLS)", {0, 0, 260, 160});
  ui::Control& clientEntry = ui::CriteriaFields(w).entry(
      {"ClientPrompt", "Client Code", "FOR_CLIENT", Binding::local(client, 10), "@s10"});
  w.string("ClientNote1", "Leave blank to report");
  w.string("ClientNote2", "for all clients");
  ui::CriteriaFields(w).entries({{"FromPrompt", "From Date", "FR_DATE", Binding::local(from), "@d6"},
                                 {"ToPrompt", "To Date", "TO_DATE", Binding::local(to), "@d6"}});
  ui::Control& email = ui::CriteriaFields(w).entry(
      {"EmailPrompt", "Email To", "EMAIL_ADDR", Binding::local(emailTo, 60), "@s60"});
  ui::CriteriaFields(w).entry(
      {"FilePrompt", "Excel File Name", "FILE_NAME", Binding::local(fileName, 255), ""});
  ui::Control& grouping = w.option("GROUP_FLAG", "Group Jobs", Binding::local(group, 1));
  w.radio(grouping, "GROUP_D", "Daily", "D");
  w.radio(grouping, "GROUP_W", "Weekly", "W");
  report::ReportSelection sel("ClientKpiExcelSel", w);
  w["Print"].text = "&Start";
  const bool mayWrite = mayExport("ClientKpiExcel");
  // the workbook carries the clients' figures out
  if (!mayWrite) w.disable(w["Print"], "Your login does not have the right to export.");

  sel.defaults = [&] {
    if (siteEdition) {
      group = "D";
      for (ui::Control& c : w.controls())
        if (c.id == grouping.id || c.parent == grouping.id) c.hidden = true;
    }
  };
  // The default name, once both dates are known; a name typed is kept, its extension
  // made the workbook's.
  auto defaultName = [&] {
    if (from.empty() || to.empty()) return true;
    if (clip(fileName).empty()) {
      const std::string folder = clip(GET_FOLDER_NAME("Client KPI in Excel Format"));
      if (!CHECK_DIRECTORY_EXISTENCE(folder)) {
        ui::message("Cannot create specified folder. Either create it manually or try another folder.",
                    "Warning", Icon::Exclamation);
        return false;
      }
      fileName =
          folder + "/" +
          (clip(client).empty() ? std::string("ALL_CLIENTS") : report::safeFileNamePart(clip(client))) + "_" +
          ymd(from) + "_" + ymd(to) + "_KPI";
    }
    fileName = kpiFileName(fileName);
    w.display();
    return true;
  };
  sel.fieldAccepted = [&](ui::Control& c) {
    if (c.id == clientEntry.id) {
      if (!defaultName()) return;
      const std::string typed = clip(client);
      if (typed.empty()) return;  // all clients
      CUSTFILE = {};
      CUSTFILE.CLIENT_CODE = typed;
      if (ACCESS_CUSTFILE.tryFetch(CUSTFILE.CODE_KEY) != Level::Benign) {
        SELECTCUSTFILE_SQL(typed);
        if (GLOBALRESPONSE != ui::response::Completed) {
          w.focus = clientEntry.id;
          return;
        }
        client = CUSTFILE.CLIENT_CODE.clip();
      }
      if (clip(emailTo).empty()) {
        emailTo = clip(std::string(CUSTFILE.EMAIL_KPI_TO_ADDRESS.view()));
        w.display(email);
      }
      w.display();
    } else if (c.name == "FR_DATE" || c.name == "TO_DATE") {
      (void)defaultName();  // a folder that cannot be made was told
    }
  };
  sel.print = [&] {
    if (clip(fileName).empty()) return false;
    if (siteEdition)
      (void)ClientKpiExcel_ZENTA("", from, to, fileName, emailTo, group, 1, client);
    else
      (void)ClientKpiExcel("", from, to, fileName, emailTo, group, 0, client);
    return false;  // the window stays open for further runs
  };
  sel.run();
}

}  // namespace vok::accounts
