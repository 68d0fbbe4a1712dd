/*
 * Builds the row filter for the device queue list and judges from a heartbeat setting whether a
 * server is still running. Each filled criterion adds a condition, and the age in minutes becomes
 * a cut-off date and time. HeartbeatWatch keeps its last reading between ticks.
 */
#include "addons/devices/device_queue_filter.h"

#include "platform/base/text_util.h"
#include "services/settings/settings_access.h"

namespace vok::addons {

namespace {

using Queued = dict::MDTXOUT_Record;

// A date and time (a missing time: the day's start) before `day` at `cut`.
template <class D, class T>
QueueFilter before(D Queued::*date, T Queued::*time, Date day, Time cut) {
  QueueFilter sameDay = table::lt(time, cut);
  // A missing time counts as midnight, so it lies before any later cut but not before a cut at
  // midnight itself.
  if (cut > Time::fromHms(0, 0, 0)) sameDay = table::anyOf({table::isNull(time), sameDay});
  return table::anyOf({table::lt(date, day), table::eq(date, day) && sameDay});
}

}  // namespace

QueueFilter deviceQueueFilter(const std::string& status, int driver, int minutes, Date today, Time now) {
  QueueFilter f;
  const std::string chosen = clip(status);
  if (!chosen.empty() && chosen != "Any") f = f && table::eq(&Queued::MSG_STATUS_DESCR, chosen);
  if (driver != 0) f = f && table::eq(&Queued::DRIVER, driver);
  if (minutes != 0) {
    constexpr long kSecondsPerDay = 86400;
    Date day = today;
    // Time values count from 1 at midnight, hence the subtraction.
    long seconds = now.empty() ? 0 : (static_cast<long>(now.value()) - 1) / Time::kPerSecond;
    seconds -= static_cast<long>(minutes) * 60;
    // At 00:10 with 30 minutes, -1200 seconds becomes 85200, which is 23:40 on the day before.
    while (seconds < 0) {
      seconds += kSecondsPerDay;
      day -= 1;
    }
    const Time cut = Time::fromHms(static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                                   static_cast<int>(seconds % 60));
    // A sent row waits since it was sent, one never sent since it was queued.
    f = f && table::anyOf({table::notNull(&Queued::MSG_SENT_DATE) &&
                               before(&Queued::MSG_SENT_DATE, &Queued::MSG_SENT_TIME, day, cut),
                           table::isNull(&Queued::MSG_SENT_DATE) &&
                               before(&Queued::MSG_DATE_CREATED, &Queued::MSG_TIME_CREATED, day, cut)});
  }
  return f;
}

const std::string& HeartbeatWatch::tick() {
  // Wrapping from 999999 to 0 keeps odd and even ticks alternating.
  ticks_ = ticks_ >= 999999 ? 0 : ticks_ + 1;
  if (ticks_ % 2 != 0) return warning_;
  const std::string value = clip(GET_CONFIG_VALUE(kDeviceServerHeartbeat).substr(0, 20));
  warning_.clear();
  // The first reading has nothing to compare with, so only a blank value warns then.
  if (value.empty() || (checked_ && value == last_))
    warning_ = "Data Server is NOT running. Last Run " + value;
  last_ = value;
  checked_ = true;
  return warning_;
}

}  // namespace vok::addons
