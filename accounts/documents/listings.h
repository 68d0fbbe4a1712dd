#pragma once
// The driver, job and client listings: each a selection window ("&Print", "&Cancel") and
// a report printed or previewed; every value of their selects is a bound parameter.
#include <cstdint>
#include <string>

#include "platform/base/date.h"

namespace vok::documents {

struct DriverLogCriteria {
  std::int16_t fromDriver = 0, toDriver = 9999;
  Date fromDate, toDate;
  std::uint8_t channel = 0;  // 0: every channel
  std::string branch;        // empty: every branch
  bool hourlyOnly = false, preview = true, printRevenue = false, channelSplit = false;
};
// The log days of a range of drivers and days, grouped under the driver row valid on the
// day, with the hourly pay and optionally the revenue, totals per driver and in all.
void PrintDriverLog(const DriverLogCriteria& c);
// Window "Print Driver Log Report".
void PrintDriverLogSel();

// The current drivers of a code range (and branch), short or with full details.
void PrintDRIVFILE(const std::string& branch, std::int16_t fromDriver, std::int16_t toDriver,
                   bool fullDetails, bool preview);
// Window "Print Driver File"; the full details need the right "Full Details".
void PrintDRIVFILEsel();

// The COD jobs (a COD amount, any status) or the cash jobs (not quotes) of a date range.
void PrintCODjobs(const std::string& branch, Date from, Date to, bool preview);
void PrintCashJobs(const std::string& branch, Date from, Date to, bool preview);
void PrintCODjobsSel();
void PrintCashJobsSel();

// Clients of a code range with their address and phone; `status` "All", "Active" or
// "Inactive".
void PrintClientNameAddr(const std::string& from, const std::string& to, const std::string& status,
                         const std::string& branch, bool preview);
// Window "Client Name and Address Listing" (rights "Access" and "Print").
void PrintClientNameAddrSel();

}  // namespace vok::documents

inline void PRINTDRIVERLOGSEL() { vok::documents::PrintDriverLogSel(); }
inline void PRINTDRIVFILESEL() { vok::documents::PrintDRIVFILEsel(); }
inline void PRINTCODJOBSSEL() { vok::documents::PrintCODjobsSel(); }
inline void PRINTCASHJOBSSEL() { vok::documents::PrintCashJobsSel(); }
inline void PRINTCLIENTNAMEADDRSEL() { vok::documents::PrintClientNameAddrSel(); }
