/*
 * Turns the board's filter fields into conditions on the jobs table and works out two things for a
 * listed row: its destination text and its overdue marks. The two condition functions only build
 * the where clause and leave running it to the caller. Both go through withBranch, so opening and
 * refresh follow one branch rule. The row functions do read the database: the destinations read
 * the job's legs, and the marks load SERVICE, CUSTFILE and TIMEZONE into the thread's buffers,
 * replacing what was there.
 */
#include "jobs/despatch/boards/board_selection.h"

#include "dictionary/reads/custfile.h"
#include "dictionary/reads/inv_foj.h"
#include "dictionary/reads/service.h"
#include "dictionary/reads/timezone.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/service.h"
#include "dictionary/tables/timezone.h"
#include "jobs/despatch/devices/time_offset.h"
#include "platform/base/text_util.h"
#include "platform/table/levels.h"
#include "platform/table/row_query.h"

namespace vok::despatch {

namespace {

constexpr std::size_t kDestinationsLength = 200;

// A duration field holds its hundredths plus one, like a time of day.
std::int64_t hundredths(Time t) { return t.empty() ? 0 : t.value() - 1; }

using dict::INV_Record;
using Jobs = table::Where<INV_Record>;

// Jobs without a branch belong to every branch.
Jobs withBranch(Jobs c, bool multiBranch, std::string_view branch) {
  if (!multiBranch) return c;
  // With no branch chosen both values are empty, so only jobs without a branch match.
  return c && table::in(&INV_Record::BRANCH, {std::string(), clip(branch)});
}

std::string destination(std::string_view action, std::string_view place, std::string_view company,
                        bool showCompany) {
  std::string text = "[" + clip(action) + "] " + clip(place);
  if (showCompany) text += ": " + clip(company);
  return text;
}

}  // namespace

Jobs initialUnallocatedCondition(const UnallocatedSelection& sel, bool multiBranch, Date today) {
  const Jobs c = table::eq(&INV_Record::STATUS, "") && table::le(&INV_Record::JOB_DATE, today);
  return withBranch(c, multiBranch, sel.branch) && table::isNull(&INV_Record::TIME_DESPATCHED);
}

Jobs unallocatedCondition(UnallocatedSelection& sel, bool multiBranch, std::string_view loginBranch,
                          Date today, Time now) {
  // Written back into the caller's filter, so a field bound to it takes the login branch too.
  if (!clip(loginBranch).empty()) sel.branch = clip(loginBranch);
  // Jobs without a channel are always on the board.
  std::vector<int> channels{0};
  const std::string* boxes[] = {&sel.channel1, &sel.channel2, &sel.channel3, &sel.channel4};
  // With boxes 1 and 3 ticked the list becomes 0, 1, 3.
  for (int n = 1; n <= 4; ++n)
    if (*boxes[n - 1] == "Y") channels.push_back(n);
  Jobs c = table::eq(&INV_Record::STATUS, "") && table::in(&INV_Record::CHANNEL_NUM, channels) &&
           table::isNull(&INV_Record::TIME_DESPATCHED);
  if (sel.futureJobs == "Y") {
    if (!sel.futureDate.empty())
      c = c && table::eq(&INV_Record::JOB_DATE, sel.futureDate);
    else
      c = c && table::gt(&INV_Record::JOB_DATE, today);
  } else {
    c = c && table::le(&INV_Record::JOB_DATE, today);
    if (!sel.readyWithin.empty()) {
      int h = 0, m = 0, s = 0, f = 0;
      // Only one of the two values may keep its extra one: 10:00 (3600001) plus 2:00 (720001,
      // taken as 720000) gives 4320001, which is 12:00.
      Time(static_cast<std::int32_t>(now.value() + hundredths(sel.readyWithin))).toHms(h, m, s, f);
      c = c && table::le(&INV_Record::TIME_READY, Time::fromHms(h, m, s));
    }
  }
  return withBranch(c, multiBranch, sel.branch);
}

std::string unallocatedDestinations(const dict::INV_Record& job, bool showCompany) {
  std::string text = destination(job.TO_ACTION.view(), job.TO_LOC.view(), job.TO_DET1.view(), showCompany);
  using Leg = dict::INV_FOJ_Record;
  table::Rows<Leg> legs;
  legs.where(table::eq(&Leg::JOB_NO, job.JOB_NO)).orderBy(&Leg::POSITION);
  // The length is tested first, so no further leg is fetched once the limit is reached; the last
  // leg may overshoot and is cut below.
  for (Leg leg; text.size() < kDestinationsLength && legs.next(leg);)
    text += "; " + destination(leg.TO_ACTION.view(), leg.TO_LOC.view(), leg.TO_DET1.view(), showCompany);
  if (text.size() > kDestinationsLength) text.resize(kDestinationsLength);
  return text;
}

OverdueMarks overdueMarks(const dict::INV_Record& job, Date today, Time now, OverdueClock clock) {
  OverdueMarks marks;
  const bool delivered = !job.TIME_DELIVERED.empty();
  const bool pickedUp = !job.TIME_PICKED_UP.empty();
  if (job.JOB_DATE > today || (delivered && pickedUp)) return marks;
  // A service the job names but the table lacks has no standard times.
  if (!vok::dict::readRow(SERVICE, clip(job.SERVICE.view()))) return marks;

  std::int64_t reference = now.value();
  const std::string client = upper(clip(left(job.CLIENT_CODE.view())));
  // Each lookup needs the one before it; if one fails, the plain clock set above stays.
  if (clock == OverdueClock::ClientBranch && !client.empty() && vok::dict::readRow(CUSTFILE, client).found &&
      !clip(CUSTFILE.BRANCH.view()).empty() &&
      vok::dict::readRow(TIMEZONE, clip(CUSTFILE.BRANCH.view())).found)
    reference = MyTools.OffsetTime(now.value(), TIMEZONE.OFFSET);

  const bool earlierDay = job.JOB_DATE < today;
  const std::int64_t ready = job.TIME_READY.value();
  if (!delivered && (SERVICE.TIME_TO_DELIVER != 0 || !SERVICE.TIME_PER_KM.empty())) {
    // Ready 9:00 (3240001), 360000 to deliver, 0:01 per km over 20 km (120000) and an alert 0:10
    // early (60000) give 3660001, which is 10:10.
    const std::int64_t due = ready + SERVICE.TIME_TO_DELIVER + hundredths(SERVICE.TIME_PER_KM) * job.KM -
                             hundredths(SERVICE.TIME_BEFORE_FAIL_ALERT);
    marks.delivery = due < reference || earlierDay;
  }
  // A late delivery outranks a late pick-up, so the two marks are never set together.
  if (!marks.delivery && !pickedUp && SERVICE.TIME_TO_PICKUP != 0) {
    const std::int64_t due = ready + SERVICE.TIME_TO_PICKUP;
    marks.pickUp = due < reference || earlierDay;
  }
  return marks;
}

}  // namespace vok::despatch
