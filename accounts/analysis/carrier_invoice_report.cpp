/*
 * Builds the carrier invoice file from one select. Picking the export type in the window makes
 * `carrierInvoiceFileName` propose a name; when the report runs, its body opens the export, calls
 * `selectCarrierInvoices` and turns the rows into cells. The callbacks share the selection and the
 * export choice by reference, so these locals must live until `run.run()` returns. The quote's
 * columns are filled on the first row of a quote and blank on the others, which rests on the order
 * of the select.
 */
#include "accounts/analysis/carrier_invoice_report.h"

#include <filesystem>

#include "accounts/analysis/analysis_support.h"
#include "accounts/reports/report_support.h"
#include "dictionary/library/glo.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/report/file_name_parts.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "services/reporting/report_run.h"
#include "services/settings/folders.h"

namespace vok::accounts {

using ui::Binding;

bool selectCarrierInvoices(const CarrierInvoiceSelection& sel, std::vector<CarrierInvoiceRow>& rows) {
  // Emptied before anything can fail, so a refused select leaves no old rows behind.
  rows.clear();
  // This first condition lets the later ones start with " AND ". Each placeholder is added
  // together with its parameter, because they are matched by position: two dates and a client give
  // three of each, in the order from, to, client.
  std::string where = "i.JOB_NO IS NOT NULL";
  std::vector<db::Param> params;
  if (sel.jobNumber != 0) {
    where += " AND i.JOB_NO = ?";
    params.emplace_back(sel.jobNumber);
  } else {
    if (!sel.fromDate.empty()) {
      where += " AND i.JOB_DATE >= ?";
      params.emplace_back(sel.fromDate.toSql());
    }
    if (!sel.toDate.empty()) {
      where += " AND i.JOB_DATE <= ?";
      params.emplace_back(sel.toDate.toSql());
    }
    if (!clip(sel.client).empty()) {
      where += " AND i.CLIENT_CODE = ?";
      params.emplace_back(clip(sel.client));
    }
  }
  db::Statement st;
  // The two NOTES columns need their aliases because columns are read by name below. Payments join
  // on job and carrier, and a quote without one comes back with NULLs in the p columns. The ORDER
  // BY keeps rows of one job and carrier together for `firstOfQuote`.
  if (!st.run("SELECT i.CLIENT_CODE, q.JOB_NO, i.JOB_DATE, q.CARR_CODE, q.CARR_QUOTE_AMT, q.CARR_QUOTE_NO, "
              "q.NOTES AS QUOTE_NOTES, p.CARR_INV_NO, p.CARR_INV_DATE, p.CARR_CHARGE, p.DATE_PAID, "
              "p.AMOUNT_PAID, "
              "p.NOTES AS PAYMENT_NOTES FROM inv i "
              "JOIN "
              "inv_carrinv q ON q.JOB_NO = i.JOB_NO LEFT JOIN inv_carrinv_pay p ON p.JOB_NO = q.JOB_NO AND "
              "p.CARR_CODE = q.CARR_CODE WHERE " +
                  where + " ORDER BY q.JOB_NO, q.CARR_CODE, p.CARR_INV_NO",
              params)) {
    reportRefused(st);
    return false;
  }
  std::string quote;
  while (st.fetch()) {
    CarrierInvoiceRow r;
    auto text = [&](std::string_view c) { return clip(db::textOf(st, c).value_or("")); };
    r.client = text("CLIENT_CODE");
    r.jobNo = db::integerOf(st, "JOB_NO").value_or(0);
    r.jobDate = Date::fromSql(text("JOB_DATE"));
    r.carrier = text("CARR_CODE");
    r.quoteAmount = decimalOf(st, "CARR_QUOTE_AMT", 2);
    r.quoteNo = text("CARR_QUOTE_NO");
    r.quoteNotes = text("QUOTE_NOTES");
    r.invoiceNo = text("CARR_INV_NO");
    r.invoiceDate = Date::fromSql(text("CARR_INV_DATE"));
    r.charge = decimalOf(st, "CARR_CHARGE", 2);
    r.datePaid = Date::fromSql(text("DATE_PAID"));
    r.amountPaid = decimalOf(st, "AMOUNT_PAID", 2);
    r.paymentNotes = text("PAYMENT_NOTES");
    // The tab keeps job 12 with carrier "3A" apart from job 123 with carrier "A". Rows 100/ABC,
    // 100/ABC, 100/XYZ give true, false, true; the very first key contains a tab, so it differs
    // from the empty start value.
    const std::string key = std::to_string(r.jobNo) + "\t" + r.carrier;
    r.firstOfQuote = key != quote;
    quote = key;
    rows.push_back(std::move(r));
  }
  return true;
}

CarrierFileName carrierInvoiceFileName(const CarrierInvoiceSelection& sel, const std::string& folder,
                                       const std::string& type) {
  // The type is asked for first, so that a name never ends in a bare ".".
  const bool dates = !sel.fromDate.empty() && !sel.toDate.empty();
  // Without a job number both dates are needed, since both go into the name; one alone brings the
  // message.
  if (sel.jobNumber == 0 && !dates) return {{}, "Enter a date range."};
  if (type.empty()) return {{}, "Select export file type."};
  // Job 5012 as XLS gives "Carrier_Invoices_5012.xlsx"; client ABC for March 2024 as CSV gives
  // "Carrier_Invoices_ABC_20240301_20240331.CSV".
  const std::string ext = type == "XLS" ? ".xlsx" : ".CSV";
  if (sel.jobNumber != 0) return {folder + "/Carrier_Invoices_" + std::to_string(sel.jobNumber) + ext, {}};
  std::string name = folder + "/Carrier_Invoices_";
  // The client code comes from the operator: it names a file, never another folder.
  if (!clip(sel.client).empty()) name += report::safeFileNamePart(clip(sel.client)) + "_";
  return {name + ymd(sel.fromDate) + "_" + ymd(sel.toDate) + ext, {}};
}

namespace {

constexpr const char* kProcedure = "PrintCarrierInvoiceReport";

std::string amountText(const Decimal& d) { return d.isZero() ? std::string() : groupedAmount(d); }

// Zero becomes an empty text, so a quote without payments shows blanks. Other amounts go to the
// workbook as numbers, while the CSV form is quoted because 1234.5 becomes 1,234.50 and its comma
// would split the field.
ExportCell amountCell(const Decimal& d) {
  if (d.isZero()) return ExportCell::of("");
  return ExportCell::number(d, 2, quoteCsv(amountText(d)));
}

// `quotedInCsv` returns a reference to a temporary; returning by value copies the cell before it
// dies.
ExportCell dateCell(Date d) { return ExportCell::day(d).quotedInCsv(); }

}  // namespace

void PrintCarrierInvoiceReport() {
  CarrierInvoiceSelection sel;
  ExportChoice exportChoice;
  const std::string folder = clip(GET_FOLDER_NAME("PDF-Folder")) + "/temp";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);  // told below when it is still missing
  if (!CHECK_DIRECTORY_EXISTENCE(folder))
    ui::message(
        "Folder " + folder +
            " does not exit. You will need to create this as it is required for storing the report files.",
        "Warning", Icon::Exclamation);

