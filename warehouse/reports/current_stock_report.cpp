// PrintCurrentStockReport: the stock a warehouse client holds in one warehouse now, per
// product (or per product and location), previewed, printed, written as a PDF and
// exported as an Excel workbook (.xlsx) or a CSV file named after the client and the
// moment.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "dictionary/library/glo.h"
#include "dictionary/reads/warehouse.h"
#include "dictionary/tables/warehouse.h"
#include "platform/base/clock_time.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "platform/report/file_name_parts.h"
#include "platform/report/report_layout.h"
#include "platform/report/xlsx_sheet.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/file_drop.h"
#include "platform/ui/patterns/look_up.h"
#include "platform/ui/rights.h"
#include "services/reporting/report_run.h"
#include "services/settings/folders.h"
#include "warehouse/masters/client_chain.h"
#include "warehouse/reports/report_units.h"
#include "warehouse/reports/stock_reports.h"

using namespace vok;
using report::Align;
using report::Band;
using ui::Binding;

namespace {

using vok::wh::in;

struct StockLine {
  std::string storageType;
  long long onHand = 0, received = 0;
};

// "ABC_CurrentStock_200903051407": client, date and time of the moment.
std::string exportStem(const std::string& client) {
  const Date d = Date::today();
  const Time t = Time::now();
  int hours = 0, minutes = 0, seconds = 0, hundredths = 0;
  t.toHms(hours, minutes, seconds, hundredths);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d", d.year(), d.month(), d.day(), hours, minutes);
  return report::safeFileNamePart(clip(client)) + "_CurrentStock_" + stamp;
}

// The export: a CSV file, or an Excel workbook (.xlsx) with the heading row in bold and
// kept in view, then one row per line, the units as numbers. Each is written under a part
// name beside the file and renamed to the file's own name only when it is whole, so a
// failed run never leaves a cut-off export, nor destroys an older one of that name.
class StockExport {
 public:
  // False, with the reason in failure(), when the file cannot be started.
  bool open(const std::string& path, const std::string& format) {
    path_ = path;
    format_ = format;
    static const std::vector<std::string> headings = {"Product Code", "Location", "Storage Type",
                                                      "Units On Hand", "Originally Received"};
    if (format_ != "CSV") {
      if (!book_.open(path_, "Stock")) return fail(book_.error());
      for (std::size_t c = 0; c < headings.size(); ++c)
        book_.text(0, static_cast<std::uint16_t>(c), headings[c], true);
      book_.freezeRows(1);
      return true;
    }
    part_ = path + ".part";
    out_.open(part_, std::ios::binary | std::ios::trunc);
    if (!out_) return fail("it could not be created (" + std::string(std::strerror(errno)) + ")");
    out_ << "Product Code,Location,Storage Type,Units On Hand,Originally Received\r\n";
    return true;
  }
  void line(const std::string& product, const std::string& location, const StockLine& l) {
    if (format_ != "CSV") {
      ++row_;
      book_.text(row_, 0, product);
      book_.text(row_, 1, location);
      book_.text(row_, 2, l.storageType);
      book_.number(row_, 3, Decimal(l.onHand), 0);
      book_.number(row_, 4, Decimal(l.received), 0);
      return;
    }
    out_ << quoteCsv(product) << ',' << quoteCsv(location) << ',' << quoteCsv(l.storageType) << ','
         << l.onHand << ',' << l.received << "\r\n";
  }
  // Completes the file under its own name; false, with the reason in failure(), when it
  // could not be written whole (nothing of it is left).
  bool close() {
    if (format_ != "CSV") return book_.finish() || fail(book_.error());
    out_.close();
    if (!out_) return fail("it could not be written in full");
    std::error_code ec;
    std::filesystem::rename(part_, path_, ec);
    if (ec) return fail("it could not be given its name (" + ec.message() + ")");
    return true;
  }
  // "The export file ... was not written: ..." for the operator.
  const std::string& failure() const { return failure_; }

 private:
  bool fail(const std::string& why) {
    failure_ = "The export file " + path_ + " was not written: " + why + ".";
    if (out_.is_open()) out_.close();
    if (!part_.empty()) {
      std::error_code ec;
      std::filesystem::remove(part_, ec);
    }
    return false;
  }
  std::string path_, part_, format_, failure_;
  std::ofstream out_;
  report::XlsxSheet book_;
  std::uint32_t row_ = 0;
};

// The export's format: the one chosen, else the typed file name's extension when it names
// one (".csv", or ".xls" / ".xlsx" for the workbook, in any case); empty when neither says.
std::string exportFormat(const std::string& chosen, const std::string& fileName) {
  if (!clip(chosen).empty()) return clip(chosen);
  const std::string extension = upper(std::filesystem::path(fileName).extension().string());
  if (extension == ".CSV") return "CSV";
  if (extension == ".XLS" || extension == ".XLSX") return "XLS";
  return {};
}

// The workbook is an .xlsx file: a name given as ".xls", or without an extension, becomes
// ".xlsx", so a spreadsheet program opens it as what it is.
std::string exportPath(const std::string& path, const std::string& format) {
  if (format != "XLS") return path;
  std::filesystem::path p(path);
  const std::string extension = upper(p.extension().string());
  if (extension.empty() || extension == ".XLS") p.replace_extension(".xlsx");
  return p.string();
}

}  // namespace

