#pragma once
// The one body of every background program (the device servers, the imports, the
// schedulers, the notifications): start its libraries, send the shared services'
// messages to its log, open its work, log and tell its status, show the status window
// when run by hand on a display, run the work's cycle on the timer until SIGTERM (or
// "Close this program"), carry out the operator's requests between two cycles, log how
// it ended and stop its libraries. A program declares only what is its own: a
// `BackgroundProgram` (names, caption, cycle, window panel, library start and stop) and
// its `BackgroundWork`. Options besides the service switches: "/seconds=N" (seconds
// between cycles; the program's default otherwise, raised to its least; 0 stops the
// timer). A program that serves on threads of its own (the web portals) runs no cycle:
// between its work's open() and close() the body only waits for the stop request.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/service/service_cycle.h"
#include "platform/service/service_identity.h"
#include "platform/service/service_switches.h"
#include "platform/service/status_window.h"

namespace vok::service {

class BackgroundWork {
 public:
  virtual ~BackgroundWork() = default;
  // After the libraries started: settings, folders, log. False ends the program (exit
  // code 2).
  virtual bool open() = 0;
  // The program's exit status when open() failed: 2 (it cannot start with what it was
  // given) unless the work says 1 (something outside it failed, as a port another
  // program holds).
  virtual int openFailure() const { return 2; }
  // The program's exit status after it served: 0 unless the work stopped it because
  // something it runs failed (1).
  virtual int runFailure() const { return 0; }
  virtual void cycle(CycleSteps&) {}
  virtual void logLine(const std::string& text) = 0;
  virtual std::string logFileName() const = 0;
  // A message of the shared services (an error object's message) while the work runs.
  virtual void message(const std::string& text) { logLine(text); }
  // Values for the status window after a cycle or the operator's requests: its display
  // text and status line, its panel's buttons and values.
  virtual void show(ServiceStatus&) {}
  // The first values of the window (settings shown once); show() by default.
  virtual void showFirst(ServiceStatus& status) { show(status); }
  // The operator's requests, oldest first, on the program's own thread between two
  // steps; a change of the time between cycles was carried out already.
  virtual void carryOut(const std::vector<OperatorCommand>&, ServiceStatus&) {}
  // After the last cycle and the window: links closed before the ending is logged.
  virtual void close() {}
};

struct BackgroundProgram {
  ServiceIdentity identity;
  std::function<std::string()> caption;  // the caption, worked out once at start
  int defaultSeconds = 5;
  int leastSeconds = 1;  // the least time between cycles a switch or the operator sets (0 stops)
  OperatorPanel panel;   // the window's own controls beside the frame's
  // Connects and starts the shared libraries; false ends the program (exit code 1)
  // after `tell` said why.
  std::function<bool(const std::function<void(const std::string&)>& tell)> start;
  std::function<void()> stop;  // stops what `start` started
  // False for a program that serves on its own threads: no timer, no status line and no
  // status window of the body's (the work shows its own); it ends with "<name> stopped".
  bool cycles = true;
};

// The seconds between cycles typed on the window (raised to the program's least; 0 stops
// the timer): the timer counts the new period from now and `status` shows it. The new
// seconds; none when `command` is no such change.
std::optional<int> applyCycleChange(const OperatorCommand& command, int leastSeconds, ServiceTimer& timer,
                                    ServiceStatus& status);

// The operator's requests on the window, carried out between two cycles: each change of
// the time between cycles is applied and logged, all are handed to the work, and the
// window then shows what the work shows.
void takeOperatorRequests(StatusWindow& window, int leastSeconds, ServiceTimer& timer, ServiceStatus& status,
                          BackgroundWork& work);

// Runs the program as a service or by hand; exit codes as serviceMain's, and 2 when the
// work did not open.
int runBackgroundProgram(const BackgroundProgram& program, int argc, const char* const* argv,
                         const std::function<std::unique_ptr<BackgroundWork>(const ServiceSwitches&)>& make);

}  // namespace vok::service
