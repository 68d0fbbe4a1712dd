// PrintClientActivity: one client's jobs of a date range with their legs, extra charges
// and proof of delivery; printed, previewed, written as a PDF and as a CSV file.
#include "accounts/documents/client_activity.h"

#include <filesystem>
#include <fstream>
#include <memory>

#include "accounts/documents/document_support.h"
#include "accounts/reports/text_lines.h"
#include "dictionary/reads/branches.h"
#include "dictionary/reads/custfile.h"
#include "dictionary/tables/branches.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/custcont.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_addc.h"
#include "dictionary/tables/inv_foj.h"
#include "platform/base/money_text.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "services/pricing/sql_rows.h"
#include "services/reporting/report_run.h"
#include "services/settings/company_row.h"

namespace vok::documents {

using report::Align;
using report::Band;
using report::Font;

namespace {

// Prints one client's jobs of a date range and writes the same jobs to a CSV file in the same
// pass. PrintClientActivity reads the jobs, then for each one fills the fields of an ActivityDoc
// and the global INV record and prints the bands by name. The bands hold functions that read those
// values at the moment of printing, so the values must be set before each print call. Totals build
// up along the way and go out last. activityRecipients stands apart and works out who receives a
// finished file.
const Font kClientActivityBody{"Arial", 7};
const Font kClientActivityBold{"Arial", 7, true};

// A string of blanks only comes back empty: the search finds nothing and erase then removes
// everything.
std::string trimmedLeft(std::string s) { return s.erase(0, s.find_first_not_of(' ')); }
// Amounts: thousands separators, two decimals, left-aligned; blank when zero.
const MoneyStyle kActivityMoney{.width = 13, .trimmed = true, .blankZero = true};
// Zero prints as blank, so a job without weight or volume leaves its column empty.
std::string decimals(const Decimal& d, const char* picture) {
  return d.isZero() ? std::string() : trimmedLeft(format(d, picture));
}
// A time value of 1 or less counts as no time and prints blank, here and in hhmmss.
std::string hhmm(Time t) { return t.empty() || t.value() <= 1 ? std::string() : formatTime(t, "@t1"); }
std::string hhmmss(Time t) { return t.empty() || t.value() <= 1 ? std::string() : formatTime(t, "@t4"); }
// The name decides: without one the result is blank even when a time is present; with a name but
// no time, the name stands alone.
std::string pod(const std::string& name, Time t) {
  if (clip(name).empty()) return {};
  return t.empty() ? clip(name) : clip(name) + " " + formatTime(t, "@t1");
}

// One CSV line: every field in double quotes (quotes inside doubled), at most 1000
// characters, ending in CR LF.
std::string csvLine(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) line += ',';
    line += '"';
    // A quote inside a field is doubled so that it doesn't end the field: 2" pipe becomes 2""
    // pipe.
    for (char c : fields[i]) line += c == '"' ? std::string("\"\"") : std::string(1, c);
    line += '"';
  }
  if (line.size() > 1000) line.resize(1000);
  return line + "\r\n";
}

// The layout together with the values its bands print. The bands capture this object's address, so
// it has to stay in place and alive until the run is over.
struct ActivityDoc {
  // Borrowed from the caller: the options must outlive this object.
  const ActivityOptions* o = nullptr;
  std::string companyName, abnLine, jobLit, podLit, extraLine, jobHeader;
  // jobAmt is the charge before GST less toll and less the fuel shown separately; jobCharge is the
  // full charge with GST.
  Decimal jobAmt, fuelAmt, jobCharge;
  Decimal totalJobs, totalFuel, totalToll, totalGst, totalCharge;
  // Borrowed, and set just before a leg band is printed. The band's functions use it without a
  // null check.
  const dict::INV_FOJ_Record* leg = nullptr;
  std::string commentLine;
  report::ReportLayout layout;

