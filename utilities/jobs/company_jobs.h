#pragma once
// Jobs to or from a company: every job of a date range (quotes left out) picked up from
// a company whose name holds one text, or delivered to one whose name holds another (at
// the job's delivery or any of its further legs), whichever client booked it. Names are
// compared exactly, letter case included. The lines feed the report and an optional CSV
// file, which is written beside its name and put in place only when every line is in
// it, so a run that fails part-way leaves an older file as it was.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/date.h"
#include "platform/base/decimal.h"

namespace vok::utilities {

struct CompanyJobSearch {
  Date from, to;
  std::string pickup;    // a piece of the pick-up company's name (25); blank: not tested
  std::string delivery;  // a piece of the delivery company's name (25); blank: not tested
};

struct CompanyJobLine {
  std::uint32_t jobNo = 0;
  Date date;
  std::string client, service;
  long long items = 0;
  Decimal weight;
  std::string drivers;            // driver numbers, one blank between, cut to 10 characters
  std::string pickup;             // the pick-up company
  std::string delivery;           // the delivery company
  std::vector<std::string> legs;  // the company of each further leg, in leg order
  // The delivery column of the report: the delivery company and " --> " and each
  // leg's, cut to 60 characters.
  std::string deliveryColumn() const;
};

struct CompanyJobsResult {
  std::vector<CompanyJobLine> lines;
  bool failed = false;  // the database failed part-way: the lines are not all there
  std::string problem;  // what failed
};

// The report's title: "Jobs between <from> and <to> with" and the texts searched for.
std::string companyJobsTitle(const CompanyJobSearch& search);

// The matching jobs in job number order. `beforeJob` is called before each job is
// looked at (the progress of a long search).
CompanyJobsResult findCompanyJobs(const CompanyJobSearch& search,
                                  const std::function<void(std::uint32_t jobNo)>& beforeJob = {});

// The CSV file's header and one job's line (no line end).
std::string companyJobsCsvHeader();
std::string companyJobsCsvLine(const CompanyJobLine& line);

// Writes the header and the lines to `path` (beside it first, then renamed into place,
// replacing an older file). False with `problem` set when it could not be written; the
// older file is then as it was.
bool writeCompanyJobsCsv(const std::string& path, const std::vector<CompanyJobLine>& lines,
                         std::string& problem);

}  // namespace vok::utilities
