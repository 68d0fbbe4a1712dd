#pragma once
// What the despatch tests share: a script that keeps the progress texts a window showed
// while it worked, and drivers put straight into the driver file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dictionary/tables.h"
#include "platform/base/text_util.h"
#include "platform/ui/scripted_event_source.h"
#include "platform/ui/window.h"

namespace vok::test {

class ProgressScript : public ui::ScriptedEventSource {
 public:
  void windowChanged(ui::Window& w) override {
    if (const ui::Control* m = w.find("MSG1"); m && !clip(m->value).empty()) shown.push_back(clip(m->value));
    ui::ScriptedEventSource::windowChanged(w);
  }
  std::vector<std::string> shown;
};

// A driver of `branch` who takes `channel` when logged on; `left` is the day the driver
// left (empty: still driving).
inline void putDriver(std::int16_t code, const char* branch, std::uint8_t channel, Date left) {
  DRIVFILE = {};
  DRIVFILE.DRIVER_CODE = code;
  DRIVFILE.BRANCH = branch;
  DRIVFILE.CHANNEL_NO = channel;
  DRIVFILE.END_DATE = left;
  DRIVFILE.NAME = "Driver " + std::to_string(code);
  ASSERT_EQ(ACCESS_DRIVFILE.add(), 0) << ACCESS_DRIVFILE.errorText();
}

}  // namespace vok::test
