#include "addons/devices/device_queue_filter.h"

#include "platform/base/text_util.h"
#include "services/settings/settings_access.h"

namespace vok::addons {

QueueFilter deviceQueueFilter(const std::string& status, int driver, int minutes, Date today, Time now) {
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
    constexpr long kSecondsPerDay = 86400;
    Date day = today;
    long seconds = now.empty() ? 0 : (static_cast<long>(now.value()) - 1) / Time::kPerSecond;
    seconds -= static_cast<long>(minutes) * 60;
    while (seconds < 0) {
      seconds += kSecondsPerDay;
      day -= 1;
    }
    const Time cut = Time::fromHms(static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                                   static_cast<int>(seconds % 60));
    add("COALESCE(TIMESTAMP(MXO.MSG_SENT_DATE, COALESCE(MXO.MSG_SENT_TIME, '00:00:00')), "
        "TIMESTAMP(MXO.MSG_DATE_CREATED, COALESCE(MXO.MSG_TIME_CREATED, '00:00:00'))) < ?");
    f.params.emplace_back(day.toSql() + " " + cut.toSql());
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
