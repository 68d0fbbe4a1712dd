#include "jobs/despatch/devices/device_server_watch.h"

#include <utility>

#include "dictionary/library/glo.h"
#include "jobs/despatch/devices/device_windows.h"
#include "platform/base/text_util.h"
#include "services/settings/settings_access.h"

namespace vok::jobs {

namespace {
constexpr std::size_t kValueLength = 20;
}

DeviceServerWatch::DeviceServerWatch(int limit, Warning warning)
    : limit_(limit), warning_(std::move(warning)) {
  if (!warning_) warning_ = [](const std::string& text) { MDT_ServerStoppedMsg(text); };
}

void DeviceServerWatch::onTimer() {
  if (!(GLO.MDT_SYSTEM == "Y") || ticks_ < limit_) {
    ++ticks_;
    return;
  }
  ticks_ = 0;
  check();
}

void DeviceServerWatch::check() {
  message_.clear();
  // A missing setting is added empty by the settings service and reads as blank.
  const std::string value = clip(GET_CONFIG_VALUE("MDTServer.LastCycle").substr(0, kValueLength));
  // A blank value never warns: the warned value starts blank too.
  if (value == last_ && value != warned_) {
    message_ = "Last Run: " + value;
    warned_ = value;
    warning_(message_);
  }
  last_ = value;
}

}  // namespace vok::jobs
