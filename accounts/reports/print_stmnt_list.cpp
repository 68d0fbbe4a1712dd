/*
 * Lists the stmnt rows of a date range with their totals and, when asked, exports the same rows to
 * CSV or Excel. The window's callbacks work on one InvoicesBilled object: accepting a control
 * proposes file names, preparing the run fills blank dates, and the body then reads the rows once,
 * feeding printed lines, totals and export together. Both the bands and the export take their
 * values from the shared STMNT record, so a row must be used before the next one is read. Export
 * trouble is reported in a message and does not stop the printed list.
 */
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "accounts/reports/invoices_billed.h"
#include "accounts/reports/report_support.h"
#include "dictionary/library/glo.h"
#include "dictionary/reads/control.h"
#include "dictionary/reads/stmnt.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/stmnt.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/report/file_name_parts.h"
#include "platform/report/xlsx_sheet.h"
#include "platform/table/levels.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "services/reporting/output_choices.h"
#include "services/reporting/report_run.h"
#include "services/settings/company_row.h"
#include "services/settings/folders.h"

namespace vok::accounts {

using report::XlsxSheet;

using report::Align;
using report::Band;
using ui::Binding;

std::string invoicesBilledStem(Date from, Date to) {
  return "InvoicesBilled_" + format(from.value(), "@d12") + "_" + format(to.value(), "@d12");
}

// Turns the name the operator gave into the path to write, or into an empty string when the name
// is refused. With type "XLS", "list" and "list.xls" both become "list.xlsx", while "list.dat"
// keeps its extension; with "CSV" only a name without an extension gets one.
std::string exportPath(const std::string& given, const std::string& folder, const std::string& type) {
  std::string name = clip(given);
  // For an empty name the search answers npos, and erasing that many characters from position 0 is
  // allowed and leaves it empty for the next test.
  name.erase(0, name.find_first_not_of(' '));
  if (name.empty() || name == "." || name == "..") return {};
  std::filesystem::path p(name);
  std::string ext = p.extension().string();
  // Only this copy of the extension is lowered, so "LIST.XLS" is recognised and becomes
  // "LIST.xlsx" with its stem unchanged. The unsigned char parameter matters because tolower is
  // undefined for negative values.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (type == "XLS" && (ext.empty() || ext == ".xls"))
    p.replace_extension(".xlsx");
  else if (type == "CSV" && ext.empty())
    p.replace_extension(".csv");
  name = p.string();
  // A name with a slash does not go into the report folder: "/out/list.csv" is answered as it
  // stands, while "sub/list.csv" and "/out/../list.csv" both give an empty path.
  if (name.find('/') != std::string::npos) {
    // A folder the operator named: a full path, never one that climbs with "..".
    for (const auto& part : std::filesystem::path(name))
      if (part == "..") return {};
    return name.front() == '/' ? name : std::string();
  }
  std::string path;
  return report::fileInFolder(folder, name, path) ? path : std::string();
}

namespace {

// This is the right edge of the last column, which starts at 423 and is 100 wide; it has to change
// together with the column arrays in InvoicesBilled.
constexpr double kStmntListWidth = 523;
using Total = Dec<11, 2>;

// The export of the list's rows, CSV or Excel; written beside its name and put in
// place only when complete.
class ListExport {
 public:
  // Must succeed before row() or finish() is called, since it stores the type that both of them
  // branch on and writes the heading row.
  bool open(const std::string& type, const std::string& path) {
    type_ = type;
    path_ = path;
    if (type == "XLS") {
      if (!sheet_.open(path)) return false;
      const char* heads[] = {"Client", "Date", "Inv. No.", "Amt. Ex.GST", "GST", "Total Inv.", "Amt. OS"};
      for (std::uint16_t c = 0; c < 7; ++c) sheet_.text(0, c, heads[c], true);
      return true;
    }
    // The process id in the name keeps two running programs that export to the same path from
    // writing into one temporary file.
    part_ = path + ".part" + std::to_string(::getpid());
    csv_.open(part_, std::ios::binary | std::ios::trunc);
    csv_ << "Client,Date,Inv.No,Amt.Ex.Gst,GST,Inv.Total,Amt.OS\r\n";
    // The stream tests false both when the file could not be opened and when writing the heading
    // already failed.
    return static_cast<bool>(csv_);
  }
  // Takes all values but the ex-GST amount from the current STMNT record, so it belongs between
  // one nextRow() and the next.
  void row(const Decimal& exGst) {
    // Counting up first puts the first data row at 1, below the headings in row 0.
    ++row_;
    const auto& s = STMNT;
    if (type_ == "XLS") {
      sheet_.text(row_, 0, s.CLIENT_CODE.clip());
      sheet_.date(row_, 1, s.STMNT_DATE);
      sheet_.number(row_, 2, Decimal(static_cast<long long>(s.STMNT_NO)), 0);
      sheet_.number(row_, 3, exGst, 2);
      sheet_.number(row_, 4, s.GST_CHARGES.value(), 2);
      sheet_.number(row_, 5, s.STMNT_AMT.value(), 2);
      sheet_.number(row_, 6, s.STMNT_AMT_OS.value(), 2);
      return;
    }
    // The picture puts in thousands separators, so an amount needs quotes to remain one field:
    // 1234.5 is written as "1,234.50", without the picture's leading blanks.
    auto amount = [](const Decimal& d) { return "\"" + clip(trimLeft(format(d, "@n-15.2"))) + "\""; };
    csv_ << quoteCsv(s.CLIENT_CODE.clip()) << ',' << format(s.STMNT_DATE.value(), kLongDate) << ','
         << format(static_cast<long long>(s.STMNT_NO), "@n_10") << ',' << amount(exGst) << ','
         << amount(s.GST_CHARGES.value()) << ',' << amount(s.STMNT_AMT.value()) << ','
         << amount(s.STMNT_AMT_OS.value()) << "\r\n";
  }
  bool finish() {
    if (type_ == "XLS") return sheet_.finish();
    // Closing flushes what is still buffered, so a write that fails only now shows in the stream
    // state tested below.
    csv_.close();
    std::error_code ec;
    // The comma expression does the rename and then lets its error code decide. It is reached only
    // when the stream is good, so after a failed write a file already at path_ stays as it was and
    // just the temporary one is removed.
    if (!csv_ || (std::filesystem::rename(part_, path_, ec), ec)) {
      std::filesystem::remove(part_, ec);
      return false;
    }
    return true;
  }

