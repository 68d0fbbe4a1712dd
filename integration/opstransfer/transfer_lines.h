#pragma once
// The lines of the job files handed to the customer TALMER ("~" between the columns,
// nothing quoted or escaped, CR LF at the end, at most 2000 characters): a job with its
// extra legs, extra charges and drivers. The same layout serves the operations set
// ("job.csv", "job_foj.csv", "job_addc.csv", "job_driv.csv").
//
// Values: text without its trailing blanks; dates year-month-day with hyphens; times
// hours (no leading zero) and minutes, durations past a day keeping all their hours;
// numbers with exactly their places, no grouping, a '-' before a negative value and
// never cut to a width. A date or time that is not set is an empty column.
#include <string>
#include <string_view>

#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_addc.h"
#include "dictionary/tables/inv_driv.h"
#include "dictionary/tables/inv_foj.h"
#include "platform/base/date_time.h"
#include "platform/base/decimal.h"

namespace vok::integration {

inline constexpr std::size_t kTransferLineWidth = 2000;

std::string transferText(std::string_view stored);
std::string transferDate(Date d);
std::string transferTime(Time t);      // 8:05
std::string transferLongTime(Time t);  // 08:05:00
std::string transferNumber(const Decimal& value, int places);

// The header lines (without the line end).
extern const std::string kJobHeader;     // 47 columns, DATE_BILLED twice
extern const std::string kLegHeader;     // 17 columns
extern const std::string kChargeHeader;  // 4 columns
extern const std::string kDriverHeader;  // 3 columns

// One data line each (without the line end).
std::string jobLine(const dict::INV_Record& job);
std::string legLine(const dict::INV_FOJ_Record& leg);
std::string chargeLine(const dict::INV_ADDC_Record& charge);  // ends with a double quote
std::string driverLine(const dict::INV_DRIV_Record& driver);

}  // namespace vok::integration
