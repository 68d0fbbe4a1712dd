#pragma once
// A job at each stage, as the roads leave it, for the tests of every road: fill a job
// row with `reachStage`, then put it with the test's own fixture.
#include <array>

#include "dictionary/tables/inv.h"
#include "jobs/rules/job_stages.h"
#include "platform/base/date_time.h"

namespace vok::test {

using jobrules::Stage;

inline constexpr std::array kStoredStages = {Stage::Booked,    Stage::Despatched, Stage::PickedUp,
                                             Stage::Delivered, Stage::InAccounts, Stage::Billed,
                                             Stage::Quote};

// The stamps the earlier stages left. Billed is the hardest reading: billed by the daily
// invoice run (DATE_BILLED and INVOICE_BILLED) with the status still blank.
inline void reachStage(dict::INV_Record& j, Stage stage) {
  const Date today = Date::today();
  if (stage == Stage::Quote) {
    j.STATUS = "Q";
    return;
  }
  if (stage == Stage::Booked || stage == Stage::Cancelled) return;
  j.DATE_DESPATCHED = today;
  j.TIME_DESPATCHED = Time::fromHms(8, 0, 0);
  if (stage == Stage::Despatched) return;
  j.DATE_PICKED_UP = j.FR_DATE = today;
  j.TIME_PICKED_UP = j.FR_TIME = Time::fromHms(9, 0, 0);
  if (stage == Stage::PickedUp) return;
  j.DATE_DELIVERED = j.TO_DATE = today;
  j.TIME_DELIVERED = j.TO_TIME = Time::fromHms(10, 0, 0);
  j.POD_NAME = "FIRST POD";
  if (stage == Stage::Delivered) return;
  if (stage == Stage::InAccounts) {
    j.STATUS = "A";
    return;
  }
  j.DATE_BILLED = today;
  j.INVOICE_BILLED = 4711;
}

}  // namespace vok::test