 private:
  static std::string trimLeft(const std::string& s) {
    std::size_t a = s.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a);
  }
  std::string type_, path_, part_;
  XlsxSheet sheet_;
  std::ofstream csv_;
  std::uint32_t row_ = 0;
};

// The bands are bound to members of this object, so it must not be copied or moved once built. The
// totals belong to one pass of body(), which adds to them and does not clear them.
struct InvoicesBilled {
  Date fromDate, toDate, reportDate = Date::today();
  std::string sortOption = "D", exportType, exportName, title;
  Dec<9, 2> exGst;
  Total totExGst, totGst, totInv, totOs;
  report::ReportLayout layout;

  InvoicesBilled() {
    Band& h = layout.header;
    h.value(0, 0, 100, Binding::local(reportDate), kLongDate, kBody);
    h.value(100, 0, kStmntListWidth - 200, Binding::field(&dict::CONTROL_Record::COY_NAME), "", kHeading,
            Align::Centre);
    h.text(kStmntListWidth - 80, 0, "Page", kBody)
        .pageNumber(kStmntListWidth - 50, 0, 50, kBody, Align::Right);
    h.value(0, 18, kStmntListWidth, Binding::local(title), "", kBold, Align::Centre);
    const char* heads[] = {"Client code", "Date",         "Number",          "Inv. Amount",
                           "GST Amt.",    "Total Charge", "Amt. Outstanding"};
    const double xs[] = {0, 72, 130, 190, 270, 340, 423};
    const double ws[] = {70, 58, 55, 75, 65, 78, 100};
    // The headings of the first two columns are left-aligned and the rest right-aligned, as the
    // values in the detail band are.
    for (int i = 0; i < 7; ++i) h.text(xs[i], 38, heads[i], kBold, ws[i], i < 2 ? Align::Left : Align::Right);
    h.line(0, 52, kStmntListWidth, 52);
    h.height = 58;
    Band d;
    d.name = "DETAIL";
    d.height = 12;
    d.value(xs[0], 0, ws[0], Binding::field(&dict::STMNT_Record::CLIENT_CODE), "", kBody)
        .value(xs[1], 0, ws[1], Binding::field(&dict::STMNT_Record::STMNT_DATE), "@d6", kBody)
        .value(xs[2], 0, ws[2], Binding::field(&dict::STMNT_Record::STMNT_NO), "@n_10", kBody, Align::Right)
        .value(xs[3], 0, ws[3], Binding::local(exGst), kAmount, kBody, Align::Right)
        .value(xs[4], 0, ws[4], Binding::field(&dict::STMNT_Record::GST_CHARGES), kAmount, kBody,
               Align::Right)
        .value(xs[5], 0, ws[5], Binding::field(&dict::STMNT_Record::STMNT_AMT), kAmount, kBody, Align::Right)
        .value(xs[6], 0, ws[6], Binding::field(&dict::STMNT_Record::STMNT_AMT_OS), kAmount, kBody,
               Align::Right);
    layout.add(d);
    Band t;
    t.name = "TOTALS";
    t.height = 20;
    t.line(xs[3], 2, kStmntListWidth, 2).text(0, 6, "Totals", kBold);
    // The order follows columns 3 to 6. Each box starts 10 further left and is 10 wider, which
    // makes room for a larger sum and keeps the right edge: for the first, 180 + 85 and 190 + 75
    // both end at 265.
    Total* totals[] = {&totExGst, &totGst, &totInv, &totOs};
    for (int i = 0; i < 4; ++i)
      t.value(xs[3 + i] - 10, 6, ws[3 + i] + 10, Binding::local(*totals[i]), kBigAmount, kBold, Align::Right);
    layout.add(t);
  }

