#pragma once
// The client activity report: a client's jobs of a date range printed, written as a PDF
// and a CSV file, and e-mailed to the client's activity recipients.
#include <string>

#include "platform/base/date.h"
#include "platform/report/report_output.h"

namespace vok::documents {

struct ActivityOptions {
  std::string client;
  char dateOption = 'J';  // 'C': by delivery date
  std::string csvFile;    // empty: no CSV
  Date from, to;
  bool fuelColumn = false, contactColumn = false;
  report::ReportOutput output;  // preview, print and PDF of this client's report
};
struct ActivityOutcome {
  bool ran = false, pdfWritten = false, csvWritten = false;
  std::string pdfFile;
};
// One client's report; preview, print and PDF as its options' output says.
ActivityOutcome PrintClientActivity(const ActivityOptions& o);

// The recipients of one file of a client's report ("PDF" or "CSV"): the re-route
// address alone when given, else the client's activity recipient and the contacts that
// take that format (the first address is To, the others copies).
struct ActivityRecipients {
  std::string to, cc;
};
ActivityRecipients activityRecipients(const std::string& client, const std::string& format,
                                      const std::string& rerouteAddress);

// Window "Print Client Activity".
void PrintClientActivitySel();

}  // namespace vok::documents

inline void PRINTCLIENTACTIVITYSEL() { vok::documents::PrintClientActivitySel(); }
