#pragma once
// The clients recently not trading: the scheduler's unattended list of active clients
// whose latest job is older than their expected booking frequency.
#include <cstdint>
#include <string>

#include "platform/base/date.h"

namespace vok::documents {

// The latest job date a client booking every `frequency` days may have and still be
// listed on `today`: a week or more counts plain days; less than that passes over the
// weekend.
Date notTradingCutOff(Date today, int frequency);

struct NotTradingOutcome {
  int listed = 0;
  bool pdfWritten = false, sent = false;
  std::string pdfFile;
};
// Writes "ClientsNotTrading.pdf" in the "PDF-Folder" folder and, with an address, sends
// it unattended (a blank address sends nothing). `caller` "voksched" sends from the
// scheduler's sender address.
NotTradingOutcome PrintClientsRecentlyNotTrading(std::uint8_t unattended, const std::string& address,
                                                 const std::string& caller);

}  // namespace vok::documents

inline void PRINTCLIENTSRECENTLYNOTTRADING(std::uint8_t unattended, const std::string& address,
                                           const std::string& caller) {
  vok::documents::PrintClientsRecentlyNotTrading(unattended, address, caller);
}