  // Blank dates: from 1 January of this year, to the from date.
  void defaultDates() {
    // Only empty dates are filled, so calling this again from the control handler and from prepare
    // leaves entered dates alone.
    if (fromDate.empty()) fromDate = Date::fromYmd(Date::today().year(), 1, 1);
    if (toDate.empty()) toDate = fromDate;
  }
  std::string reportFolder;
  std::string folder() const { return clip(reportFolder); }
  std::string proposed(const std::string& ext) const {
    return folder() + "/" + invoicesBilledStem(fromDate, toDate) + ext;
  }

  void body(report::ReportRun& r) {
    // The header is bound to this member, so the title is built here, when the dates are final,
    // and before the first band is printed.
    title =
        "Invoices Billed from " + format(fromDate.value(), "@d6") + " to " + format(toDate.value(), "@d6");
    std::optional<ListExport> out;
    std::string path;
    if (!clip(exportName).empty() && !exportType.empty()) {
      path = exportPath(exportName, folder(), exportType);
      out.emplace();
      if (path.empty() || !out->open(exportType, path)) {
        ui::message("The export file " + clip(exportName) + " could not be written.", "Export",
                    Icon::Exclamation);
        // Without the exporter the list still prints, and the later tests of `out` skip the
        // export.
        out.reset();
      }
    }
    // Anything other than "C" or "A" sorts by date. "A" puts the largest amount outstanding first,
    // not the largest invoice. The clause is one of three fixed texts, while the dates travel as
    // parameters.
    const char* order = sortOption == "C"   ? " ORDER BY CLIENT_CODE, STMNT_DATE"
                        : sortOption == "A" ? " ORDER BY STMNT_AMT_OS DESC, STMNT_DATE, CLIENT_CODE"
                                            : " ORDER BY STMNT_DATE, CLIENT_CODE";
    if (ACCESS_STMNT.sendSql(
            std::string("SELECT * FROM stmnt WHERE STMNT_DATE >= ? AND STMNT_DATE <= ?") + order,
            {fromDate.toSql(), toDate.toSql()}) != Level::Benign) {
      reportRefusedSelect(ACCESS_STMNT);
    } else {
      long count = 0;
      while (ACCESS_STMNT.nextRow() == Level::Benign) {
        r.showCount(++count);
        // STMNT_AMT includes the GST, so the net amount is derived: 110.00 with 10.00 GST gives
        // 100.00. It has to be set before the detail band prints and before the export row, as
        // both use it.
        exGst = STMNT.STMNT_AMT.value() - STMNT.GST_CHARGES.value();
        totExGst = totExGst + exGst;
        totGst = totGst + STMNT.GST_CHARGES;
        totInv = totInv + STMNT.STMNT_AMT;
        totOs = totOs + STMNT.STMNT_AMT_OS;
        r.engine().print("DETAIL");
        if (out) out->row(exGst.value());
      }
    }
    // The totals band is printed even when the select was refused or found no rows; an open export
    // is then finished with just its headings.
    r.engine().print("TOTALS");
    if (out && !out->finish())
      ui::message("The export file " + path + " could not be written.", "Export", Icon::Exclamation);
  }
};

}  // namespace