  report::ReportLayout layout;  // the pass prints nothing
  report::ReportRun run(kProcedure, layout, report::ReportRun::Variant::PausedPdfCapable);
  ui::Window& w = run.window();
  w.title = "Accounts Activity Report";
  const ui::Control& byClient = w.group("ClientGroup", "By Client Code & Date:");
  ui::CriteriaFields(w)
      .entry({"ClientPrompt", "Client Code:", "CLIENT_CODE", Binding::local(sel.client, 100), ""})
      .tip = "Leave it empty means generating report for all clients within the specified date range.";
  ui::CriteriaFields(w).entries({{"FromPrompt", "From Date:", "FR_DATE", Binding::local(sel.fromDate), "@d6"},
                                 {"ToPrompt", "To Date:", "TO_DATE", Binding::local(sel.toDate), "@d6"}});
  inGroup(w, byClient, {"ClientPrompt", "CLIENT_CODE", "FromPrompt", "FR_DATE", "ToPrompt", "TO_DATE"});
  ui::CriteriaFields(w).group(
      "JobGroup", "By Job Number",
      {{"JobPrompt", "Job Number:", "JOB_NUMBER", Binding::local(sel.jobNumber), "@n14b"}});
  declareExportChoice(w, exportChoice);
  exportChoice.allowed = mayExport(kProcedure);  // the carriers' charges and payments
  if (!exportChoice.allowed) lockExportChoice(w);

