// The unattended invoice jobs file: the jobs of one client's invoice as a CSV file, a
// workbook, or (by the client's setting) the two-record "BRQ" text layout, e-mailed to
// the recipient the invoice run names.
#include <filesystem>
#include <fstream>

#include "accounts/invoicing/csv_text.h"
#include "accounts/invoicing/invoicing.h"
#include "accounts/reports/xlsx_sheet.h"
#include "dictionary/library/glo.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/report/file_name_parts.h"
#include "platform/ui/message_window.h"
#include "services/mail/email_send.h"
#include "services/mail/email_setup.h"
#include "services/settings/folders.h"
#include "services/settings/settings_access.h"

namespace vok::invoicing {

namespace {

const std::vector<std::string> kHeadings{
    "Invoice #", "Job Date",      "Job No",  "Pickup", "P/U Waiting", "Delivery", "Del Waiting",
    "Reference", "Line #",        "Service", "Items",  "Weight",      "Cubic",    "Total Waiting",
    "Hire Time", "Charge ex.GST", "Fuel",    "GST",    "Total"};

struct JobRow {
  std::vector<std::string> cells;  // the 19 columns as text
  std::string reference, service, itemsText;
  Date jobDate;
  std::uint32_t jobNo = 0;
  Decimal charge, chargeXgst, fuel, gst, total;
};

std::string amount(const Decimal& d) { return d.rescaled(2).toString(); }
std::string orBlank(const Decimal& d, const char* picture) {
  if (d.isZero()) return {};
  std::string t = format(d, picture);
  return t.substr(std::min(t.size(), t.find_first_not_of(' ')));
}

// The invoice's number, and whether it still stands as the run's summary row.
bool findInvoice(const std::string& client, Date date, const std::string& cycle, std::uint32_t& number,
                 bool& currentRun) {
  db::Statement st;
  currentRun = false;
  if (st.run("SELECT STMNT_NO FROM stmnt WHERE CLIENT_CODE = ? AND STMNT_DATE = ?", {client, date.toSql()}) &&
      st.fetch()) {
    number = static_cast<std::uint32_t>(st.integer(1).value_or(0));
    return true;
  }
  st.closeCursor();
  bool periodEnd = cycle == "D";
  if (!periodEnd && (cycle == "W" || cycle == "F" || cycle == "M") &&
      st.run("SELECT NEXT_PEND_" + cycle + " FROM control WHERE REC_NO = 1") && st.fetch())
    periodEnd = Date::fromSql(st.text(1).value_or("")) == date;
  st.closeCursor();
  if (periodEnd && st.run("SELECT STMNT_NO FROM stmsum WHERE CLIENT_CODE = ?", {client}) && st.fetch()) {
    number = static_cast<std::uint32_t>(st.integer(1).value_or(0));
    currentRun = true;
    return true;
  }
  return false;
}

std::vector<JobRow> invoiceJobs(const std::string& client, Date date, bool currentRun, std::uint32_t number) {
  std::vector<JobRow> rows;
  db::Statement st;
  const std::string cols =
      "SELECT JOB_DATE, JOB_NO, FR_LOC, WT_AT_PICKUP, TO_LOC, WT_AT_DELIVERY, REFERENCE, CON_NOTE, SERVICE, "
      "ITEMS, "
      "WEIGHT, CUBIC, WAIT_TIME, HIRE_TIME, INV_CHG, FUEL_SURCHARGE_AMT, GST_AMT FROM inv WHERE CLIENT_CODE "
      "= ? ";
  const bool ok =
      currentRun
          ? st.run(cols + "AND STATUS = 'A' AND DATE_BILLED IS NULL ORDER BY JOB_DATE, JOB_NO", {client})
          : st.run(cols + "AND DATE_BILLED = ? AND STATUS <> 'Q' ORDER BY JOB_DATE, JOB_NO",
                   {client, date.toSql()});
  if (!ok) {
    ui::message("SQL Syntax Error: " + st.error().describe(), "SQL Sytax Error");
    return rows;
  }
  auto text = [&](int c) { return clip(st.text(c).value_or("")); };
  auto dec = [&](int c) { return Decimal::parse(st.text(c).value_or("0")).value_or(Decimal(0)); };
  auto time = [&](int c) {
    auto t = st.text(c);
    if (!t || t->empty()) return std::string();
    return t->substr(0, 5);  // hh:mm
  };
  while (st.fetch()) {
    JobRow r;
    r.jobDate = Date::fromSql(st.text(1).value_or(""));
    r.jobNo = static_cast<std::uint32_t>(st.integer(2).value_or(0));
    r.reference = text(7);
    r.service = text(9);
    const long items = static_cast<long>(st.integer(10).value_or(0));
    r.itemsText = items == 0 ? std::string() : std::to_string(items);
    r.charge = dec(15);
    r.fuel = dec(16);
    r.gst = dec(17);
    r.chargeXgst = r.charge - r.fuel;
    r.total = r.charge + r.gst;
    r.cells = {std::to_string(number),
               formatDate(r.jobDate, "@d6"),
               std::to_string(r.jobNo),
               text(3),
               time(4),
               text(5),
               time(6),
               r.reference,
               text(8),
               r.service,
               r.itemsText,
               orBlank(dec(11), "@n_10.1"),
               orBlank(dec(12), "@n_10.3"),
               time(13),
               time(14),
               amount(r.chargeXgst),
               amount(r.fuel),
               amount(r.gst),
               amount(r.total)};
    rows.push_back(std::move(r));
  }
  return rows;
}

bool writeText(const std::string& path, const std::vector<std::string>& lines) {
  const std::string part = path + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    for (const auto& l : lines) out << l.substr(0, 1000) << "\r\n";
    if (!out.flush()) return false;
  }
  std::error_code ec;
  std::filesystem::rename(part, path, ec);
  return !ec;
}

}  // namespace