  // The layout's bands read this object: a copy would leave them reading the original.
  ActivityDoc(const ActivityDoc&) = delete;
  ActivityDoc& operator=(const ActivityDoc&) = delete;
  // Builds the page header and the five bands that PrintClientActivity prints by name. The name
  // given to a band here and the one passed to print must stay the same.
  explicit ActivityDoc(const ActivityOptions& options) : o(&options) {
    layout.landscape = true;
    const double w = layout.pageWidth() - 72;
    // Also the heading of the third CSV column, where its leading blanks are removed.
    jobHeader = o->contactColumn ? "Contact" : "  Job No.";
    Band& h = layout.header;
    h.height = 78;
    h.computed(
        0, 0, 100, [] { return formatDate(Date::today(), "@d8"); }, Font{"Arial", 8});
    h.computed(
        150, 0, w - 300, [this] { return companyName; }, Font{"Arial", 11, true}, Align::Centre);
    h.computed(
        150, 15, w - 300, [this] { return abnLine; }, Font{"Arial", 8}, Align::Centre);
    h.text(w - 80, 0, "Page", Font{"Arial", 8}).pageNumber(w - 50, 0, 50, Font{"Arial", 8}, Align::Right);
    // Reads the global CUSTFILE when the header is drawn, so that record must hold the reported
    // client for the whole run.
    h.text(0, 30, "Report for Account:", kClientActivityBold)
        .computed(
            90, 30, 400, [] { return CUSTFILE.CLIENT_CODE.clip() + "  " + CUSTFILE.NAME.clip(); },
            kClientActivityBold);
    h.text(466, 48, "--------Time--------", kClientActivityBold);
    const double y = 60;
    h.text(0, y, "Date", kClientActivityBold)
        .computed(
            42, y, 48, [this] { return jobHeader; }, kClientActivityBold)
        .text(92, y, "Pickup", kClientActivityBold)
        .text(164, y, "Delivery", kClientActivityBold)
        .text(244, y, "Reference", kClientActivityBold)
        .text(328, y, "Serv.", kClientActivityBold)
        .text(368, y, "Items", kClientActivityBold, 24, Align::Right)
        .text(394, y, "Weight", kClientActivityBold, 34, Align::Right)
        .text(430, y, "Cubic", kClientActivityBold, 34, Align::Right)
        .text(470, y, "Wait", kClientActivityBold)
        .text(498, y, "HH", kClientActivityBold)
        .text(524, 48, "Job", kClientActivityBold, 42, Align::Right)
        .text(524, y, "Charge", kClientActivityBold, 42, Align::Right)
        .text(568, y, o->fuelColumn ? "Fuel" : "", kClientActivityBold, 34, Align::Right)
        .text(604, y, "Toll", kClientActivityBold, 30, Align::Right)
        .text(636, y, "GST", kClientActivityBold, 34, Align::Right)
        .text(672, y, "Total", kClientActivityBold, 40, Align::Right)
        .text(716, y, "POD Name & Time", kClientActivityBold)
        .line(0, 74, w, 74);

    // The x positions repeat those of the header titles, for example 524 for the job charge and
    // 672 for the total, so a column has to be moved in both places.
    Band det;
    det.name = "INVDET";
    det.height = 10;
    det.computed(
           0, 0, 40, [] { return formatDate(INV.JOB_DATE, "@d5-"); }, kClientActivityBody)
        .computed(
            42, 0, 48, [this] { return jobLit; }, kClientActivityBody,
            o->contactColumn ? Align::Left : Align::Right)
        .computed(
            92, 0, 70, [] { return cut(INV.FR_LOC.clip(), 16); }, kClientActivityBody)
        .computed(
            164, 0, 78, [] { return cut(INV.TO_LOC.clip(), 18); }, kClientActivityBody)
        .computed(
            244, 0, 82, [] { return cut(INV.REFERENCE.clip(), 20); }, kClientActivityBody)
        .computed(
            328, 0, 40, [] { return cut(INV.SERVICE.clip(), 10); }, kClientActivityBody)
        .computed(
            368, 0, 24, [] { return INV.ITEMS ? std::to_string(INV.ITEMS) : std::string(); },
            kClientActivityBody, Align::Right)
        .computed(
            394, 0, 34, [] { return decimals(INV.WEIGHT.value(), "@n8.1"); }, kClientActivityBody,
            Align::Right)
        .computed(
            430, 0, 34, [] { return decimals(INV.CUBIC.value(), "@n8.3"); }, kClientActivityBody,
            Align::Right)
        .computed(
            470, 0, 26, [] { return hhmm(INV.WAIT_TIME); }, kClientActivityBody)
        .computed(
            498, 0, 26, [] { return hhmm(INV.HIRE_TIME); }, kClientActivityBody)
        .computed(
            524, 0, 42, [this] { return moneyText(jobAmt, {.trimmed = true}); }, kClientActivityBody,
            Align::Right)
        .computed(
            568, 0, 34, [this] { return moneyText(fuelAmt, kActivityMoney); }, kClientActivityBody,
            Align::Right)
        .computed(
            604, 0, 30, [] { return moneyText(INV.TOLL_CHG.value(), kActivityMoney); }, kClientActivityBody,
            Align::Right)
        .computed(
            636, 0, 34, [] { return moneyText(INV.GST_AMT.value(), {.trimmed = true}); }, kClientActivityBody,
            Align::Right)
        .computed(
            672, 0, 40, [this] { return moneyText(jobCharge, {.trimmed = true}); }, kClientActivityBody,
            Align::Right)
        .computed(
            716, 0, 110, [this] { return podLit; }, kClientActivityBody);
    layout.add(det);
    // A further leg prints under its job: service, items, weight, cubic, times and POD use the job
    // band's positions, and there are no amounts because those belong to the job.
    Band legBand;
    legBand.name = "INVFOJ";
    legBand.height = 10;
    legBand.text(92, 0, "On To:", kClientActivityBody)
        .computed(
            120, 0, 120, [this] { return cut(leg->TO_LOC.clip(), 25); }, kClientActivityBody)
        .computed(
            328, 0, 40, [this] { return leg->SERVICE.clip(); }, kClientActivityBody)
        .computed(
            368, 0, 24, [this] { return leg->ITEMS ? std::to_string(leg->ITEMS) : std::string(); },
            kClientActivityBody, Align::Right)
        .computed(
            394, 0, 34, [this] { return decimals(leg->WEIGHT.value(), "@n8.1"); }, kClientActivityBody,
            Align::Right)
        .computed(
            430, 0, 34, [this] { return decimals(leg->CUBIC.value(), "@n8.3"); }, kClientActivityBody,
            Align::Right)
        .computed(
            470, 0, 26, [this] { return hhmm(leg->WAIT_TIME); }, kClientActivityBody)
        .computed(
            498, 0, 26, [this] { return hhmm(leg->HIRE_TIME); }, kClientActivityBody)
        .computed(
            716, 0, 110, [this] { return pod(leg->POD_NAME.clip(), leg->AT_SITE); }, kClientActivityBody);
    layout.add(legBand);
    // One band serves all extra charges of a job; extraLine is replaced before each print.
    Band extra;
    extra.name = "INVADDITIONALCHG";
    extra.height = 10;
    extra.computed(
        100, 0, 400, [this] { return extraLine; }, kClientActivityBody);
    layout.add(extra);
    // Prints one wrapped line of the job's comment at a time, taken from commentLine.
    Band comment;
    comment.name = "INVCOMMENT";
    comment.height = 10;
    comment.computed(
        100, 0, 500, [this] { return commentLine; }, Font{"Arial", 7, false, true});
    layout.add(comment);
    // The amounts are read when the band prints, so it may go out only after the last job has been
    // added.
    Band total;
    total.name = "TOTALLINE";
    total.height = 26;
    total.line(0, 2, w, 2)
        .text(300, 8, "Report Totals:", kClientActivityBold)
        .text(380, 8, "Fuel:", kClientActivityBold)
        .computed(
            400, 8, 44, [this] { return moneyText(totalFuel, kActivityMoney); }, kClientActivityBold,
            Align::Right)
        .text(450, 8, "Toll:", kClientActivityBold)
        .computed(
            470, 8, 44, [this] { return moneyText(totalToll, kActivityMoney); }, kClientActivityBold,
            Align::Right)
        .text(520, 8, "GST:", kClientActivityBold)
        .computed(
            540, 8, 50, [this] { return moneyText(totalGst, {.width = 13, .trimmed = true}); },
            kClientActivityBold, Align::Right)
        .text(596, 8, "Job Charge:", kClientActivityBold)
        .computed(
            640, 8, 56, [this] { return moneyText(totalJobs, {.width = 13, .trimmed = true}); },
            kClientActivityBold, Align::Right)
        .text(700, 8, "Total:", kClientActivityBold)
        .computed(
            724, 8, 60, [this] { return moneyText(totalCharge, {.width = 13, .trimmed = true}); },
            kClientActivityBold, Align::Right);
    layout.add(total);
  }
};

}  // namespace

