#include "platform/service/background_program.h"

#include "platform/base/current_managers.h"
#include "platform/base/error_object.h"
#include "platform/service/log_sink.h"
#include "platform/service/service_program.h"
#include "platform/service/stop_signal.h"

namespace vok::service {

std::optional<int> applyCycleChange(const OperatorCommand& command, int leastSeconds, ServiceTimer& timer,
                                    ServiceStatus& status) {
  std::optional<int> seconds = cycleSecondsOf(command);
  if (!seconds) return std::nullopt;
  if (*seconds > 0 && *seconds < leastSeconds) seconds = leastSeconds;
  timer.setSeconds(*seconds);
  status.timerSeconds = *seconds;
  return seconds;
}

void takeOperatorRequests(StatusWindow& window, int leastSeconds, ServiceTimer& timer, ServiceStatus& status,
                          BackgroundWork& work) {
  const std::vector<OperatorCommand> commands = window.takeCommands();
  if (commands.empty()) return;
  for (const OperatorCommand& c : commands)
    if (applyCycleChange(c, leastSeconds, timer, status)) work.logLine(statusLine(status));
  work.carryOut(commands, status);
  work.show(status);
  window.update(status);
  status.panelValues.clear();  // handed over once: what the operator types next stays
}

namespace {

// A serving program's run: its work answers on its own threads until the stop request
// (a nudge wakes the wait too, and it waits on).
std::string serveUntilStopped() {
  while (!StopSignal::waitFor(-1)) {
  }
  return " stopped";
}

// A cycling program's run: the timer's cycles, with the status window when wanted.
std::string cycleUntilStopped(const BackgroundProgram& program, const ServiceSwitches& switches,
                              BackgroundWork& work) {
  int seconds = numberSwitch(switches, "seconds", program.defaultSeconds);
  if (seconds > 0 && seconds < program.leastSeconds) seconds = program.leastSeconds;

  ServiceStatus status;
  status.caption = program.caption ? program.caption() : program.identity.displayName;
  status.timerSeconds = seconds;
  status.logFileName = work.logFileName();
  work.logLine(statusLine(status));
  tell(switches, statusLine(status));
  // By hand on a display the status shows in its window too; the cycle only hands it
  // new values after each pass.
  std::unique_ptr<StatusWindow> window;
  if (statusWindowWanted(switches)) {
    OperatorPanel panel = program.panel;
    panel.unit = program.identity;
    work.showFirst(status);
    window = std::make_unique<StatusWindow>(status, nullptr, std::move(panel));
    status.panelValues.clear();
  }
  ServiceTimer timer(seconds);
  // The operator's requests are carried out between two steps, on this thread.
  auto operatorWork = [&] {
    if (window) takeOperatorRequests(*window, program.leastSeconds, timer, status, work);
  };
  timer.setObserver(stepTraceFromEnvironment());
  timer.setBetweenCycles(operatorWork);
  const std::string last = timer.run([&](CycleSteps& steps) {
    operatorWork();
    work.cycle(steps);
    if (window && !window->closed()) {
      status.logFileName = work.logFileName();
      work.show(status);
      window->update(status);
      status.panelValues.clear();
    }
  });
  return " stopped after the step \"" + last + "\" of cycle " + std::to_string(timer.cycles());
}

// The run itself, once the libraries started: the work opened, cycled and closed.
int runBackgroundWork(const BackgroundProgram& program, const ServiceSwitches& switches,
                      BackgroundWork& work) {
  LogLineSink sink([&work](const std::string& line) { work.message(line); });
  MessageSink* previous = currentErrors().setSink(&sink);
  if (!work.open()) {
    tell(switches, program.identity.displayName + " cannot start; see its log " + work.logFileName());
    currentErrors().setSink(previous);
    return work.openFailure();
  }
  const std::string how = program.cycles ? cycleUntilStopped(program, switches, work) : serveUntilStopped();
  work.close();
  const std::string ended = program.identity.displayName + how;
  work.logLine(ended);
  tell(switches, ended);
  currentErrors().setSink(previous);
  return work.runFailure();
}

}  // namespace

int runBackgroundProgram(const BackgroundProgram& program, int argc, const char* const* argv,
                         const std::function<std::unique_ptr<BackgroundWork>(const ServiceSwitches&)>& make) {
  return serviceMain(program.identity, argc, argv, [&](const ServiceSwitches& switches) {
    if (program.start && !program.start([&](const std::string& why) { tell(switches, why); })) return 1;
    int code = 0;
    {
      // The work ends before its libraries stop.
      std::unique_ptr<BackgroundWork> work = make(switches);
      code = runBackgroundWork(program, switches, *work);
    }
    if (program.stop) program.stop();
    return code;
  });
}

}  // namespace vok::service