void PrintSTMNT_List() {
  InvoicesBilled l;
  (void)readCompanyRow();
  // The report files go to the "temp" folder of the PDF folder.
  l.reportFolder = clip(GET_FOLDER_NAME("PDF-Folder")) + "/temp";
  // A missing folder brings up a warning only; the window opens all the same.
  if (!CHECK_DIRECTORY_EXISTENCE(l.reportFolder))
    ui::message("Folder " + l.folder() +
                    " does not exit. You will need to create this as it is required for storing the report "
                    "files.",
                "Warning", Icon::Exclamation);
  report::ReportRun run("PrintSTMNT_List", l.layout, report::ReportRun::Variant::PausedPdfCapable);
  run.output = report::ReportOutput::previewThenPrint();
  run.output.folder = l.reportFolder;
  ui::Window& w = run.window();
  w.title = "Invoices Billed within selected date range";
  ui::CriteriaFields(w).group("DateGroup", "Date range",
                              {{"FromPrompt", "From", "FR_DATE", Binding::local(l.fromDate), "@d6"},
                               {"ToPrompt", "To", "TO_DATE", Binding::local(l.toDate), "@d6"}});
  ui::Control& sort = w.option("SORT_OPTION", "Sort entries by", Binding::local(l.sortOption, 1));
  w.radio(sort, "SORT_D", "Date", "D");
  w.radio(sort, "SORT_C", "Client", "C");
  w.radio(sort, "SORT_A", "Amount", "A");
  report::declareOutputChoices(w, run.output);
  ui::Control& type = w.option("XLS_OR_CSV", "Export report to", Binding::local(l.exportType, 3));
  w.radio(type, "XLS", "XLS - Native Excel file format", "XLS");
  w.radio(type, "CSV", "CSV - Comma Separated Values file format", "CSV");
  ui::CriteriaFields(w).entry(
      {"FileNamePrompt", "File Name", "EXP_FILE_NAME", Binding::local(l.exportName, 255), ""});
  run.title = "Invoices Billed";

  // Controls are told apart by name, and others pass through unhandled. The callbacks capture `l`,
  // `run` and `w` by reference, which holds because run.run() is called before this function
  // returns.
  run.accepted = [&](report::ReportRun&, ui::Control& c) {
    if (c.name == "CREATE_PDF") {
      l.defaultDates();
      // Turning the PDF off empties the file name, so no earlier proposal stays behind in the
      // output settings.
      run.output.fileName = run.output.createPdf ? l.proposed(".pdf") : std::string();
      w.display();
    } else if (c.name == "XLS_OR_CSV") {
      if (clip(l.exportName).empty()) return;  // nothing proposed, nothing exported
      if (l.exportType.empty()) {
        ui::message("Select export file type or clear the file name field.", "Information");
        return;
      }
      l.defaultDates();
      // Accepting a type replaces the name in the field by the proposed one with the matching
      // extension. A name typed afterwards stays until the type is accepted again.
      l.exportName = l.proposed(l.exportType == "XLS" ? ".xlsx" : ".csv");
      w.display();
    }
  };
  run.prepare = [&](report::ReportRun& r) {
    r.window().updateAll();
    if (run.output.preview) run.output.print = 1;  // a confirmed preview prints
    l.defaultDates();
    r.window().display();
  };
  run.body = [&](report::ReportRun& r) { l.body(r); };
  run.run();
}

}  // namespace vok::accounts
