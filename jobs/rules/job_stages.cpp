/*
 * Works out a job's stage from its stored row and the caller's word on whether a driver holds it,
 * without reading the database. The predicates overlap, so stageOf ranks them and the first match
 * wins.
 */
#include "jobs/rules/job_stages.h"

namespace vok::jobrules {

bool isQuote(const dict::INV_Record& job) { return job.STATUS == "Q"; }

// One mark is enough: a blank STATUS with INVOICE_BILLED 12 is billed, not in operations.
bool isBilled(const dict::INV_Record& job) {
  return !job.DATE_BILLED.empty() || job.INVOICE_BILLED != 0 || job.STATUS == "B" || job.STATUS == "P";
}

bool isInOperations(const dict::INV_Record& job) { return job.STATUS.empty() && !isBilled(job); }

// Catches every status but blank, Q, B and P, so a new code lands here by default.
bool isInAccounts(const dict::INV_Record& job) {
  return !job.STATUS.empty() && !isQuote(job) && !isBilled(job);
}

bool isDelivered(const dict::INV_Record& job) {
  return !job.TIME_DELIVERED.empty() || !job.DATE_DELIVERED.empty();
}

bool isPickedUp(const dict::INV_Record& job) {
  return !job.TIME_PICKED_UP.empty() || !job.DATE_PICKED_UP.empty();
}

// driverLine alone is enough without stamps; job_roads.cpp also passes true when the lines cannot
// be read.
bool isDespatched(const dict::INV_Record& job, bool driverLine) {
  return driverLine || !job.TIME_DESPATCHED.empty() || !job.DATE_DESPATCHED.empty();
}

bool isAgentJob(const dict::INV_Record& job) { return !job.AGENT_CODE.empty(); }

// Order matters: a quote with a despatch stamp stays Quote. Cancelled is never returned, as it
// means no row was found.
Stage stageOf(const dict::INV_Record& job, bool driverLine) {
  if (isBilled(job)) return Stage::Billed;
  if (isQuote(job)) return Stage::Quote;
  if (isInAccounts(job)) return Stage::InAccounts;
  if (isDelivered(job)) return Stage::Delivered;
  if (isPickedUp(job)) return Stage::PickedUp;
  if (isDespatched(job, driverLine)) return Stage::Despatched;
  return Stage::Booked;
}

std::string_view stageName(Stage stage) {
  switch (stage) {
    case Stage::Booked:
      return "booked";
    case Stage::Despatched:
      return "despatched";
    case Stage::PickedUp:
      return "picked up";
    case Stage::Delivered:
      return "delivered";
    case Stage::InAccounts:
      return "in accounts";
    case Stage::Billed:
      return "billed";
    case Stage::Quote:
      return "quote";
    case Stage::Cancelled:
      return "cancelled";
  }
  return "";
}

}  // namespace vok::jobrules
