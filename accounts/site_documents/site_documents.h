#pragma once
// The site edition's despatch and client documents: driver run sheets, delivery notes,
// the client pre-alert and its window.
#include <cstdint>
#include <string>

#include "platform/report/report_output.h"

namespace vok::site {

struct DocumentOutcome {
  bool printedAny = false;  // the document had pages
  bool pdfWritten = false;
  std::string pdfFile;
};

// One truck's run sheet for one day (plain report, always previewed). The date is text
// yyyy-mm-dd, the job type a code or "ALL".
void PrintDriverRunSheet_ZENTA(const std::string& driverCode, const std::string& truckReg,
                               const std::string& jobDate, const std::string& jobType);
// A job's delivery note for one truck, or (blank registration) every truck of the job;
// sent where `output` says.
DocumentOutcome PrintDriverDeliveryNote_ZENTA(std::uint32_t jobNo, const std::string& truckReg,
                                              const std::string& jobType, const report::ReportOutput& output);
// A job's shipment pre-alert, "LPA" (local) or "CBPA" (cross-border), sent where `output`
// says.
DocumentOutcome PrintClientPreAlert_ZENTA(std::uint32_t jobNo, const std::string& reportType,
                                          const report::ReportOutput& output);

// "Print Driver Run Sheets and Delivery Notes".
void PrintDriverRunDocsSel_ZENTA();
// "Send Client Pre Alert", opened by the site edition's job forms with their job.
void PrintClientPreAlertSel_ZENTA(std::uint32_t jobNo, const std::string& jobType,
                                  const std::string& clientCode);
// The same by name with one argument, "job number|job type|client code", as the job
// forms call it through the procedure registry.
void PrintClientPreAlertSelFor(const std::string& argument);

}  // namespace vok::site

inline void PRINTDRIVERRUNDOCSSEL_ZENTA() { vok::site::PrintDriverRunDocsSel_ZENTA(); }
inline void PRINTCLIENTPREALERTSEL_ZENTA(std::uint32_t jobNo, const std::string& jobType,
                                         const std::string& clientCode) {
  vok::site::PrintClientPreAlertSel_ZENTA(jobNo, jobType, clientCode);
}