// Gathers the To address and the copies for one format. An empty To in the result means that
// nobody takes the format, which the caller has to check.
ActivityRecipients activityRecipients(const std::string& client, const std::string& format,
                                      const std::string& rerouteAddress) {
  ActivityRecipients r;
  const std::string reroute = clip(trimmedLeft(rerouteAddress));
  // A re-route address replaces everyone: neither the client's recipient nor the contacts are
  // read, and there are no copies.
  if (!reroute.empty()) {
    r.to = reroute;
    return r;
  }
  // A cleared local record is used, so a client that isn't found has blank settings and adds no
  // recipient of its own.
  dict::CUSTFILE_Record cst{};
  if (vok::dict::readRow(CUSTFILE, client).found) cst = CUSTFILE;
  const std::string clientFormat = cst.EMAIL_ACTIVITY_FORMAT.clip();
  // The client's own recipient counts if its format is the one asked for or ALL, and if it has an
  // address.
  if ((clientFormat == format || clientFormat == "ALL") && !cst.EMAIL_ACTIVITY_TO_ADDRESS.clip().empty())
    r.to = cst.EMAIL_ACTIVITY_TO_NAME.clip() + " <" + cst.EMAIL_ACTIVITY_TO_ADDRESS.clip() + ">";
  // The order by name matters: when the client has no recipient for this format, the first contact
  // by name becomes the To address.
  for (const auto& c :
       services::readAll(ACCESS_CUSTCONT, CUSTCONT,
                         "SELECT * FROM custcont WHERE CLIENT_CODE = ? AND EMAIL_ADDRESS <> '' AND "
                         "EMAIL_ACTIVITY = 'Y' AND (EMAIL_ACTIVITY_FORMAT = ? OR "
                         "EMAIL_ACTIVITY_FORMAT = 'ALL') ORDER BY NAME",
                         {client, format})) {
    const std::string address = c.EMAIL_ADDRESS.clip();
    // With To still empty and contacts a, b and c, a becomes To and the copies read "b, c". With
    // To already filled, all three are copies.
    if (r.to.empty())
      r.to = address;
    else
      r.cc += (r.cc.empty() ? "" : ", ") + address;
  }
  return r;
}

