#pragma once
// The client e-mail address report ("Accounts Activity Report"): a file of the e-mail
// addresses chosen clients have on record (invoice, activity and KPI addresses of the
// client, and its contacts' addresses), six quoted fields a line, as CSV or as a
// workbook. It prints nothing; the file is its only output.
#include <string>
#include <vector>

namespace vok::accounts {

struct EmailReportChoice {
  bool invoice = false, kpi = false, activity = false, contacts = false;
};

// The lines of the chosen clients in the order given: the client's own addresses (the
// first carrying its account, name, status and branch), then its contacts by name. A
// client no longer on file writes nothing.
std::vector<std::vector<std::string>> clientEmailLines(const std::vector<std::string>& clients,
                                                       const EmailReportChoice& choice);

void PrintClientEmailReport();

}  // namespace vok::accounts

inline void PRINTCLIENTEMAILREPORT() { vok::accounts::PrintClientEmailReport(); }
