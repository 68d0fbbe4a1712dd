/*
 * Exports the client statements of a date range as comma-separated import files and prints the
 * same rows as a report. MYOB_INV_DUMP builds the criteria window and the run; the prepare step
 * settles dates, folder and file names, and the body then does the work. The body loads accounts,
 * GST rates, clients and statements into memory once, and calls writeFile for the clients without
 * a branch and again for each branch. The report bands are bound to members of MyobDump, so
 * writeFile sets those members before it prints.
 */
#include "addons/accounting/myob_inv_dump.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "addons/accounting/myob_lines.h"
#include "dictionary/library/glo.h"
#include "dictionary/reads/control.h"
#include "dictionary/tables/branches.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/stmnt.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/report/file_name_parts.h"
#include "platform/table/levels.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/request.h"
#include "services/reporting/report_run.h"
#include "services/settings/company_row.h"
#include "services/settings/folders.h"
#include "services/settings/settings_access.h"

namespace {

using vok::clip;
using vok::Date;
using vok::Decimal;
using vok::report::Align;
using vok::report::Band;
using vok::ui::Binding;
using Money = vok::Dec<11, 2>;

const vok::report::Font kBody{"Arial", 9};
const vok::report::Font kBold{"Arial", 9, true};
const vok::report::Font kHeading{"Arial", 12, true};
// The right edge of the bands: the last column starts at 420 and is 103 wide, which makes 523.
constexpr double kWidth = 523;
constexpr const char* kAmount = "@n-13.2";
constexpr const char* kExportFolder = "MYOB Invoice Dump";

// The client code is kept apart from the invoice because the invoice's card ID may be the typed
// default, while the branch lookup and the printed list need the real code.
struct Statement {
  vok::addons::MyobInvoice invoice;
  std::string client;
};

// The import file, written beside its name and put in place only when complete, so
// the accounting package never reads half a file.
class ImportFile {
 public:
  ImportFile() = default;
  ImportFile(const ImportFile&) = delete;
  ImportFile& operator=(const ImportFile&) = delete;
  // A file left unfinished (a failure part-way) leaves nothing behind.
  ~ImportFile() {
    // The name is empty before open and after a successful finish, so only an unfinished file is
    // removed.
    if (part_.empty()) return;
    // With an error code, remove reports failure without throwing, which a destructor must not do.
    std::error_code ec;
    std::filesystem::remove(part_, ec);
  }
  bool open(const std::string& path) {
    path_ = path;
    // The process id keeps two processes that export to the same path from writing into one part
    // file, and staying in the target's folder lets finish simply rename it.
    part_ = path + ".part" + std::to_string(::getpid());
    // Binary mode leaves the line ends exactly as line() writes them.
    out_.open(part_, std::ios::binary | std::ios::trunc);
    // The header goes out before the stream is tested, so a file that could not be opened answers
    // false here. Later write errors stay in the stream's state until finish looks at it.
    line(std::string(vok::addons::kMyobHeader));
    return static_cast<bool>(out_);
  }
  void line(const std::string& text) { out_ << text << "\r\n"; }
  bool finish() {
    out_.close();
    std::error_code ec;
    // Closing flushes the buffer and can itself fail, so the stream is tested after it. The rename
    // runs only when the stream is good; otherwise an existing file at the final path stays
    // untouched.
    const bool done = out_ && (std::filesystem::rename(part_, path_, ec), !ec);
    // An empty name tells the destructor that there is nothing left to remove.
    if (done) part_.clear();
    return done;
  }

 private:
  std::string path_, part_;
  std::ofstream out_;
};

// Holds the criteria, the data read for the run and the values the bands print. The layout is
// bound to this object's own members, so the object has to stay in place and outlive the run.
class MyobDump {
 public:
  Date fromDate, toDate, reportDate = Date::today();
  vok::Text<10> defaultCardId;
  vok::report::ReportLayout layout;

  MyobDump() { declareLayout(); }

  // The date part shared by the report and the import files. It is asked for only after prepare
  // has filled an empty end date.
  std::string stem() const {
    return vok::format(fromDate.value(), "@d12") + "_" + vok::format(toDate.value(), "@d12");
  }

  // Go: the dates and the folder; false when the export folder cannot be made.
  bool prepare(vok::report::ReportOutput& output) {
    // An empty end date means a single day: 5 March with no end date selects 5 March to 5 March.
    // This comes before stem() is used, so the file names show both dates.
    if (toDate.empty()) toDate = fromDate;
    totExGst = 0;
    totGst = 0;
    totWithGst = 0;
    folder_ = clip(GET_FOLDER_NAME(kExportFolder));
    output.folder = folder_;
    if (!CHECK_DIRECTORY_EXISTENCE(folder_)) {
      vok::ui::message("Problem creating directory \"" + folder_ + "\". Please restart this program.",
                       "Error", vok::Icon::Exclamation);
      return false;
    }
    output.fileName = folder_ + "/INV_BILLED_" + stem() + ".pdf";
    return true;
  }