void PrintCurrentStockReport() {
  std::string warehouse, client, summary = "Y", format, exportName, title;
  std::string product, location, storageType, onHand, received;
  const std::string today = formatDate(Date::today(), "@d8");
  const std::string folder = GET_FOLDER_NAME("Warehouse Current Stock Reports");
  if (!CHECK_DIRECTORY_EXISTENCE(folder))
    ui::message(
        "Folder " + folder +
            " does not exit. You will need to create this as it is required for storing the report files.",
        "Warning", Icon::Exclamation);

  report::ReportLayout l;
  l.header.height = in(1000);
  Band& h = l.header;
  h.computed(0, 0, in(1300), [&] { return today; });
  h.pageNumber(in(6875), 0, in(700));
  h.value(in(115), in(229), in(7396), Binding::local(title), "", report::Font{}, Align::Centre);
  h.text(in(104), in(667), "Product Code")
      .text(in(1979), in(667), "Location")
      .text(in(3125), in(667), "Type");
  h.text(in(4167), in(667), "On Hand", {}, in(1000), Align::Right);
  h.text(in(5000), in(667), "Originally Received", {}, in(1600), Align::Right);
  h.line(in(52), in(885), in(7656), in(885));
  Band detail;
  detail.name = "DETAIL";
  detail.height = 14;
  detail.value(in(104), 0, in(1800), Binding::local(product), "")
      .value(in(1979), 0, in(1100), Binding::local(location), "")
      .value(in(3125), 0, in(1000), Binding::local(storageType), "")
      .value(in(4167), 0, in(1000), Binding::local(onHand), "", {}, Align::Right)
      .value(in(5000), 0, in(1600), Binding::local(received), "", {}, Align::Right);
  l.add(detail);

  // The PDF is opened when "Go" starts the run: its name is the one chosen on the window.
  report::ReportRun report("PrintCurrentStockReport", l, report::ReportRun::Variant::PausedPdfCapable);
  report.output = report::ReportOutput::previewThenPrint();
  report.output.folder = folder;
  report.openPdfAfter = true;
  report.holdUntilGo = true;
  report.title = "Warehouse Stock Report";
  ui::Window& w = report.window();
  w.title = "Report Progress...";
  ui::Control& warehouseDrop = ui::CriteriaFields(w).entry(
      ui::Criterion::dropList("Warehouse:Prompt", "Warehouse", "Warehouse", Binding::local(warehouse, 4)));
  w.check("SUMMARY_REPORT", "One Line Per Product Code", Binding::local(summary, 1));
  ui::Control& clientEntry = ui::CriteriaFields(w).entry(
      {"CLIENT_CODE:Prompt", "Client Code", "CLIENT_CODE", Binding::local(client, 10), "@s10"});
  ui::Control& pdfCheck =
      w.check("CreatePdf", "Create PDF File", Binding::local(report.output.createPdf), "1", "0");
  w.check("Preview", "Preview Report", Binding::local(report.output.preview), "1", "0");
  w.check("Print", "Print Report", Binding::local(report.output.print), "1", "0");
  ui::CriteriaFields(w)
      .entry({"PdfFileName:Prompt", "PDF File Name", "PdfFileName", Binding::local(report.output.fileName),
              "@s254"})
      .readOnly = true;
  ui::Control& group = w.option("XLS_OR_CSV", "Export report to", Binding::local(format, 3));
  w.radio(group, "XLS", "XLS - Native Excel file format", "XLS");
  w.radio(group, "CSV", "CSV - Comma Separated Values file format", "CSV");
  ui::Control& exportEntry = ui::CriteriaFields(w).entry(
      {"EXP_FILE_NAME:Prompt", "File Name", "EXP_FILE_NAME", Binding::local(exportName, 255), "@s255"});
  // The export carries the client's stock out of the system: it needs the right
  // "Export" (bit 1) of this report; the report itself needs none.
  const bool mayExport = (ui::rightsProvider().allowed("PrintCurrentStockReport") >> 1) & 1u;
  if (!mayExport) {
    const char* why = "Your login does not have the right to export.";
    w.disable(group, why);
    w.disable(exportEntry, why);
    for (ui::Control& c : w.controls())
      if (c.parent == group.id) w.disable(c, why);
  }
  {
    // The warehouse list is read once, when the window is made.
    std::vector<std::string> codes;
    table::Rows<dict::WAREHOUSE_Record> rows;
    rows.orderBy(&dict::WAREHOUSE_Record::WAREHOUSE_CODE);
    for (dict::WAREHOUSE_Record w; rows.next(w);) codes.push_back(w.WAREHOUSE_CODE.clip());
    warehouseDrop.choices = codes;
  }

  // The criteria are checked as each is given: the client looked up when it is left, the
  // PDF and export names made when they are chosen (each needs the client).
  ui::FieldLookUps lookUps;
  lookUps.add(clientEntry, vok::wh::warehouseClientLookUp(false));
  report.accepted = [&](report::ReportRun& r, ui::Control& c) {
    if (c.id == clientEntry.id) {
      (void)lookUps.take(*r.process(), c);
    } else if (c.id == pdfCheck.id) {
      if (report.output.createPdf && clip(client).empty()) {
        ui::message("Enter the client code first.", "Information", Icon::Information);
        report.output.createPdf = 0;
      } else if (report.output.createPdf) {
        report.output.fileName = folder + "/" + exportStem(client) + ".pdf";
      }
    } else if (c.id == group.id || c.parent == group.id) {
      if (clip(client).empty()) {
        ui::message("Enter the client code first.", "Information", Icon::Information);
        format.clear();
      } else if (clip(format).empty()) {
        ui::message("Select export file type.", "Information", Icon::Information);
      } else {
        exportName = folder + "/" + exportStem(client) + (format == "XLS" ? ".xlsx" : ".CSV");
      }
    }
    w.display();
  };
  report.prepare = [&](report::ReportRun&) {
    if (report.output.preview) report.output.print = 1;
    title = "Warehouse Stock Report for Client Code " + clip(client) + " as at " + today + ", " +
            formatTime(Time::now(), "@t1");
    w.display();
  };

  report.body = [&](report::ReportRun& r) {
    // A client or warehouse not found leaves no stock; the export is made with its headings.
    StockExport out;
    bool exporting = false;
    if (!clip(exportName).empty() && !mayExport) {
      ui::message("You do not have the right to export this report.", "Warning", Icon::Exclamation);
    } else if (!clip(exportName).empty()) {
      std::string path;
      const std::filesystem::path typed(clip(exportName));
      const std::string kind = exportFormat(format, typed.string());
      // The export goes into the report folder: a name typed elsewhere is refused.
      if (!report::fileInFolder(folder, typed.filename().string(), path) ||
          (typed.has_parent_path() && std::filesystem::path(folder) != typed.parent_path()))
        ui::message("The export file must be in the folder " + folder + ".", "Warning", Icon::Exclamation);
      else if (kind.empty())
        ui::message("Select export file type.", "Information", Icon::Information);
      else if (!(exporting = out.open(exportPath(path, kind), kind)))
        ui::message(out.failure(), "Warning", Icon::Exclamation);
    }
    std::map<std::pair<std::string, std::string>, StockLine> lines;
    db::Statement st;
    if (!st.run(
            "SELECT PRODUCT_CODE, LOCATION_CODE, STORAGE_TYPE, UNITS_RECV, UNITS_ONHAND FROM stock_item "
            "WHERE WAREHOUSE_CODE = ? AND CUSTFILE_CODE = ? AND DATE_EXHAUSTED IS NULL AND IS_READY = 'Y' "
            "ORDER BY PRODUCT_CODE, LOCATION_CODE",
            {clip(warehouse), clip(client)})) {
      ui::message("SQL Syntax Error: " + db::plainReason(st.error()), "SQL Sytax Error", Icon::Exclamation);
    } else {
      while (st.fetch()) {
        const std::string code = clip(db::textOf(st, "PRODUCT_CODE").value_or(""));
        const std::string place =
            summary == "Y" ? std::string() : clip(db::textOf(st, "LOCATION_CODE").value_or(""));
        auto [it, added] = lines.try_emplace({code, place});
        if (added) it->second.storageType = clip(db::textOf(st, "STORAGE_TYPE").value_or(""));
        it->second.received += db::integerOf(st, "UNITS_RECV").value_or(0);
        it->second.onHand += db::integerOf(st, "UNITS_ONHAND").value_or(0);
      }
    }
    for (const auto& [key, line] : lines) {
      product = key.first;
      location = key.second;
      storageType = line.storageType;
      onHand = vok::format(line.onHand, "@n13");
      received = vok::format(line.received, "@n13");
      r.engine().print("DETAIL");
      if (exporting) out.line(key.first, key.second, line);
    }
    if (exporting && !out.close()) ui::message(out.failure(), "Warning", Icon::Exclamation);
  };
  report.run();
}
