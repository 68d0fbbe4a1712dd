#pragma once
// The device queue monitor's filter and its watch on the device servers' heartbeat.
#include <string>
#include <vector>

#include "dictionary/reads/mdtxout.h"
#include "platform/base/date_time.h"
#include "platform/table/row_query.h"

namespace vok::addons {

// The status texts the monitor filters by; "Any" filters nothing.
inline const std::vector<std::string> kQueueStatusChoices = {"Any", "In Tracker", "In PDA",
                                                             "Waiting for Pickup", "Waiting for Delivery"};

// The heartbeat the device message servers write on every cycle.
inline constexpr const char* kDeviceServerHeartbeat = "MDTServer.LastCycle";

using QueueFilter = table::Where<dict::MDTXOUT_Record>;

// The rows of `status` (unless "Any"), of `driver` (unless 0), and (unless `minutes` is
// 0) those waiting longer than `minutes` before `today` at `now`: a sent row since its
// sent date and time, a row never sent since its creation. Dates count with the times,
// so yesterday's stuck rows are older whatever their hour, and the cut-off may reach
// back into the day before.
QueueFilter deviceQueueFilter(const std::string& status, int driver, int minutes, Date today, Time now);

// The watch: every second check compares the heartbeat with the previous reading; the
// same value twice (or a blank one) means no server has run a cycle since.
class HeartbeatWatch {
 public:
  // One timer tick; answers the warning line as it stands after the tick.
  const std::string& tick();
  const std::string& warning() const { return warning_; }
  long ticks() const { return ticks_; }

 private:
  long ticks_ = 0;
  bool checked_ = false;
  std::string last_;
  std::string warning_;
};

}  // namespace vok::addons