void ClientInvoiceJobsInExcel_Blind(const std::string& clientCode, const std::string& to,
                                    const std::string& format, Date runDate, int interactive) {
  GLO.CREATE_PDF = 0;
  GLO.PREVIEW = 0;
  GLO.PRINT_IT = 0;
  EMAIL_SETUP();
  const std::string client = clip(clientCode);
  std::string name, cycle;
  {
    db::Statement st;
    if (st.run("SELECT NAME, BILLING_PER FROM custfile WHERE CLIENT_CODE = ?", {client}) && st.fetch()) {
      name = clip(st.text(1).value_or(""));
      cycle = clip(st.text(2).value_or(""));
    }
  }
  const std::string layout =
      upper(clip(GET_SYSTABLE_VALUE("Client Invoice Jobs in CSV Format for: " + client)));
  std::uint32_t number = 0;
  bool currentRun = false;
  if (!findInvoice(client, runDate, cycle, number, currentRun))
    ui::message("No invoice exists for the selected client/billing period.", "Warning", Icon::Exclamation);
  const std::vector<JobRow> jobs = invoiceJobs(client, runDate, currentRun, number);

  const std::string base = GET_FOLDER_NAME("Client Invoice Jobs in Excel Format") + "/" +
                           report::safeFileNamePart(client) + "_" + formatDate(runDate, "@d12") + "_INV.";
  const std::string kind = layout == "BRQ" ? "CSV" : upper(clip(format));
  std::string file;
  bool written = false;
  if (layout == "BRQ") {
    std::vector<std::string> lines;
    for (const JobRow& j : jobs) {
      const std::string gstFlag = j.gst.isZero() ? "N" : "Y";
      lines.push_back(csvLine(
          {csvField("HDR", true), csvField("YRBTRA", true),
           csvField(std::to_string(number) + "-" + std::to_string(j.jobNo), true),
           csvField(formatDate(j.jobDate, "@d12").substr(6, 2) + formatDate(j.jobDate, "@d12").substr(4, 2) +
                        formatDate(j.jobDate, "@d12").substr(0, 4),
                    true),
           csvField(j.reference, true), amount(j.charge), amount(j.total)}));
      lines.push_back(csvLine({csvField("DET", true), csvField(j.service, true), j.itemsText,
                               amount(j.chargeXgst), csvField(gstFlag, true)}));
      if (!j.fuel.isZero())
        lines.push_back(csvLine(
            {csvField("DET", true), csvField("FUEL", true), "1", amount(j.fuel), csvField(gstFlag, true)}));
    }
    file = base + "CSV";
    written = writeText(file, lines);
  } else if (kind == "XLS") {
    file = base + "XLSX";
    accounts::XlsxSheet sheet;
    if (sheet.open(file)) {
      for (std::uint16_t c = 0; c < kHeadings.size(); ++c) sheet.text(0, c, kHeadings[c], true);
      std::uint32_t row = 1;
      for (const JobRow& j : jobs) {
        for (std::uint16_t c = 0; c < j.cells.size(); ++c) {
          const Decimal* n = c == 15   ? &j.chargeXgst
                             : c == 16 ? &j.fuel
                             : c == 17 ? &j.gst
                             : c == 18 ? &j.total
                                       : nullptr;
          if (n)
            sheet.number(row, c, *n, 2);
          else if (c == 1)
            sheet.date(row, c, j.jobDate);
          else
            sheet.text(row, c, j.cells[c]);
        }
        ++row;
      }
      written = sheet.finish();
    }
  } else if (kind == "CSV") {
    std::vector<std::string> lines{csvLine(kHeadings)};
    for (const JobRow& j : jobs) {
      std::vector<std::string> fields;
      for (std::size_t c = 0; c < j.cells.size(); ++c) {
        const bool text =
            c == 3 || c == 5 || c == 7 || c == 8 || c == 9;  // Pickup, Delivery, Reference, Line #, Service
        fields.push_back(csvField(j.cells[c], text));
      }
      lines.push_back(csvLine(fields));
    }
    file = base + "CSV";
    written = writeText(file, lines);
  }
  if (!written || clip(to).empty()) return;
  GLO.EMAILTO = clip(to);
  GLO.EMAILFILELIST = file;
  GLO.EMAILSUBJECT = "Excel file for invoice jobs to: " + name;
  if (interactive == 1) {
    EMAIL_SEND();
    return;
  }
  (void)EMAIL_SEND_AUTO(GLO.EMAILSERVER.view(), std::to_string(GLO.EMAILPORT), GLO.EMAILFROM.view(),
                        GLO.EMAILTO.view(), GLO.EMAILSUBJECT.view(), GLO.EMAILCC.view(), GLO.EMAILBCC.view(),
                        GLO.EMAILFILELIST.view(),
                        GLO.EMAILMESSAGETEXT.view());  // a failure is logged and shown
}

}  // namespace vok::invoicing
