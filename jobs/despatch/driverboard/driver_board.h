#pragma once
// The driver jobs board: the drivers logged on for a working date and, for the driver
// chosen, that driver's job lines of the day joined to their jobs, late jobs coloured.
// Its buttons hand the selected job or driver to un-allocation, hand-over, time entry
// and the device windows. The rules the board follows are offered here on their own so
// that they can be checked without a window.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/reads/drivlog.h"
#include "dictionary/reads/inv_driv.h"
#include "dictionary/tables/inv.h"
#include "platform/base/date_time.h"
#include "platform/db/param.h"
#include "platform/table/row_query.h"

namespace vok::despatch {

// The driver list: log rows of `date`; in a multi-branch installation only those of
// `branch` and those without a branch; drivers on an unticked channel (1 to 4) left out.
table::Where<dict::DRIVLOG_Record> driverLogCondition(Date date, bool multiBranch, std::string_view branch,
                                                      const std::array<bool, 4>& channels);

// The job list: the driver's job lines dated `logDate` whose job exists; with
// `undeliveredOnly` only those whose job has no delivery time (the jobs are read to
// name them).
table::Where<dict::INV_DRIV_Record> driverJobsCondition(std::int16_t driver, Date logDate,
                                                        bool undeliveredOnly);

// The times a service allows a job (hundredths of a second).
struct ServiceTimes {
  std::int32_t toPickup = 0;
  std::int32_t toDeliver = 0;
  std::int32_t perKm = 0;
  std::int32_t beforeFailAlert = 0;
};
// Reads the job's service; nothing when the service is unknown.
std::optional<ServiceTimes> serviceTimes(std::string_view service);

// Late for delivery (red) or, when not, late for pick-up (blue); never both.
struct JobLateness {
  bool pickup = false;
  bool delivery = false;
};
// Only a job dated `today` or earlier that lacks a delivery or pick-up time is tested;
// a job dated before `today` is late whatever the clock says.
JobLateness jobLateness(const dict::INV_Record& job, const std::optional<ServiceTimes>& service, Date today,
                        Time now);

// The "To ..." column: "[action] place" of the job, then of each of its legs in their
// order, cut at 120 characters.
std::string jobDestinations(const dict::INV_Record& job);

}  // namespace vok::despatch

// "Driver Jobs" (export BROWSEDRIVERJOBS_STD): the standard edition of the board; its
// Delete needs the "Delete Job" right.
void BrowseDRIVERjobs_STD();
inline void BROWSEDRIVERJOBS_STD() { BrowseDRIVERjobs_STD(); }
// "Driver Jobs (ZENTA)" (export BROWSEDRIVERJOBS_ZENTA): the site edition: no channels,
// branch choice or device messages, the site job form, "Update Pickup" without a window,
// deletion under the "Delete Job" right, and a "Previous date" that re-reads the driver
// list only.
void BrowseDRIVERjobs_ZENTA();
inline void BROWSEDRIVERJOBS_ZENTA() { BrowseDRIVERjobs_ZENTA(); }
