// "Print Client Activity": one client with the operator's outputs, or every client of a
// range set up for activity e-mail with both files, each e-mailed to its recipients.
#include "accounts/documents/client_activity.h"
#include "accounts/documents/document_support.h"
#include "accounts/reports/report_support.h"
#include "dictionary/library/glo.h"
#include "dictionary/reads/custfile.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/inv.h"
#include "platform/base/text_util.h"
#include "platform/report/file_name_parts.h"
#include "platform/table/levels.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "services/mail/email_send.h"
#include "services/mail/email_setup.h"
#include "services/pricing/sql_rows.h"
#include "services/reporting/report_run.h"
#include "services/reporting/report_selection.h"
#include "services/settings/folders.h"
#include "services/settings/settings_access.h"

namespace vok::documents {

namespace {

struct Saved {
  const char* setting;
  std::string* field;
};

// Year, month and day as one number: 1 March 2024 gives 20240301, so file names sort by date.
std::string ymd(Date d) { return std::to_string(d.year() * 10000 + d.month() * 100 + d.day()); }

// Sends one file of a client's report when the client is set up for it: 'P' puts it
// before the operator, 'A' sends it unattended. A file without a recipient is not sent:
// the operator is told.
void emailFile(const dict::CUSTFILE_Record& client, const std::string& format, const std::string& file,
               const std::string& reroute) {
  const std::string mode = client.EMAIL_ACTIVITY.clip();
  // The client's own set-up is tested first: without mode P or A, or without an address, it
  // returns silently and a re-route address isn't looked at.
  if ((mode != "P" && mode != "A") || client.EMAIL_ACTIVITY_TO_ADDRESS.clip().empty()) return;
  const ActivityRecipients r = activityRecipients(client.CLIENT_CODE.clip(), format, reroute);
  if (r.to.empty()) {
    ui::message("The " + format + " activity report of client " + client.CLIENT_CODE.clip() +
                    " was not sent: no recipient takes that format.",
                "Email", Icon::Exclamation);
    return;
  }
  vok::mail::fillBlockForFile(file, "Activity Report for: " + client.NAME.clip(), r.to);
  // Set after the block is filled, since that call is given the To address but not the copies.
  GLO.EMAILCC = r.cc;
  if (mode == "P") {
    (void)EMAIL_SEND();
  } else {
    (void)vok::mail::sendBlockUnattended();
  }
}

}  // namespace

// Builds the window, attaches the handlers and runs it. The handlers refer to locals of this
// function, so they are of use only until sel.run() returns.
void PrintClientActivitySel() {
  ui::Window w("Print Client Activity", {0, 0, 340, 300});
  std::string fromClient, toClient, dateOption = "J", branch, fuel, contact, createPdf, preview = "1",
                                    printIt, createCsv, reroute, waitMsg;
  Date from = Date::today() - 1, to;
  using ui::Binding;
  ui::Control& first = ui::CriteriaFields(w).group(
      "RangeGroup", "Client Range",
      {{"FromPrompt", "From", "FR_CLIENT", Binding::local(fromClient, 10), "@s10"},
       {"ToPrompt", "To", "TO_CLIENT", Binding::local(toClient, 10), "@s10"}});
  ui::CriteriaFields(w).group("DateGroup", "Date Range",
                              {{"FromDatePrompt", "From", "FR_DATE", Binding::local(from), "@d6b"},
                               {"ToDatePrompt", "To", "TO_DATE", Binding::local(to), "@d6b"}});
  w.string("Note", "Enter only \"From\" field to print for one client and/or one day");
  ui::Control& option = w.option("DATE_OPTION", "Select by", Binding::local(dateOption, 1));
  w.radio(option, "DATE_OPTION_J", "Job Date", "J");
  w.radio(option, "DATE_OPTION_C", "Completed Date", "C");
  w.check("PRINT_FUEL", "Print Separate Fuel Charge Column", Binding::local(fuel, 1), "1", "");
  w.check("PRINT_CONTACT", "Print Contact Name ( replacing Job No. )", Binding::local(contact, 1), "1", "");
  ui::Control& pdfBox = w.check("CREATE_PDF", "Create PDF", Binding::local(createPdf, 1), "1", "");
  pdfBox.tip =
      "Clients who have the report e-mailed always get a PDF; this makes a PDF for clients without an e-mail "
      "address";
  w.check("PREVIEW_REPORT", "Preview report", Binding::local(preview, 1), "1", "");
  ui::Control& printBox = w.check("PRINT_IT", "Print report", Binding::local(printIt, 1), "1", "");
  printBox.tip = "Meant for clients without an e-mail address";
  ui::Control& csvBox = w.check("CREATE_CSV", "Create CSV", Binding::local(createCsv, 1), "1", "");
  ui::CriteriaFields(w).entry({"EmailPrompt", "Re-route Report to Email Address:", "EMAIL_ADDR",
                               Binding::local(reroute, 80), "@s80"});
  w.string("EmailNote", "( Note: re-routing report(s) to specified email address)");
  w.messageLine("WAIT_MSG", Binding::local(waitMsg), "@s30");
  ui::Control& save = w.button("SaveSelection", "Save Selection Parameters");
  report::ReportSelection sel("PrintClientActivitySel", w);
  BranchChoice branches(w, sel, branch);
  sel.setFirstField(&first);
  // Ties each setting to its field; loading and saving both walk this list, so a new entry is
  // covered by both.
  const Saved saved[] = {
      {"_REP.ClientActivity.DateOption", &dateOption}, {"_REP.ClientActivity.Preview", &preview},
      {"_REP.ClientActivity.CreatePDF", &createPdf},   {"_REP.ClientActivity.FuelColumn", &fuel},
      {"_REP.ClientActivity.PrintIt", &printIt},       {"_REP.ClientActivity.PrintContact", &contact}};
  bool single = false;
  // One client reported whatever its e-mail set-up, with the outputs its format proposes.
  auto singleClientCheck = [&] {
    // One client means a From code with To blank or equal to it; a To code alone doesn't count.
    single = !clip(fromClient).empty() && (clip(toClient).empty() || clip(toClient) == clip(fromClient));
    createPdf.clear();
    createCsv.clear();
    bool enable = false;
    // An unknown code keeps single set but leaves both file boxes cleared and disabled.
    if (single && vok::dict::readRow(CUSTFILE, clip(fromClient)).found) {
      enable = true;
      const std::string format = CUSTFILE.EMAIL_ACTIVITY_FORMAT.clip();
      // A client with format PDF gets the PDF box ticked, CSV the CSV box, ALL both; any other
      // value leaves them clear.
      if (format == "ALL" || format == "PDF") createPdf = "1";
      if (format == "ALL" || format == "CSV") createCsv = "1";
    }
    w.disable(pdfBox, !enable,
              "Files are made for one client: fill in its code as the From client only, or in both.");
    w.disable(csvBox, !enable,
              "Files are made for one client: fill in its code as the From client only, or in both.");
  };
  // Keeps whatever defaults handler is in place once BranchChoice has been built, so that it still
  // runs first instead of being replaced.
  auto branchDefaults = sel.defaults;
  sel.defaults = [&, branchDefaults] {
    if (branchDefaults) branchDefaults();
    EMAIL_SETUP();
    // The date option accepts C and turns anything else into J. The other fields are check boxes,
    // where any stored value that isn't blank means ticked.
    for (const auto& s : saved) {
      const std::string value = clip(GET_SYSTABLE_VALUE(s.setting));
      if (s.field == &dateOption)
        dateOption = value == "C" ? "C" : "J";
      else
        *s.field = value.empty() ? "" : "1";
    }
    // Runs after the settings are loaded, so the client's format has the last word on the PDF box.
    singleClientCheck();
  };
  sel.fieldAccepted = [&](ui::Control& c) {
    if (c.id == save.id) {
      // An unticked box is stored as blank, which loads as unticked again.
      for (const auto& s : saved) SET_SYSTABLE_VALUE(s.setting, *s.field);
    } else if (c.name == "FR_CLIENT" || c.name == "TO_CLIENT") {
      singleClientCheck();
    }
    w.display();
  };
  sel.print = [&] {
    const std::string folder = clip(GET_FOLDER_NAME("PDF-Folder-Activity"));
    if (!CHECK_DIRECTORY_EXISTENCE(folder)) return true;
    // A single code given on either side fills the other; with both blank the query has no client
    // limit.
    if (!clip(fromClient).empty() && clip(toClient).empty()) toClient = fromClient;
    if (clip(fromClient).empty() && !clip(toClient).empty()) fromClient = toClient;
    // Both blank means today, one blank means that single day. The order matters: once both-blank
    // is dealt with, one date is there to copy.
    if (from.empty() && to.empty()) from = to = Date::today();
    if (to.empty()) to = from;
    if (from.empty()) from = to;
    std::string sql = "SELECT * FROM custfile WHERE 1 = 1";
    std::vector<db::Param> params;
    if (!clip(fromClient).empty()) {
      sql += " AND CLIENT_CODE >= ? AND CLIENT_CODE <= ?";
      params.insert(params.end(), {clip(fromClient), clip(toClient)});
    }
    const std::string chosenBranch = branches.chosen();
    if (!chosenBranch.empty()) {
      sql += " AND BRANCH = ?";
      params.emplace_back(chosenBranch);
    }
    // Read in full before the loop, because PrintClientActivity puts its own client into the
    // global CUSTFILE.
    const auto clients = services::readAll(ACCESS_CUSTFILE, CUSTFILE, sql + " ORDER BY CLIENT_CODE", params);
    const char* dateColumn = dateOption == "C" ? "DATE_DELIVERED" : "JOB_DATE";
    for (const auto& client : clients) {
      const std::string code = client.CLIENT_CODE.clip();
      // In a range, clients not set up for activity e-mail are passed over before anything is
      // printed or written for them.
      if (!single && ((client.EMAIL_ACTIVITY != "P" && client.EMAIL_ACTIVITY != "A") ||
                      client.EMAIL_ACTIVITY_TO_ADDRESS.clip().empty()))
        continue;
      // Looks for one job under the same conditions as the report itself, so a client without jobs
      // gets no empty report. The two queries must change together.
      if (!services::readFirst(ACCESS_INV,
                               std::string("SELECT JOB_NO FROM inv WHERE CLIENT_CODE = ? AND ") + dateColumn +
                                   " >= ? AND " + dateColumn + " <= ? AND STATUS <> 'Q' LIMIT 1",
                               {code, from.toSql(), to.toSql()}))
        continue;
      waitMsg = code + " " + client.NAME.clip();
      w.display();
      // For client ABC and 1 to 7 March 2024 the name ends in _20240301_20240307, so another
      // period doesn't overwrite this file.
      const std::string stem = report::safeFileNamePart(code) + "_" + ymd(from) + "_" + ymd(to);
      const bool rerouted = clip(fromClient) == clip(toClient) && !clip(reroute).empty();
      std::string pdfPath, csvPath;
      // Both paths are needed before the report starts; if either can't be formed the client is
      // skipped.
      if (!report::fileInFolder(folder, stem + (rerouted ? "_R.pdf" : ".pdf"), pdfPath) ||
          !report::fileInFolder(folder, stem + ".csv", csvPath))
        continue;
      ActivityOptions o;
      o.output.folder = folder;
      o.output.title = "Client Activity Report";
      o.output.subject = "Activity Report for: " + client.NAME.clip();
      o.output.author = cut(CONTROL.COY_NAME.clip(), 40);
      o.output.creator = "KALT";
      o.output.fileName = pdfPath;
      o.client = code;
      o.dateOption = dateOption == "C" ? 'C' : 'J';
      o.from = from;
      o.to = to;
      o.fuelColumn = fuel == "1";
      o.contactColumn = contact == "1";
      bool pdfWanted = false;
      // For one client the boxes decide which files are made. For a range both are made whatever
      // the boxes say, since they are meant for e-mail.
      if (single) {
        if (createCsv == "1") o.csvFile = csvPath;
        pdfWanted = createPdf == "1";
      } else {
        o.csvFile = csvPath;
        pdfWanted = true;
      }
      o.output.createPdf = pdfWanted ? 1 : 0;
      o.output.print = printIt == "1" ? 1 : 0;
      o.output.preview = preview == "1" ? 1 : 0;
      if (o.output.preview && !o.output.createPdf) o.output.print = 1;
      const ActivityOutcome out = PrintClientActivity(o);
      // Only files this run wrote are sent.
      if (pdfWanted)
        (void)report::emailReportPdf(out.pdfWritten, out.pdfFile, [&](const std::string& pdf) {
          emailFile(client, "PDF", pdf, reroute);
          return true;
        });
      // The flag is set after the finished file has its final name, and stays false when no CSV
      // was asked for.
      if (out.csvWritten) emailFile(client, "CSV", csvPath, reroute);
    }
    return true;
  };
  sel.run();
}

}  // namespace vok::documents
