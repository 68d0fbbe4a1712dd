#pragma once
// The watch a despatch board keeps on the device message servers. Each server writes the
// CONFIG value "MDTServer.LastCycle" (date, a blank, time) on every cycle; a board calls
// onTimer() on each of its timer events, and when the value has not moved between two
// checks the despatcher is warned once for that value, so that it is known that jobs no
// longer reach the drivers' devices. The watch runs only while jobs go to devices
// (GLO.MDT_SYSTEM 'Y'). Its values live as long as the board's window.
#include <functional>
#include <string>

namespace vok::jobs {

class DeviceServerWatch {
 public:
  // Timer events between checks: the standard board (60 s timer) checks on every 7th
  // event, the site board (40 s timer) on every 4th.
  static constexpr int kStandardBoardLimit = 6;
  static constexpr int kSiteBoardLimit = 3;

  // How the warning is shown; by default the window MDT_ServerStoppedMsg on the
  // board's thread (the board takes no events until it is closed).
  using Warning = std::function<void(const std::string& messageText)>;

  explicit DeviceServerWatch(int limit, Warning warning = {});

  // One timer event of the board, after the board's own refresh.
  void onTimer();

  int tickCount() const { return ticks_; }
  const std::string& lastValue() const { return last_; }
  const std::string& warnedValue() const { return warned_; }
  const std::string& messageText() const { return message_; }

 private:
  void check();

  int limit_;
  Warning warning_;
  int ticks_ = 0;
  std::string last_;     // the value read at the previous check (20 characters, clipped)
  std::string warned_;   // the value last warned about
  std::string message_;  // the text handed to the warning
};

}  // namespace vok::jobs
