#pragma once
// The demonstration company a new installation starts with: a small Sydney courier
// company (its control record, one branch, services with their rates and weight breaks,
// suburbs with the kilometre grid, three clients, three drivers) and a few jobs booked,
// despatched, delivered and moved to accounts. Everything is written through the
// system's own code: the access objects for the master files, the job counter, the job
// form's save with its pricing and costing, the despatcher's allocation, delivery entry
// and move to accounts, so the figures are those the system itself works out.
//
// Runs on the calling thread's connection and buffers. It loads nothing into a database
// that holds a company already (a control record, or any client, driver or job).
#include <string>

#include "platform/base/clock_time.h"
#include "platform/base/date.h"

namespace vok::demo {

struct DemoLoad {
  enum class Outcome {
    Loaded,        // the demonstration company was written
    AlreadySetUp,  // a control record exists: nothing was done
    NotEmpty,      // no control record, but clients, drivers or jobs exist: nothing was done
    Failed,        // a step failed; what the load wrote has been removed again
  };
  Outcome outcome = Outcome::Failed;
  std::string problem;  // for Failed and NotEmpty: what stopped the load
  int jobs = 0;         // jobs booked
};

// The operator name the demonstration jobs are booked and despatched under.
inline constexpr const char* kDemoOperator = "DEMO";

// Loads the demonstration company, its jobs dated around `today`; today's jobs have
// happened by `now` as far as they have got.
DemoLoad loadDemonstrationCompany(Date today = Date::today(), Time now = Time::now());

}  // namespace vok::demo
