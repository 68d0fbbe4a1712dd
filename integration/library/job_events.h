#pragma once
// The job event queue (`INV_TRIGGERS`) and who consumes which event. Every event has
// exactly one consumer, chosen by its name compared exactly (letter case included, so
// "Delivery" and "DELIVERY" are different events whatever the column's collation):
// the milestone actions belong to the milestone files, every other action to the
// notification service. The milestone files settle (remove) the events of clients
// without a milestone format, of which nothing is ever made. A consumer claims one row at a time inside its
// own transaction
// (`FOR UPDATE SKIP LOCKED`), does the row's work and removes it before the commit, so
// two consumers, or two copies of one, never take the same event and a copy that dies
// part-way leaves the event queued for the next.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/date_time.h"
#include "platform/db/db_error.h"
#include "platform/db/work.h"

namespace vok::integration {

enum class JobEventConsumer { MilestoneFiles, Notifications };

// The consumer of an event name (trailing blanks ignored, letter case significant).
JobEventConsumer consumerOfJobEvent(std::string_view action);

struct JobEvent {
  long long id = 0;
  std::uint32_t jobNo = 0;
  std::string action;  // without trailing blanks
};

struct JobEventClaim {
  std::optional<JobEvent> event;  // empty: no unclaimed event of this consumer after `afterId`
  bool failed = false;
  db::DbError error;
};

// The first event of `consumer` with an id above `afterId` that no other transaction
// holds, locked until the caller's transaction ends. Call it as the first statement of a
// db::Work of the caller's own: it sets that transaction's isolation level.
JobEventClaim claimNextJobEvent(JobEventConsumer consumer, long long afterId);

// Removes a claimed event (inside the same transaction); false with `error` filled when
// the database refused.
bool removeJobEvent(long long id, db::DbError& error);

// After a commit's answer was lost: whether the event is gone (read with a lock, so a
// commit still under way is waited for), which tells whether the work that removed it
// landed.
db::Landing jobEventRemoved(long long id);

}  // namespace vok::integration
