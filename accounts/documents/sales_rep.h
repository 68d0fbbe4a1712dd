#pragma once
// The sales representatives' clients: jobs and sales of each client in a job-date range,
// with a total per representative. Its progress window is its selection ("Go").
#include <cstdint>
#include <string>

#include "platform/base/date.h"
#include "platform/base/decimal.h"

namespace vok::documents {

// The PDF name of a run, "REP_<representatives>_<dates>.PDF", completing the ranges as
// the window does: no representative is "ALL", one given stands for both ends, a range
// names both; no dates are the seven days up to yesterday, one given stands for both.
std::string salesRepPdfName(std::string& fromRep, std::string& toRep, Date& from, Date& to,
                            std::string& repPart);

struct SalesRepTotals {
  int response = 0;
  std::uint32_t jobs = 0;
  Decimal sales;
  std::string pdfFile;
};
// Window "Print Sales Rep. Clients" (right "Access").
SalesRepTotals PrintSalesRepClients();

}  // namespace vok::documents

inline void PRINTSALESREPCLIENTS() { vok::documents::PrintSalesRepClients(); }
