#include "addons/devices/device_queue_filter.h"

#include "platform/base/text_util.h"
#include "services/settings/settings_access.h"

namespace vok::addons {

QueueFilter deviceQueueFilter(const std::string& status, int driver, int minutes, Time now) {
  QueueFilter f;
  auto add = [&f](const std::string& term) { f.sql += f.sql.empty() ? term : " AND " + term; };
  const std::string chosen = clip(status);
  if (!chosen.empty() && chosen != "Any") {
    add("MXO.MSG_STATUS_DESCR = ?");
    f.params.emplace_back(chosen);
  }
  if (driver != 0) {
    add("MXO.DRIVER = ?");
    f.params.emplace_back(driver);
  }
  if (minutes != 0) {
    // Hundredths since midnight; a cut-off before midnight holds at midnight.
    long cut = now.empty() ? 0 : static_cast<long>(now.value()) - 1 - static_cast<long>(minutes) * 6000;
    if (cut < 0) cut = 0;
    add("MXO.MSG_SENT_TIME < ?");
    f.params.emplace_back(Time(static_cast<std::int32_t>(cut + 1)).toSql());
  }
  return f;
}

const std::string& HeartbeatWatch::tick() {
  ticks_ = ticks_ >= 999999 ? 0 : ticks_ + 1;
  if (ticks_ % 2 != 0) return warning_;
  const std::string value = clip(GET_CONFIG_VALUE(kDeviceServerHeartbeat).substr(0, 20));
  warning_.clear();
  if (value.empty() || (checked_ && value == last_))
    warning_ = "Data Server is NOT running. Last Run " + value;
  last_ = value;
  checked_ = true;
  return warning_;
}

}  // namespace vok::addons
