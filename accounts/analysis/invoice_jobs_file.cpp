/*
 * Selects the jobs of an invoice and writes each as one 19-column line or, for BRQ, as a header
 * line with its detail lines. The format given to open is kept and decides what job writes.
 * Callers open the file, call job once for each fetched row, then call finish. Since job reads its
 * values by column name, the select list and job must change together.
 */
#include "accounts/analysis/invoice_jobs_file.h"

#include "accounts/analysis/analysis_support.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"

namespace vok::accounts {

// Each formatted time keeps its column's own name as alias, because job looks it up by that name.
// Seconds are dropped: 01:05:00 reads 01:05.
const char* const kInvoiceJobColumns =
    "JOB_NO, JOB_DATE, FR_LOC, TIME_FORMAT(WT_AT_PICKUP, '%H:%i') AS WT_AT_PICKUP, TO_LOC, "
    "TIME_FORMAT(WT_AT_DELIVERY, '%H:%i') AS WT_AT_DELIVERY, REFERENCE, CON_NOTE, SERVICE, ITEMS, WEIGHT, "
    "CUBIC, "
    "TIME_FORMAT(WAIT_TIME, '%H:%i') AS WAIT_TIME, TIME_FORMAT(HIRE_TIME, '%H:%i') AS HIRE_TIME, INV_CHG, "
    "FUEL_SURCHARGE_AMT, GST_AMT";

// For the current period the billed date is ignored; unbilledOnly counts only there.
bool selectInvoiceJobs(db::Statement& st, const std::string& client, const std::string& billed,
                       bool currentPeriod, bool unbilledOnly) {
  std::string sql = std::string("SELECT ") + kInvoiceJobColumns + " FROM inv WHERE CLIENT_CODE = ?";
  if (currentPeriod)
    return st.run(sql + " AND STATUS = 'A'" + (unbilledOnly ? " AND DATE_BILLED IS NULL" : "") +
                      " ORDER BY JOB_DATE, JOB_NO",
                  {client});
  // A row whose STATUS is NULL also fails the <> test in SQL and is left out.
  return st.run(sql + " AND DATE_BILLED = ? AND STATUS <> 'Q' ORDER BY JOB_DATE, JOB_NO", {client, billed});
}

namespace {

// The order must match the cells of the last line call in job, or values land under the wrong
// heading.
const std::vector<std::string> kHeadings{
    "Invoice #", "Job Date",      "Job No",  "Pickup", "P/U Waiting", "Delivery", "Del Waiting",
    "Reference", "Line #",        "Service", "Items",  "Weight",      "Cubic",    "Total Waiting",
    "Hire Time", "Charge ex.GST", "Fuel",    "GST",    "Total"};

// The date as eight digits, day first.
std::string ddmmyyyy(Date d) {
  // 05/03/2024 becomes 05032024.
  std::string text = dmy(d);
  std::erase(text, '/');
  return text;
}

// A NULL column reads as blank text.
std::string clippedOf(db::Statement& st, std::string_view column) {
  return clip(db::textOf(st, column).value_or(""));
}

// A measure that is empty when 0.
ExportCell unlessZero(const Decimal& value, int places) {
  if (value.isZero()) return ExportCell::empty();
  return ExportCell::plain(value, places);
}

}  // namespace

bool InvoiceJobsFile::open(InvoiceJobsFormat format, const std::string& path, std::string brqSender) {
  format_ = format;
  brqSender_ = std::move(brqSender);
  std::string heading;
  // Joined without quotes, which works as long as no heading contains a comma.
  for (std::size_t i = 0; i < kHeadings.size(); ++i) heading += (i ? "," : "") + kHeadings[i];
  // The workbook takes its headings as a list and CSV as one ready line; BRQ gets none.
  switch (format) {
    case InvoiceJobsFormat::Workbook:
      return out_.open("XLS", path, kHeadings, "");
    case InvoiceJobsFormat::Csv:
      return out_.open("CSV", path, {}, heading);
    case InvoiceJobsFormat::Brq:
      return out_.open("CSV", path, {}, "");
  }
  return false;
}

// Works on the row the statement stands on and does not fetch, so the caller must have fetched
// one.
void InvoiceJobsFile::job(std::uint32_t invoice, db::Statement& st) {
  const long long jobNo = db::integerOf(st, "JOB_NO").value_or(0);
  const Date jobDate = Date::fromSql(db::textOf(st, "JOB_DATE").value_or(""));
  const Decimal charge = decimalOf(st, "INV_CHG", 2), fuel = decimalOf(st, "FUEL_SURCHARGE_AMT", 2),
                gst = decimalOf(st, "GST_AMT", 2);
  // The charge already includes fuel but not GST: charge 110.00, fuel 10.00 and GST 11.00 give
  // 100.00 before fuel and a total of 121.00.
  const Decimal beforeFuel = charge - fuel, total = charge + gst;
  const long long items = db::integerOf(st, "ITEMS").value_or(0);
  if (format_ == InvoiceJobsFormat::Brq) {
    // One flag, set by the job's GST amount, serves the service line and the fuel line alike.
    const std::string flag = gst.isZero() ? "N" : "Y";
    // The reference joins invoice and job number: invoice 1234 and job 56 give "1234-56".
    out_.line({ExportCell::of("HDR"), ExportCell::of(brqSender_),
               ExportCell::of(std::to_string(invoice) + "-" + std::to_string(jobNo)),
               ExportCell::of(ddmmyyyy(jobDate)), ExportCell::of(clippedOf(st, "REFERENCE")),
               ExportCell::plain(charge, 2), ExportCell::plain(total, 2)});
    out_.line({ExportCell::of("DET"), ExportCell::of(clippedOf(st, "SERVICE")),
               items ? ExportCell::count(items) : ExportCell::empty(), ExportCell::plain(beforeFuel, 2),
               ExportCell::of(flag)});
    // Fuel gets its own detail line so that the details add up to the header's charge, 100.00 +
    // 10.00 = 110.00; without fuel the line is dropped.
    if (!fuel.isZero())
      out_.line({ExportCell::of("DET"), ExportCell::of("FUEL"), ExportCell::count(1),
                 ExportCell::plain(fuel, 2), ExportCell::of(flag)});
    return;
  }
  auto time = [&](std::string_view column) { return ExportCell::bare(clippedOf(st, column)); };
  // Zero items, weight and cubic are left empty, while zero amounts are still written.
  out_.line({ExportCell::count(invoice), ExportCell::day(jobDate), ExportCell::count(jobNo),
             ExportCell::of(clippedOf(st, "FR_LOC")), time("WT_AT_PICKUP"),
             ExportCell::of(clippedOf(st, "TO_LOC")), time("WT_AT_DELIVERY"),
             ExportCell::of(clippedOf(st, "REFERENCE")), ExportCell::of(clippedOf(st, "CON_NOTE")),
             ExportCell::of(clippedOf(st, "SERVICE")), items ? ExportCell::count(items) : ExportCell::empty(),
             unlessZero(decimalOf(st, "WEIGHT", 1), 1), unlessZero(decimalOf(st, "CUBIC", 3), 3),
             time("WAIT_TIME"), time("HIRE_TIME"), ExportCell::plain(beforeFuel, 2),
             ExportCell::plain(fuel, 2), ExportCell::plain(gst, 2), ExportCell::plain(total, 2)});
}

// Callers test this answer before they mail the file.
bool InvoiceJobsFile::finish() { return out_.finish(); }

}  // namespace vok::accounts