  // The four reads come first because writeFile draws on all of them and reads no table itself.
  void body(vok::report::ReportRun& r) {
    readAccounts();
    readCompany();
    readClients();
    const bool read = readStatements();
    // The empty branch selects the clients whose own branch is blank; their file lies directly in
    // the export folder.
    writeFile(r, folder_ + "/MYOB_" + stem() + ".TXT", "", read);
    std::vector<std::string> branches;
    // Blank codes are left out because the call above has already served them. If the query fails
    // the list stays empty and no branch files are written.
    if (ACCESS_BRANCHES.sendSql("SELECT * FROM branches WHERE BRANCH != ''") == vok::Level::Benign)
      while (ACCESS_BRANCHES.nextRow() == vok::Level::Benign) branches.push_back(BRANCHES.BRANCH.clip());
    for (const std::string& branch : branches) {
      std::string sub;
      // A branch code becomes a folder name: one that would leave the export folder
      // is refused like a folder that cannot be made.
      if (!vok::report::fileInFolder(folder_, branch, sub) || !CHECK_DIRECTORY_EXISTENCE(sub)) {
        vok::ui::message("Cannot create folder for branch " + branch + ". Fix error and try again.", "Error",
                         vok::Icon::Exclamation);
        // A refused branch loses only its own file; the loop goes on with the next one.
        continue;
      }
      writeFile(r, sub + "/MYOB_" + stem() + ".TXT", branch, read);
    }
  }

 private:
  // Headings, details and totals take their positions from the same xs_ and ws_ arrays, so a
  // column moved there moves in all three bands.
  void declareLayout() {
    Band& h = layout.header;
    h.value(0, 0, 120, Binding::local(reportDate), "@d8", kBody);
    // The name is centred between equal margins of 120, from 120 to 403, which keeps it clear of
    // the date on the left and the page number on the right.
    h.value(120, 0, kWidth - 240, Binding::field(&vok::dict::CONTROL_Record::COY_NAME), "", kHeading,
            Align::Centre);
    h.text(kWidth - 80, 0, "Page", kBody).pageNumber(kWidth - 50, 0, 50, kBody, Align::Right);
    h.text(0, 18, "MYOB Invoice Interface File Creation", kBold, kWidth, Align::Centre);
    // The three identifying columns are headed on the left and the other four on the right,
    // matching the alignment of the detail values.
    for (int i = 0; i < 7; ++i)
      h.text(xs_[i], 38, heads_[i], kBold, ws_[i], i < 3 ? Align::Left : Align::Right);
    h.line(0, 52, kWidth, 52);
    h.height = 58;
    Band d;
    d.name = "DETAIL";
    d.height = 12;
    d.value(xs_[0], 0, ws_[0], Binding::local(client_), "", kBody)
        .value(xs_[1], 0, ws_[1], Binding::local(date_), "@d6", kBody)
        .value(xs_[2], 0, ws_[2], Binding::local(number_), "@n_10", kBody)
        .value(xs_[3], 0, ws_[3], Binding::local(exGst_), kAmount, kBody, Align::Right)
        .value(xs_[4], 0, ws_[4], Binding::local(total_), kAmount, kBody, Align::Right)
        .value(xs_[5], 0, ws_[5], Binding::local(branch_), "", kBody, Align::Right)
        .value(xs_[6], 0, ws_[6], Binding::local(gst_), kAmount, kBody, Align::Right);
    layout.add(d);
    Band t;
    t.name = "TOTALS";
    t.height = 22;
    t.line(xs_[3], 2, kWidth, 2).text(0, 6, "Report Totals", kBold);
    t.value(xs_[3], 6, ws_[3], Binding::local(totExGst), kAmount, kBold, Align::Right)
        .value(xs_[4], 6, ws_[4], Binding::local(totWithGst), kAmount, kBold, Align::Right)
        .value(xs_[5], 6, ws_[5], Binding::local(branch_), "", kBold, Align::Right)
        .value(xs_[6], 6, ws_[6], Binding::local(totGst), kAmount, kBold, Align::Right);
    layout.add(t);
  }

