#include "integration/library/job_events.h"

#include <array>

#include "dictionary/reads/inv_triggers.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/table/row_query.h"

namespace vok::integration {

namespace {

constexpr std::array<std::string_view, 6> kMilestoneActions{"Booking",   "ETD",        "PickUp",
                                                            "CustomsIn", "CustomsOut", "Delivery"};

// The same set as the database compares it: the binary collation makes letter case count
// (and, being a PAD SPACE collation, still ignores trailing blanks).
constexpr std::string_view kMilestoneActionsSql =
    "COALESCE(ACTION, '') COLLATE utf8mb4_bin IN ('Booking', 'ETD', 'PickUp', 'CustomsIn', 'CustomsOut', "
    "'Delivery')";

std::string clipped(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

JobEventConsumer consumerOfJobEvent(std::string_view action) {
  while (!action.empty() && action.back() == ' ') action.remove_suffix(1);
  for (const auto m : kMilestoneActions)
    if (action == m) return JobEventConsumer::MilestoneFiles;
  return JobEventConsumer::Notifications;
}

JobEventClaim claimNextJobEvent(JobEventConsumer consumer, long long afterId) {
  const std::string filter = consumer == JobEventConsumer::MilestoneFiles
                                 ? std::string(kMilestoneActionsSql)
                                 : "NOT (" + std::string(kMilestoneActionsSql) + ")";
  JobEventClaim claim;
  db::Statement st;
  // Read committed: the scan locks each row it passes, and only at this level does the
  // server let go of the rows that are not this consumer's (and take no gap locks that
  // would hold up the writers of new events), so the other consumer is never kept off
  // its own events for as long as this transaction lasts.
  if (!st.run("SET TRANSACTION ISOLATION LEVEL READ COMMITTED")) {
    claim.failed = true;
    claim.error = st.error();
    return claim;
  }
  if (!st.run("SELECT ID, JOB_NO, ACTION FROM inv_triggers WHERE ID > ? AND " + filter +
                  " ORDER BY ID LIMIT 1 FOR UPDATE SKIP LOCKED",
              {afterId})) {
    claim.failed = true;
    claim.error = st.error();
    return claim;
  }
  if (st.fetch()) {
    JobEvent e;
    e.id = db::integerOf(st, "ID").value_or(0);
    e.jobNo = static_cast<std::uint32_t>(db::integerOf(st, "JOB_NO").value_or(0));
    e.action = clipped(db::textOf(st, "ACTION").value_or(""));
    claim.event = std::move(e);
  } else if (st.failed()) {
    claim.failed = true;
    claim.error = st.error();
  }
  st.closeCursor();
  return claim;
}

bool removeJobEvent(long long id, db::DbError& error) {
  const table::Changed gone = table::deleteWhere(table::eq(&dict::INV_TRIGGERS_Record::ID, id));
  if (gone) return true;
  error = gone.error;
  return false;
}

db::Landing jobEventRemoved(long long id) {
  using Event = dict::INV_TRIGGERS_Record;
  const table::RowRead there = table::Rows<Event>().where(table::eq(&Event::ID, id)).forUpdate().exists();
  if (there.failed) return db::Landing::Unknown;
  return there.found ? db::Landing::NotLanded : db::Landing::Landed;
}

}  // namespace vok::integration
