#pragma once
// The adjustment note a client receives when a credit note or credit journal is
// allocated to its invoices: the client's address, the adjustment (date, amount,
// reference) and one line per invoice it credited. A PDF-capable report, steered by the
// output its caller hands it; the PDF opens once written.
#include <cstdint>
#include <string>

#include "platform/report/report_output.h"

namespace vok::accounts {

// Runs the note for the `PCJFILE` row `recNo`. A missing row or an adjustment without
// items prints nothing (no page, no print, no PDF).
void PrintClientCreditAdjustment(std::uint32_t recNo, const report::ReportOutput& output);

// What a run wrote, for the caller that e-mails the note afterwards.
struct ReportOutcome {
  int response = 0;
  bool pdfWritten = false;
  std::string pdfFile;
  bool printed = false;
};
ReportOutcome runClientCreditAdjustment(std::uint32_t recNo, const report::ReportOutput& output);

}  // namespace vok::accounts

inline void PRINTCLIENTCREDITADJUSTMENT(std::uint32_t recNo, const vok::report::ReportOutput& output) {
  vok::accounts::PrintClientCreditAdjustment(recNo, output);
}
