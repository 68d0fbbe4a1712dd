/*
 * Lists the e-mail addresses of chosen clients, one address to a line. The window moves client
 * codes between two vectors, `available` and `selected`, and redraws both lists after each move.
 * When the report runs, `selected` goes to `clientEmailLines`, which reads the clients and, if
 * asked, their contacts in chunks into a map, then walks the codes in the order given to build
 * six-field lines. These go to the AnalysisExport as text cells under six headings.
 */
#include "accounts/analysis/client_email_report.h"

#include <algorithm>
#include <map>

#include "accounts/analysis/analysis_support.h"
#include "accounts/reports/report_support.h"
#include "dictionary/library/glo.h"
#include "platform/base/clock_time.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/ui/message_window.h"
#include "services/reporting/report_run.h"
#include "services/settings/company_row.h"

namespace vok::accounts {

using ui::Binding;

namespace {

constexpr const char* kClientEmailProcedure = "PrintClientEmailReport";
// Bounds the placeholders in one IN list: 1200 clients are read as 500, 500 and 200.
constexpr std::size_t kChunk = 500;  // clients per statement

struct ClientRow {
  std::string name, status, branch, invoice, activity, kpi;
  std::vector<std::pair<std::string, std::string>> contacts;  // name, address
};

// `marks(3)` gives "?, ?, ?". The caller's loop never asks for 0, which would leave an empty IN
// list.
std::string marks(std::size_t n) {
  std::string m;
  for (std::size_t i = 0; i < n; ++i) m += i ? ", ?" : "?";
  return m;
}

}  // namespace

std::vector<std::vector<std::string>> clientEmailLines(const std::vector<std::string>& clients,
                                                       const EmailReportChoice& choice) {
  // Keyed by the clipped code; look-ups clip too, so padding cannot part a client from its row.
  std::map<std::string, ClientRow> rows;
  for (std::size_t at = 0; at < clients.size(); at += kChunk) {
    std::vector<db::Param> params;
    for (std::size_t i = at; i < std::min(clients.size(), at + kChunk); ++i)
      params.emplace_back(clip(clients[i]));
    db::Statement st;
    if (!st.run(
            "SELECT CLIENT_CODE, NAME, STATUS, BRANCH, EMAIL_INVOICE_TO_ADDRESS, EMAIL_ACTIVITY_TO_ADDRESS, "
            "EMAIL_KPI_TO_ADDRESS FROM custfile WHERE CLIENT_CODE IN (" +
                marks(params.size()) + ")",
            params)) {
      // A refusal in a later chunk drops the earlier ones too: the caller gets no lines rather
      // than part of the clients.
      reportRefused(st);
      return {};
    }
    while (st.fetch()) {
      ClientRow& r = rows[clip(db::textOf(st, "CLIENT_CODE").value_or(""))];
      r.name = clip(db::textOf(st, "NAME").value_or(""));
      r.status = clip(db::textOf(st, "STATUS").value_or(""));
      r.branch = clip(db::textOf(st, "BRANCH").value_or(""));
      r.invoice = clip(db::textOf(st, "EMAIL_INVOICE_TO_ADDRESS").value_or(""));
      r.activity = clip(db::textOf(st, "EMAIL_ACTIVITY_TO_ADDRESS").value_or(""));
      r.kpi = clip(db::textOf(st, "EMAIL_KPI_TO_ADDRESS").value_or(""));
    }
    // Goes on to the next chunk without reading contacts, so every `contacts` vector stays empty
    // and the last loop below adds nothing.
    if (!choice.contacts) continue;
    db::Statement contacts;
    if (!contacts.run("SELECT CLIENT_CODE, NAME, EMAIL_ADDRESS FROM custcont WHERE CLIENT_CODE IN (" +
                          marks(params.size()) + ") ORDER BY CLIENT_CODE, NAME",
                      params)) {
      reportRefused(contacts);
      return {};
    }
    while (contacts.fetch()) {
      // `find` rather than `[]`: a contact whose client was not read above must not create a blank
      // client.
      auto it = rows.find(clip(db::textOf(contacts, "CLIENT_CODE").value_or("")));
      const std::string address = clip(db::textOf(contacts, "EMAIL_ADDRESS").value_or(""));
      if (it != rows.end() && !address.empty())
        it->second.contacts.emplace_back(clip(db::textOf(contacts, "NAME").value_or("")), address);
    }
  }
  std::vector<std::vector<std::string>> lines;
  // Walks the caller's list, not the map, so the lines keep the order given.
  for (const std::string& code : clients) {
    auto it = rows.find(clip(code));
    if (it == rows.end()) continue;  // no longer on file: nothing of another client is written
    const ClientRow& r = it->second;
    bool first = true;
    // Writes one line if the address is wanted and present. `first` falls only when a line is
    // written, so the client's code, name, status and branch land on the first address found: with
    // all three chosen but no invoice address, the EmailActivity line carries them and the
    // EmailKPI line starts with four blanks.
    auto own = [&](bool chosen, const std::string& address, const char* type) {
      if (!chosen || address.empty()) return;
      if (first)
        lines.push_back({clip(code), r.name, r.status, r.branch, type, address});
      else
        lines.push_back({"", "", "", "", type, address});
      first = false;
    };
    own(choice.invoice, r.invoice, "EmailInvoice");
    own(choice.activity, r.activity, "EmailActivity");
    own(choice.kpi, r.kpi, "EmailKPI");
    for (const auto& [name, address] : r.contacts)
      lines.push_back({"", name, "", "", "ClientEmail", address});
  }
  return lines;
}

void PrintClientEmailReport() {
  std::vector<std::string> available, selected;
  std::uint8_t invoice = 0, kpi = 0, activity = 0, contacts = 0;
  ExportChoice exportChoice;
  (void)readCompanyRow();
  report::ReportOutput output;
  const std::string folder = useReportFolder("Folder - Account Activity Reports", output);
  {
    db::Statement st;
    if (st.run("SELECT CLIENT_CODE FROM custfile ORDER BY CLIENT_CODE"))
      while (st.fetch()) available.push_back(clip(db::textOf(st, "CLIENT_CODE").value_or("")));
  }

  report::ReportLayout layout;  // the pass prints nothing
  report::ReportRun run(kClientEmailProcedure, layout, report::ReportRun::Variant::PausedPdfCapable);
  // Hands over the folder that `useReportFolder` put into `output` before the run existed.
  run.output = output;
  ui::Window& w = run.window();
  w.title = "Accounts Activity Report";
  const ui::Control& group = w.group("ClientGroup", "Select Client");
  ui::Control& clientList = w.list("ClientList", {{"Client", 100, 'L'}});
  ui::Control& selectedList = w.list("SelectedList", {{"Selected Client", 100, 'L'}});
  w.button("Select", "-- >");
  w.button("Deselect", "< --");
  w.button("AddAll", "Add All");
  w.button("RemoveAll", "Remove All");
  inGroup(w, group, {"ClientList", "SelectedList", "Select", "Deselect", "AddAll", "RemoveAll"});
  const ui::Control& flags = w.group("EmailGroup", "Email Address to Print");
  w.check("INVOICE_FLAG", "Email for Invoice", Binding::local(invoice), "1", "0");
  w.check("KPI_FLAG", "Email for KPI", Binding::local(kpi), "1", "0");
  w.check("ACTIVITY_FLAG", "Email for Activity", Binding::local(activity), "1", "0");
  w.check("CONTACT_FLAG", "Client Contact's Email", Binding::local(contacts), "1", "0");
  inGroup(w, flags, {"INVOICE_FLAG", "KPI_FLAG", "ACTIVITY_FLAG", "CONTACT_FLAG"});
  declareExportChoice(w, exportChoice);
  exportChoice.allowed = mayExport(kClientEmailProcedure);  // the addresses are personal data
  if (!exportChoice.allowed) lockExportChoice(w);

  // Both lists keep their codes in order and show every move at once.
  auto show = [&] {
    for (auto [control, codes] : {std::pair{&clientList, &available}, std::pair{&selectedList, &selected}}) {
      // Sorted on each call, so moved codes can simply be appended to the other vector.
      std::sort(codes->begin(), codes->end());
      ui::ListModel& m = w.listOf(*control);
      m.rows.clear();
      for (const std::string& c : *codes) m.rows.push_back({{{c}}});
      // Keeps the selection inside a shrunken list: with the last of 3 rows taken, index 2 becomes
      // 1; an emptied list ends at -1.
      if (m.selected >= static_cast<int>(m.rows.size())) m.selected = static_cast<int>(m.rows.size()) - 1;
      m.changed();
    }
  };
  auto move = [&](ui::Control& list, std::vector<std::string>& from, std::vector<std::string>& to) {
    ui::ListModel& m = w.listOf(list);
    if (!m.hasSelection()) return;
    // The row index serves as vector index, which holds because `show` rebuilds the rows from the
    // sorted vector. Copy before erasing, or the index would point at the next code.
    to.push_back(from[static_cast<std::size_t>(m.selected)]);
    from.erase(from.begin() + m.selected);
    show();
  };
  show();

  run.accepted = [&](report::ReportRun&, ui::Control& c) {
    if (c.name == "Select") {
      move(clientList, available, selected);
    } else if (c.name == "Deselect") {
      move(selectedList, selected, available);
    } else if (c.name == "AddAll") {
      selected.insert(selected.end(), available.begin(), available.end());
      available.clear();
      show();
    } else if (c.name == "RemoveAll") {
      available.insert(available.end(), selected.begin(), selected.end());
      selected.clear();
      show();
    } else if (c.name == "XLS_OR_CSV" || c.name == "XLS" || c.name == "CSV") {
      if (exportChoice.type.empty()) {
        ui::message("Select export file type.", "Information");
        return;
      }
      int h = 0, m = 0, s = 0, f = 0;
      Time::now().toHms(h, m, s, f);
      char clock[8];
      // Six digits and the closing zero fit in the 8 bytes; 09:05:07 gives "090507", so names made
      // at different seconds of a day differ.
      std::snprintf(clock, sizeof clock, "%02d%02d%02d", h, m, s);
      exportChoice.name = folder + "/ClientEmail_" + ymd(Date::today()) + "_" + clock +
                          (exportChoice.type == "XLS" ? ".xlsx" : ".CSV");
      w.display();
    }
  };
  run.prepare = [&](report::ReportRun& r) { r.window().updateAll(); };
  run.body = [&](report::ReportRun& r) {
    // These checks come before `openExport`, so an incomplete request creates no file.
    if (clip(exportChoice.name).empty()) {
      ui::message("No output file has been selected", "");
      return;
    }
    if (selected.empty()) {
      ui::message("No client has been selected.", "");
      return;
    }
    if (!invoice && !kpi && !activity && !contacts) {
      ui::message("No email option has been selected.", "");
      return;
    }
    AnalysisExport out;
    const std::vector<std::string> heads{"Account", "Account Name", "Status",
                                         "Branch",  "Email Type",   "Email Address"};
    std::string heading;
    for (const std::string& h : heads) heading += (heading.empty() ? "" : ",") + quoteCsv(h);
    if (!openExport(out, exportChoice, folder, heads, heading)) return;
    // The flags are passed by position and must follow the field order of EmailReportChoice. If a
    // select is refused, `lines` is empty and the file holds its heading alone.
    const auto lines = clientEmailLines(selected, {invoice != 0, kpi != 0, activity != 0, contacts != 0});
    long count = 0;
    for (const auto& line : lines) {
      r.showCount(++count);
      std::vector<ExportCell> cells;
      // Text cells keep a code such as "00123" as written in the workbook too.
      for (const std::string& field : line) cells.push_back(ExportCell::of(field));
      out.line(cells);
    }
    finishExport(out);
  };
  run.run();
}

}  // namespace vok::accounts
