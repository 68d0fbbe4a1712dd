#pragma once
// "Jobs from/to specified company names": the date range and the two name texts, an
// optional CSV file, and the report of the matching jobs (previewed, then printed).
// Rights "Access" under "PrintJobsToFromCoySel", as the program's other tools ask.
#include <string>

#include "platform/report/report_output.h"
#include "utilities/jobs/company_jobs.h"

namespace vok::utilities {

void PrintJobsToFromCoySel();

// The report; `csvFile` (blank: none) gets the same lines. A file name with ".." in it
// is refused; one without a folder is written in the current folder.
void PrintJobsToFromCoy(const CompanyJobSearch& search, const std::string& csvFile,
                        const report::ReportOutput& output);

}  // namespace vok::utilities
