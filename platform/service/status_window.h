#pragma once
// A background program's status: what its log gets at start (the caption, the seconds
// between cycles, the log file's name) and, when it runs by hand ("/exe") on a display,
// a small window showing the same with the running traffic text. The window lives on
// its own thread, so the program's cycle never waits for it: the cycle only hands over
// new values. Services (no "/exe"), headless runs ($VOK_HEADLESS) and machines without
// a display ($DISPLAY unset) never open it. "Close Server" asks the program to stop;
// "Hide this window" closes the window and the program runs on.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/service/service_switches.h"

namespace vok::ui {
class EventSource;
}

namespace vok::service {

struct ServiceStatus {
  std::string caption;      // "MDT Server Interface started at 06:10:00"
  std::string traffic;      // the display text, newest entry first
  int timerSeconds = 0;     // seconds between two cycles (0: the timer is off)
  std::string logFileName;  // today's log file
};

// The status as one log line: caption, seconds and log file.
std::string statusLine(const ServiceStatus& status);

// True when the run may show the status window: "/exe", a display, not headless.
bool statusWindowWanted(const ServiceSwitches& switches);

class StatusWindow {
 public:
  // Opens the window on a thread of its own. `source` is that thread's event source
  // (tests script it); null takes the process's default source.
  explicit StatusWindow(ServiceStatus status, ui::EventSource* source = nullptr);
  // Closes the window if it is still open and waits for its thread.
  ~StatusWindow();
  StatusWindow(const StatusWindow&) = delete;
  StatusWindow& operator=(const StatusWindow&) = delete;

  // New values for the window; it shows them at once. Never waits for the window.
  void update(ServiceStatus status);
  // True once the window has closed (hidden, closed by the program, or never opened).
  bool closed() const;

  struct Shared;  // the values and the window thread's number, shared with the thread

 private:
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

}  // namespace vok::service