  void readAccounts() {
    // Taking the substring from position 0 is valid on an empty string too, so an unset value
    // simply gives a blank account. Longer values are cut to 20 characters.
    auto account = [](const char* setting) { return clip(GET_SYSTABLE_VALUE(setting)).substr(0, 20); };
    accounts_.invoice = account("MYOB Invoice Amount Posting Account");
    accounts_.fuel = account("MYOB Fuel Amount Posting Account");
    accounts_.warehouse = account("MYOB Warehouse Amount Posting Account");
    accounts_.payments = account("MYOB Payments Amount Posting Account");
    accounts_.creditNotes = account("MYOB Credit Notes Amount Posting Account");
    accounts_.creditJournals = account("MYOB Credit Journals Amount Posting Account");
    accounts_.adminFee = account("MYOB Admin Fee Amount Posting Account");
    accounts_.ccSurcharge = account("MYOB Credit Card Surcharge Posting Account");
    // Only this account is reported when blank, because the invoice line is written whatever its
    // account. A blank account elsewhere just leaves its own line out.
    if (accounts_.invoice.empty())
      vok::ui::message(
          "There is no account specified for parameter \"MYOB Invoice Amount Posting Account\". Fix error "
          "and "
          "try again.",
          "Error", vok::Icon::Exclamation);
  }

  // The company's name for the title and its GST rates for each statement's date.
  void readCompany() {
    (void)vok::readCompanyRow();  // no company row: no GST rates, a blank title
    // Both rates are kept with their start dates, since one period may hold statements from before
    // and after a rate change.
    gst_rates_ = {CONTROL.GST_PERCENT1.value(), CONTROL.GST_START_DATE1, CONTROL.GST_PERCENT2.value(),
                  CONTROL.GST_START_DATE2};
  }

  // Clients whose invoices are exported, with their branch.
  void readClients() {
    clients_.clear();
    if (ACCESS_CUSTFILE.sendSql("SELECT CLIENT_CODE, BRANCH FROM custfile WHERE EXPORT_INVOICES = 'Y'") !=
        vok::Level::Benign)
      return;
    // The code is clipped here and in readStatements, so that padded values match in the lookup. A
    // client missing from this map is not exported.
    while (ACCESS_CUSTFILE.nextRow() == vok::Level::Benign)
      clients_[CUSTFILE.CLIENT_CODE.clip()] = CUSTFILE.BRANCH.clip();
  }

  // Loads the period's statements once for all files, and each file keeps this date and number
  // order. A period without statements still answers true with an empty list; only a failed query
  // answers false.
  bool readStatements() {
    statements_.clear();
    // BETWEEN includes both ends, so equal dates select that one day.
    if (ACCESS_STMNT.sendSql(
            "SELECT * FROM stmnt WHERE STMNT_DATE BETWEEN ? AND ? ORDER BY STMNT_DATE, STMNT_NO",
            {fromDate.toSql(), toDate.toSql()}) != vok::Level::Benign) {
      vok::ui::message("SQL Syntax Error: " + ACCESS_STMNT.errorText(), "SQL Sytax Error",
                       vok::Icon::Exclamation);
      return false;
    }
    const std::string card = defaultCardId.clip();
    while (ACCESS_STMNT.nextRow() == vok::Level::Benign) {
      // STMNT is the shared row buffer that nextRow fills again, so the values are copied into a
      // Statement of their own.
      const auto& s = STMNT;
      Statement st;
      st.client = s.CLIENT_CODE.clip();
      auto& i = st.invoice;
      // A typed card ID replaces every client's: with CASH entered, clients A1 and B2 both export
      // as CASH, while st.client still holds A1 and B2.
      i.cardId = card.empty() ? st.client : card;
      i.number = s.STMNT_NO;
      i.date = s.STMNT_DATE;
      i.total = s.STMNT_AMT.value();
      i.gst = s.GST_CHARGES.value();
      i.admin = s.ADMIN_CHARGE.value();
      i.fuel = s.FUEL_CHARGE.value();
      i.warehouse = s.WAREHOUSE_TOTAL.value();
      i.payments = s.PAYMENTS_RECEIVED.value();
      i.creditNotes = s.CREDIT_NOTES.value();
      i.creditJournals = s.CREDIT_JOURNALS.value();
      i.ccCharge = s.CC_CHARGE.value();
      statements_.push_back(std::move(st));
    }
    return true;
  }