  run.accepted = [&](report::ReportRun&, ui::Control& c) {
    if (c.name != "XLS_OR_CSV" && c.name != "XLS" && c.name != "CSV") return;
    CarrierFileName name = carrierInvoiceFileName(sel, folder, exportChoice.type);
    if (!name.message.empty()) {
      // Clearing the type undoes the pick, so the operator picks again once the dates are in and
      // this handler runs again.
      exportChoice.type.clear();
      ui::message(name.message, "Information");
    } else {
      exportChoice.name = name.name;
    }
    w.display();
  };
  run.prepare = [&](report::ReportRun& r) { r.window().updateAll(); };
  run.body = [&](report::ReportRun& r) {
    if (clip(exportChoice.name).empty()) {
      ui::message("Some Parameters might be missing.", "");
      return;
    }
    AnalysisExport out;
    const std::vector<std::string> heads{"client_code",    "job_no",        "job_date",  "carr_code",
                                         "carr_quote_amt", "carr_quote_no", "notes",     "carr_inv_no",
                                         "carr_inv_date",  "carr_charge",   "date_paid", "amount_paid",
                                         "notes"};
    // Leaves amount_paid out by name, to match the rows below: 12 fields in the CSV file, 13
    // columns in the workbook. Change both places together.
    std::string csvHeading;
    for (std::size_t i = 0; i < heads.size(); ++i)
      if (heads[i] != "amount_paid") csvHeading += (csvHeading.empty() ? "" : ",") + quoteCsv(heads[i]);
    if (!openExport(out, exportChoice, folder, heads, csvHeading)) return;
    std::vector<CarrierInvoiceRow> rows;
    (void)selectCarrierInvoices(sel, rows);  // a refused select was told; the file has its heading
    long count = 0;
    for (const CarrierInvoiceRow& row : rows) {
      r.showCount(++count);
      std::vector<ExportCell> cells;
      // The other branch writes seven blanks, one for each quote column, so the payment fields
      // stay under their headings.
      if (row.firstOfQuote)
        cells = {ExportCell::of(row.client),
                 ExportCell::number(Decimal(row.jobNo), 0, quoteCsv(std::to_string(row.jobNo))),
                 dateCell(row.jobDate),
                 ExportCell::of(row.carrier),
                 amountCell(row.quoteAmount),
                 ExportCell::of(row.quoteNo),
                 ExportCell::of(row.quoteNotes)};
      else
        cells.assign(7, ExportCell::of(""));
      cells.push_back(ExportCell::of(row.invoiceNo));
      cells.push_back(dateCell(row.invoiceDate));
      cells.push_back(amountCell(row.charge));
      cells.push_back(dateCell(row.datePaid));
      // The CSV file has never carried the amount paid; the workbook has it in L.
      if (out.workbook()) cells.push_back(amountCell(row.amountPaid));
      cells.push_back(ExportCell::of(row.paymentNotes));
      out.line(cells);
    }
    // Must be reached for the file to stay: `out` removes an unfinished export when it goes out of
    // scope.
    finishExport(out);
  };
  run.run();
}

}  // namespace vok::accounts
