/*
 * Searches the jobs of a date range for a pickup or delivery company and turns the matches into
 * report and CSV text. findCompanyJobs reads the jobs with one statement and, for a job it keeps,
 * the legs and drivers with two more. A database error stops the search and comes back in the
 * result together with the lines gathered so far. The CSV writer takes a plain list of lines and
 * cannot tell a cut-short one, so its caller must test the failed flag first.
 */
#include "utilities/jobs/company_jobs.h"

#include <filesystem>
#include <fstream>

#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"

namespace vok::utilities {

namespace {

// Every text field of the file stands in double quotes; a quote inside is doubled so
// the field cannot end early.
std::string csvQuoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// An empty piece is found at position 0 of any name, so without the first test a blank criterion
// would match every job.
bool holds(const std::string& name, const std::string& piece) {
  return !piece.empty() && name.find(piece) != std::string::npos;
}

std::vector<std::string> legCompanies(std::uint32_t jobNo, db::Statement& st, bool& failed) {
  std::vector<std::string> legs;
  if (!st.run("SELECT TO_DET1 FROM inv_foj WHERE JOB_NO = ? ORDER BY POSITION",
              {static_cast<long long>(jobNo)})) {
    // The flag is needed because an empty list alone would read as a job without further legs.
    failed = true;
    return legs;
  }
  while (st.fetch()) legs.push_back(clip(db::textOf(st, "TO_DET1").value_or("")));
  st.closeCursor();
  return legs;
}

}  // namespace

std::string CompanyJobLine::deliveryColumn() const {
  std::string text = delivery;
  // "ACME" with legs "BOLT" and "CORE" gives "ACME --> BOLT --> CORE". The cut sits inside the
  // loop and so applies only when there is a leg; a lone delivery name comes back whole.
  for (const std::string& leg : legs) text = std::string(utf8Cut(clip(text) + " --> " + leg, 60));
  return text;
}

std::string companyJobsTitle(const CompanyJobSearch& search) {
  std::string title =
      "Jobs between " + formatDate(search.from, "@d6") + " and " + formatDate(search.to, "@d6") + " with";
  const std::string pickup = clip(search.pickup), delivery = clip(search.delivery);
  if (!pickup.empty() && !delivery.empty())
    title +=
        "\"" + pickup + "\" in the Pickup Company name and \"" + delivery + "\" in the Delivery Company name";
  else if (!pickup.empty())
    title += "\"" + pickup + "\" in the Pickup Company name";
  else if (!delivery.empty())
    title += "\"" + delivery + "\" in the Delivery Company name";
  return title;
}

CompanyJobsResult findCompanyJobs(const CompanyJobSearch& search,
                                  const std::function<void(std::uint32_t jobNo)>& beforeJob) {
  CompanyJobsResult result;
  const std::string pickup = clip(search.pickup), delivery = clip(search.delivery);
  if (pickup.empty() && delivery.empty()) return result;  // nothing to look for: no job matches
  db::Statement jobs;
  // NULL is tested by itself because in SQL NULL <> 'Q' is not true, and jobs without a status
  // would drop out.
  if (!jobs.run(
          "SELECT JOB_NO, JOB_DATE, CLIENT_CODE, SERVICE, ITEMS, WEIGHT, FR_DET1, TO_DET1 FROM inv WHERE "
          "JOB_DATE >= ? AND JOB_DATE <= ? AND (STATUS IS NULL OR STATUS <> 'Q') ORDER BY JOB_NO",
          {search.from.toSql(), search.to.toSql()})) {
    result.failed = true;
    result.problem = db::plainReason(jobs.error());
    return result;
  }
  // Both run while the jobs cursor is still open, so they need statements of their own.
  db::Statement legs, drivers;
  auto fail = [&](const db::Statement& st) {
    result.failed = true;
    result.problem = db::plainReason(st.error());
  };
  while (jobs.fetch()) {
    CompanyJobLine line;
    line.jobNo = static_cast<std::uint32_t>(db::integerOf(jobs, "JOB_NO").value_or(0));
    if (beforeJob) beforeJob(line.jobNo);
    line.pickup = clip(db::textOf(jobs, "FR_DET1").value_or(""));
    line.delivery = clip(db::textOf(jobs, "TO_DET1").value_or(""));
    bool legsRead = false;
    bool matches = holds(line.pickup, pickup) || holds(line.delivery, delivery);
    // Legs are read at this point only if they can still decide the match. With just a pickup
    // text, a job from another company is passed over without a second query.
    if (!matches && !delivery.empty()) {
      bool failed = false;
      line.legs = legCompanies(line.jobNo, legs, failed);
      if (failed) {
        fail(legs);
        return result;
      }
      legsRead = true;
      for (const std::string& leg : line.legs) matches = matches || holds(leg, delivery);
    }
    if (!matches) continue;
    if (!legsRead) {
      bool failed = false;
      line.legs = legCompanies(line.jobNo, legs, failed);
      if (failed) {
        fail(legs);
        return result;
      }
    }
    if (!drivers.run("SELECT DRIVER_CODE FROM inv_driv WHERE JOB_NO = ? ORDER BY DRIVER_CODE, TRUCK_REG",
                     {static_cast<long long>(line.jobNo)})) {
      fail(drivers);
      return result;
    }
    std::string codes;
    // Codes 12, 345 and 6789 join to "12 345 6789", 11 characters, and are then cut to "12 345
    // 678".
    while (drivers.fetch())
      codes += (codes.empty() ? "" : " ") + std::to_string(db::integerOf(drivers, "DRIVER_CODE").value_or(0));
    drivers.closeCursor();
    line.drivers = std::string(utf8Cut(codes, 10));
    line.date = Date::fromSql(db::textOf(jobs, "JOB_DATE").value_or(""));
    line.client = clip(db::textOf(jobs, "CLIENT_CODE").value_or(""));
    line.service = clip(db::textOf(jobs, "SERVICE").value_or(""));
    line.items = db::integerOf(jobs, "ITEMS").value_or(0);
    line.weight = Decimal::parse(db::textOf(jobs, "WEIGHT").value_or("0")).value_or(Decimal());
    result.lines.push_back(std::move(line));
  }
  // The loop ends on the last row and on an error alike; this check tells them apart.
  if (jobs.error().failed()) fail(jobs);
  return result;
}

std::string companyJobsCsvHeader() {
  return "Job No.,Date,Client Code,Service,Items,Weight,Driver(s),Pickup,Delivery,on to ...,on to ...,,";
}

// Nine fixed fields come first, then one for each leg, so a job with two legs has eleven.
std::string companyJobsCsvLine(const CompanyJobLine& l) {
  std::string text = std::to_string(l.jobNo) + "," + formatDate(l.date, "@d6") + "," + csvQuoted(l.client) +
                     "," + csvQuoted(l.service) + "," + std::to_string(l.items) + "," +
                     clip(left(format(l.weight, "@n-_10.1"))) + "," + csvQuoted(l.drivers) + "," +
                     csvQuoted(l.pickup) + "," + csvQuoted(l.delivery);
  for (const std::string& leg : l.legs) text += "," + csvQuoted(leg);
  return text;
}

bool writeCompanyJobsCsv(const std::string& path, const std::vector<CompanyJobLine>& lines,
                         std::string& problem) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  // For "out/jobs.csv" this is "out/.jobs.csv.part"; being in the same folder, it can be renamed
  // without crossing file systems.
  const fs::path part = target.parent_path() / ("." + target.filename().string() + ".part");
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    if (out) {
      out << companyJobsCsvHeader() << "\r\n";
      for (const CompanyJobLine& l : lines) out << companyJobsCsvLine(l) << "\r\n";
      // Flushing brings a late write error, such as a full disk, into the stream state before it
      // is tested.
      out.flush();
    }
    if (!out) {
      std::error_code ec;
      fs::remove(part, ec);
      problem = "The file " + path + " could not be written.";
      return false;
    }
  }
  std::error_code ec;
  fs::rename(part, target, ec);
  if (ec) {
    fs::remove(part, ec);
    problem = "The file " + path + " could not be written.";
    return false;
  }
  return true;
}

}  // namespace vok::utilities