  // Writes one import file and prints its part of the report in the same pass, so the list shows
  // the invoices that were sent to the file.
  void writeFile(vok::report::ReportRun& r, const std::string& path, const std::string& branch, bool read) {
    // The totals are members bound to the TOTALS band, so they start again at zero for each file;
    // there is no grand total over the branches.
    totExGst = 0;
    totGst = 0;
    totWithGst = 0;
    branch_ = branch;
    ImportFile file;
    if (!file.open(path)) {
      vok::ui::message("The file " + path + " could not be written.", "Error", vok::Icon::Exclamation);
      return;
    }
    long count = 0;
    // After a failed read the loop gets an empty list, which leaves the header line alone in the
    // file and zero totals in the report.
    for (const Statement& s : read ? statements_ : std::vector<Statement>{}) {
      const auto client = clients_.find(s.client);
      // The find result is tested before its branch is used, because clients not marked for export
      // are absent from the map.
      if (client == clients_.end() || client->second != branch) continue;
      r.showCount(++count);
      client_ = s.client;
      date_ = s.invoice.date;
      number_ = s.invoice.number;
      // A total of 110.00 with 10.00 GST prints 100.00 excluding GST.
      exGst_ = s.invoice.total - s.invoice.gst;
      total_ = s.invoice.total;
      gst_ = s.invoice.gst;
      totExGst = totExGst + exGst_;
      totWithGst = totWithGst + total_;
      totGst = totGst + gst_;
      // The band reads the bound members when it prints, so this has to follow the assignments
      // above.
      r.engine().print("DETAIL");
      // The GST percentage is looked up by each invoice's own date, not by the report date.
      for (const std::string& line :
           vok::addons::myobInvoiceLines(s.invoice, accounts_, gst_rates_.percentOn(s.invoice.date)))
        file.line(line);
      // An empty line closes each invoice's group of lines.
      file.line("");
    }
    // Until finish succeeds the file does not exist under its final name, so a failure here is
    // reported even though the details are already printed.
    if (!file.finish())
      vok::ui::message("The file " + path + " could not be written.", "Error", vok::Icon::Exclamation);
    r.engine().print("TOTALS");
  }

  // Each column ends a little before the next begins: the first runs from 0 to 68 and the second
  // starts at 70.
  static constexpr double xs_[7] = {0, 70, 140, 200, 280, 360, 420};
  static constexpr double ws_[7] = {68, 68, 58, 78, 78, 55, 103};
  static constexpr const char* heads_[7] = {"Client Code",       "Invoice Date",   "Invoice No.",
                                            "Amount (excl.GST)", "Invoice Amount", "Branch",
                                            "GST Amount"};

  std::string folder_;
  vok::addons::MyobAccounts accounts_;
  vok::addons::MyobGstRates gst_rates_;
  // Client code to branch, for the exported clients only.
  std::map<std::string, std::string> clients_;
  std::vector<Statement> statements_;
  // The detail and totals bands' values.
  std::string client_, branch_;
  Date date_;
  std::uint32_t number_ = 0;
  Money exGst_, total_, gst_, totExGst, totGst, totWithGst;
};

}  // namespace

void MYOB_INV_DUMP() {
  // Declared before the run, which uses its layout and whose callbacks refer to it, so it is also
  // destroyed after the run.
  MyobDump d;
  vok::report::ReportRun run("MYOB_INV_DUMP", d.layout, vok::report::ReportRun::Variant::PausedPdfCapable);
  run.output = vok::report::ReportOutput::previewThenPrint();
  run.output.createPdf = 1;
  run.rightNames = "Access";  // the export writes the accounting package's books: asked, not assumed
  run.title = "MYOB Invoice Interface File Creation";
  vok::ui::Window& w = run.window();
  w.title = "MYOB Invoice Interface File Creation";
  w.group("PeriodGroup", "Period Date Range");
  w.string("Explain1", "Enter the invoicing date range you want");
  w.string("Explain2", "to select for transfer.");
  w.string("Explain3", "The dates refer to Billing Periods.");
  w.string("Explain4", "Dates do not have to be exact.");
  vok::ui::CriteriaFields(w).entries(
      {{"FromPrompt", "From Date", "FR_DATE", Binding::local(d.fromDate), "@d6"},
       {"ToPrompt", "To Date", "TO_DATE", Binding::local(d.toDate), "@d6"}});
  w.group("CardGroup", "Default \"Card ID\" ?");
  vok::ui::CriteriaFields(w).entry(
      {"CardPrompt", "Default MYOB Card ID", "DEFAULT_CARD_ID", Binding::local(d.defaultCardId), "@s10"});
  w.string(
      "CardExplain",
      "Leave blank to create records with a \"MYOB Card ID\" equal to \"Client Code\" from this system OR "
      "enter a value to make ALL \"Card ID\" values the same as the value entered here.");
  run.prepare = [&](vok::report::ReportRun& r) {
    // The window's fields are brought up to date first, so that prepare works on the dates as
    // typed.
    r.window().updateAll();
    if (!d.prepare(r.output)) {
      // There may be no process object yet, hence the test. Returning here also skips the display
      // that follows a successful prepare.
      if (r.process()) r.process()->closeWindow(vok::ui::response::Cancelled);
      return;
    }
    r.window().display();
  };
  run.body = [&](vok::report::ReportRun& r) { d.body(r); };
  run.run();
}