// Sets up the heading records, the job list and the CSV headings, then hands the printing to a
// ReportRun as its body. The outcome tells the caller which files were really written.
ActivityOutcome PrintClientActivity(const ActivityOptions& o) {
  ActivityOutcome out;
  // Created before the run that uses its layout, and so destroyed after it.
  auto d = std::make_unique<ActivityDoc>(o);
  (void)readCompanyRow();  // none: the cleared record prints blank
  // Cleared before the read so that an unknown client can't print under the name of the client
  // reported before it.
  CUSTFILE = dict::CUSTFILE_Record{};
  (void)vok::dict::readRow(CUSTFILE, o.client);
  d->companyName = cut(CONTROL.COY_NAME.clip(), 40);
  // A client's branch, when it is on file, gives the heading its company name in place of the
  // general one.
  if (!CUSTFILE.BRANCH.empty() && vok::dict::readRow(BRANCHES, CUSTFILE.BRANCH.clip()).found)
    d->companyName = cut(BRANCHES.COY_NAME.clip(), 40);
  // The ABN is preferred, the ACN stands in when there is none, and with neither the line is
  // blank.
  d->abnLine = !CONTROL.ABN.empty()      ? "ABN: " + CONTROL.ABN.clip()
               : !CONTROL.ACN_NO.empty() ? "ACN: " + CONTROL.ACN_NO.clip()
                                         : std::string();
  // Governs the CSV heading, the CSV cell and the printed lines alike, so headings and rows stay
  // in step.
  const bool extras = CONTROL.PRINT_ADDITIONAL_CHGS == "Y";
  // A column name can't be a bound parameter, so it is picked from two fixed names; the same
  // column limits and sorts the jobs.
  const char* dateColumn = o.dateOption == 'C' ? "DATE_DELIVERED" : "JOB_DATE";
  const auto jobs = services::readAll(ACCESS_INV, INV,
                                      std::string("SELECT * FROM inv WHERE CLIENT_CODE = ? AND ") +
                                          dateColumn + " >= ? AND " + dateColumn +
                                          " <= ? AND STATUS <> 'Q' ORDER BY " + dateColumn + ", JOB_NO",
                                      {o.client, o.from.toSql(), o.to.toSql()});
  // The CSV is written beside its name and put in place once complete.
  const std::string csvPart = o.csvFile.empty() ? std::string() : o.csvFile + ".part";
  // Opened inside the body, so no part file appears if the body never runs.
  std::ofstream csv;
  // This order binds every row below: 13 fixed columns, Fuel if asked for, four more, then the
  // extra charges if switched on. That makes 17 columns, or 19 with both options. A column added
  // here needs its cell in the job, leg and total rows.
  std::vector<std::string> header{"Account",  "Date",     trimmedLeft(d->jobHeader),
                                  "Pickup",   "Delivery", "Reference",
                                  "Comment",  "Service",  "Items",
                                  "Weight",   "Cubic",    "Wait Time",
                                  "Hire Time"};
  if (o.fuelColumn) header.push_back("Fuel");
  header.insert(header.end(), {"Job Charge", "GST", "Total", "POD Name & Time"});
  if (extras) header.push_back("Additional Charge Details");

  report::ReportRun run("PrintClientActivity", d->layout, report::ReportRun::Variant::PdfCapable);
  run.output = o.output;
  run.title = "Client Activity Report";
  // Only defined here; it runs within run.run() further down and works on the locals by reference.
  run.body = [&](report::ReportRun& r) {
    out.ran = true;
    if (!csvPart.empty()) {
      // Binary mode, because csvLine writes CR LF itself and text mode on Windows would add a
      // second CR.
      csv.open(csvPart, std::ios::binary | std::ios::trunc);
      csv << csvLine(header);
    }
    for (const auto& job : jobs) {
      // The job band takes most of its columns from the global INV, not from the list.
      INV = job;
      d->jobCharge = job.INV_CHG.value() + job.GST_AMT.value();
      // Without the fuel column the amount is zero, which leaves the surcharge inside the job
      // amount and the fuel total at zero.
      d->fuelAmt = o.fuelColumn ? job.FUEL_SURCHARGE_AMT.value() : Decimal();
      // Charge 110.00 with toll 5.00 and fuel 10.00 gives a job amount of 95.00, or 105.00 without
      // the fuel column. With GST of 11.00 the full charge is 121.00 either way.
      d->jobAmt = job.INV_CHG.value() - job.TOLL_CHG.value() - d->fuelAmt;
      d->podLit = pod(job.POD_NAME.clip(), job.TIME_DELIVERED);
      d->jobLit = o.contactColumn ? cut(job.CONTACT.clip(), 10) : std::to_string(job.JOB_NO);
      // The totals use the same split as the columns, so job charge, fuel, toll and GST add up to
      // the total: 95 + 10 + 5 + 11 = 121.
      d->totalGst += job.GST_AMT.value();
      d->totalCharge += d->jobCharge;
      d->totalToll += job.TOLL_CHG.value();
      d->totalJobs += d->jobAmt;
      d->totalFuel += d->fuelAmt;
      // Built once per job and used twice: joined in one CSV cell, and printed line by line after
      // the legs.
      std::vector<std::string> extraTexts;
      if (extras)
        for (const auto& x : jobExtras(job.JOB_NO))
          extraTexts.push_back(x.DESCRIPTION.clip() + " ( $" +
                               moneyText(x.CHARGE_AMT.value(), {.trimmed = true}) + " )");
      // Set again after the extra charges have been read, as the band must find this job in INV.
      INV = job;
      r.engine().print("INVDET");
      if (csv.is_open()) {
        // Places and reference go out in full here, while the printed columns cut them to 16, 18
        // and 20 characters. Zero items are written as 0 but print blank.
        std::vector<std::string> f{o.client,
                                   job.JOB_DATE.empty() ? std::string() : formatDate(job.JOB_DATE, "@d6"),
                                   d->jobLit,
                                   job.FR_LOC.clip(),
                                   job.TO_LOC.clip(),
                                   job.REFERENCE.clip(),
                                   job.COMMENT.clip(),
                                   job.SERVICE.clip(),
                                   std::to_string(job.ITEMS),
                                   moneyText(job.WEIGHT.value(), kActivityMoney),
                                   moneyText(job.CUBIC.value(), kActivityMoney),
                                   hhmmss(job.WAIT_TIME),
                                   hhmmss(job.HIRE_TIME)};
        if (o.fuelColumn) f.push_back(moneyText(d->fuelAmt, kActivityMoney));
        f.insert(f.end(),
                 {moneyText(d->jobAmt, kActivityMoney), moneyText(job.GST_AMT.value(), kActivityMoney),
                  moneyText(d->jobCharge, kActivityMoney), d->podLit});
        // All extra charges share one cell, separated by commas; a job without them still gets an
        // empty cell to keep its columns.
        if (extras) {
          std::string all;
          for (const auto& t : extraTexts) all += (all.empty() ? "" : ", ") + t;
          f.push_back(all);
        }
        csv << csvLine(f);
      }
      for (const auto& leg : jobLegs(job.JOB_NO)) {
        // The address is good for this pass of the loop only, so the leg band can't be printed
        // outside it.
        d->leg = &leg;
        r.engine().print("INVFOJ");
        if (csv.is_open()) {
          std::vector<std::string> f{"",
                                     "",
                                     "",
                                     "   On To:",
                                     leg.TO_LOC.clip(),
                                     "",
                                     "",
                                     leg.SERVICE.clip(),
                                     std::to_string(leg.ITEMS),
                                     moneyText(leg.WEIGHT.value(), kActivityMoney),
                                     moneyText(leg.CUBIC.value(), kActivityMoney),
                                     hhmmss(leg.WAIT_TIME),
                                     hhmmss(leg.HIRE_TIME)};
          // Legs have no fuel of their own, but the cell must be there or the later ones would
          // move left.
          if (o.fuelColumn) f.push_back("");
          f.insert(f.end(), {"", "", "", ""});
          csv << csvLine(f);
        }
      }
      for (const auto& t : extraTexts) {
        d->extraLine = t;
        r.engine().print("INVADDITIONALCHG");
      }
      // The comment is wrapped at 120 characters for print; the CSV has it unwrapped in the job's
      // row.
      if (!job.COMMENT.empty())
        for (const auto& line : accounts::wrapText(job.COMMENT.clip(), 120)) {
          d->commentLine = line;
          r.engine().print("INVCOMMENT");
        }
    }
    // Stands outside the job loop, so a range without jobs still prints its totals, all zero.
    r.engine().print("TOTALLINE");
    if (csv.is_open()) {
      // Twelve blanks put the word in the 13th column, Hire Time, and the amounts then fall under
      // Fuel, Job Charge, GST and Total.
      std::vector<std::string> f(12, "");
      f.push_back("  TOTAL:");
      if (o.fuelColumn) f.push_back(moneyText(d->totalFuel, kActivityMoney));
      f.insert(f.end(), {moneyText(d->totalJobs, kActivityMoney), moneyText(d->totalGst, kActivityMoney),
                         moneyText(d->totalCharge, kActivityMoney), "", ""});
      csv << csvLine(f);
      // Closing writes out what is still buffered, and a failure there shows in the stream's
      // state, so it must come before the test and the rename.
      csv.close();
      std::error_code ec;
      if (csv) std::filesystem::rename(csvPart, o.csvFile, ec);
      // True only if every write succeeded and the file has its final name. Otherwise the part
      // file is removed and the CSV isn't reported as written.
      out.csvWritten = csv && !ec;
      if (!out.csvWritten) std::filesystem::remove(csvPart, ec);
    }
  };
  run.run();
  // Read after the run, as the PDF's result isn't known before it.
  out.pdfWritten = run.pdfWritten();
  out.pdfFile = run.pdfFile();
  return out;
}

}  // namespace vok::documents
