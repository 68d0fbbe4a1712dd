#pragma once
// What the unallocated-jobs board shows: the jobs in operations not yet despatched,
// filtered by channel, date, ready time and branch (conditions on the jobs),
// and per row the destinations and the overdue marks of pick-up and delivery.
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/reads/inv.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/service.h"
#include "dictionary/tables/timezone.h"
#include "platform/base/date_time.h"
#include "platform/db/param.h"
#include "platform/table/row_query.h"

namespace vok::despatch {

// The board's filter fields; check boxes hold "Y" when on.
struct UnallocatedSelection {
  std::string channel1 = "Y", channel2 = "Y", channel3 = "Y", channel4 = "Y";  // CH1 .. CH4
  std::string futureJobs;  // FUT_DATED_JOBS: jobs dated after today instead of today's and earlier
  Date futureDate;         // FUT_DATE: with future jobs, only this date
  Time readyWithin;        // FUT_READY_TIME: without future jobs, only those ready within (hh:mm)
  std::string branch;      // SEL_BRANCH
};

// The condition the board opens with: undespatched operations jobs of today and earlier
// (of the branch chosen and of no branch in a multi-branch installation), every channel.
table::Where<dict::INV_Record> initialUnallocatedCondition(const UnallocatedSelection& sel, bool multiBranch,
                                                           Date today);

// The condition of every refresh. A login branch always replaces SEL_BRANCH; jobs
// without a channel are always included; the ready-time limit (the clock plus
// FUT_READY_TIME, not wrapped at midnight, so that a limit past midnight takes the
// whole day) applies to the jobs of earlier dates as well.
table::Where<dict::INV_Record> unallocatedCondition(UnallocatedSelection& sel, bool multiBranch,
                                                    std::string_view loginBranch, Date today, Time now);

// The "To ..." column: "[action] place" of the job and then of each of its legs in
// position order, each with ": company" when `showCompany`, cut at 200 characters.
std::string unallocatedDestinations(const dict::INV_Record& job, bool showCompany);

// Whether the job's pick-up or delivery is overdue by its service's standard times,
// measured against `now`, moved into the client's branch's time zone on the standard
// board; the site board measures against the plain clock. A job dated before today that
// is due at all is overdue; a job dated after today, one with an unknown service and one
// already picked up (for the pick-up mark) never is. Reads SERVICE, and for the client's
// clock CUSTFILE and TIMEZONE, into the thread's buffers.
struct OverdueMarks {
  bool pickUp = false;    // PU_HIGHLIGHT
  bool delivery = false;  // DEL_HIGHLIGHT
};
enum class OverdueClock { ClientBranch, Plain };
OverdueMarks overdueMarks(const dict::INV_Record& job, Date today, Time now,
                          OverdueClock clock = OverdueClock::ClientBranch);

}  // namespace vok::despatch
