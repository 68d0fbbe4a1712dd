#pragma once
// The job-driver lines of one driver with the columns of their jobs ("Driver Jobs"),
// read-only: opened by the driver form with the driver's code on the caller's thread,
// and from the menu for every driver; and the selection behind its "Get Records".
#include <cstdint>
#include <string>
#include <string_view>

#include "dictionary/reads/inv_driv.h"
#include "jobs/despatch/morelists/client_jobs_list.h"
#include "platform/base/date_time.h"

// Standard edition (export BROWSEINVDRIVER_STD), with the signatures and images flags.
// A blank code lists the unpaid lines of every driver.
void BrowseINVdriver_STD(std::string_view driverCode);
// Site edition (export BROWSEINVDRIVER_ZENTA): no document flags, the cross-reference job.
void BrowseINVdriver_ZENTA(std::string_view driverCode);
// The menu items pass four blanks: the unpaid lines of every driver.
void BrowseINVdriver_STD();
void BrowseINVdriver_ZENTA();

namespace vok::despatch {

// SEL_STATUS: "Not Paid", "Paid" or "All" (of INVD.STATUS; 'P' is paid).
struct DriverJobsSelection {
  std::string status = "Not Paid";
  std::int32_t driver = 0;  // SEL_DRIVER
  Date from, to;            // dates of the job-driver lines, empty: none
  std::uint32_t jobNo = 0;
};

// The driver number in the argument (0 when it holds none).
std::int32_t driverNumberOf(std::string_view driverCode);

// The first condition: the unpaid lines of the driver in the argument (SEL_DRIVER
// takes its number), or of every driver when it is blank.
table::Where<dict::INV_DRIV_Record> initialDriverJobsWhere(std::string_view driverCode,
                                                           DriverJobsSelection& sel);

// "Get Records": the lines of SEL_DRIVER (0 when none is given); a single given date
// stands for that day; a job number lists every driver line of that job.
table::Where<dict::INV_DRIV_Record> driverJobsWhere(DriverJobsSelection& sel);

}  // namespace vok::despatch
