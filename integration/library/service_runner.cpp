#include "integration/library/service_runner.h"

#include <cstdlib>
#include <fstream>

#include "dictionary/library/glo.h"
#include "dictionary/library/vokglob.h"
#include "integration/library/field_values.h"
#include "platform/base/current_managers.h"
#include "platform/base/error_object.h"
#include "platform/base/message_sink.h"
#include "platform/db/connection.h"
#include "platform/service/log_sink.h"
#include "platform/service/service_program.h"
#include "platform/service/status_window.h"
#include "services/settings/service_database.h"

namespace vok::integration {

std::optional<int> applyCycleChange(const service::OperatorCommand& command, const ImportProgram& program,
                                    service::ServiceTimer& timer, service::ServiceStatus& status) {
  std::optional<int> seconds = service::cycleSecondsOf(command);
  if (!seconds) return std::nullopt;
  if (*seconds > 0 && *seconds < program.leastSeconds) seconds = program.leastSeconds;
  timer.setSeconds(*seconds);
  status.timerSeconds = *seconds;
  return seconds;
}

void takeOperatorRequests(service::StatusWindow& window, const ImportProgram& program,
                          service::ServiceTimer& timer, service::ServiceStatus& status,
                          const std::function<void(const std::string&)>& log) {
  for (const service::OperatorCommand& c : window.takeCommands())
    if (applyCycleChange(c, program, timer, status)) {
      log(service::statusLine(status));
      window.update(status);
    }
}

service::OperatorPanel statusPanel(const ImportProgram& program) {
  service::OperatorPanel panel;
  panel.cycle = program.cycleField;
  panel.unit = program.identity;
  return panel;
}

int runImportProgram(const ImportProgram& program, int argc, const char* const* argv,
                     const std::function<std::unique_ptr<ImportService>()>& make) {
  return service::serviceMain(program.identity, argc, argv, [&](const service::ServiceSwitches& switches) {
    if (!services::connectServiceDatabase([&](const std::string& why) { service::tell(switches, why); },
                                          program.initialiseApp))
      return 1;
    VOKGLOB_INIT(nullptr, nullptr);
    std::unique_ptr<ImportService> svc = make();
    service::LogLineSink sink([&svc](const std::string& line) { svc->logLine(line); });
    MessageSink* previous = currentErrors().setSink(&sink);
    svc->setSettleSeconds(service::numberSwitch(switches, "settle", 5));
    svc->setGraceSeconds(service::numberSwitch(switches, "grace", 600));
    if (!svc->open()) {
      service::tell(switches,
                    program.identity.displayName + " cannot start; see its log " + svc->logFileName());
      currentErrors().setSink(previous);
      VOKGLOB_KILL();
      return 2;
    }
    int seconds = service::numberSwitch(switches, "seconds", program.defaultSeconds);
    if (seconds > 0 && seconds < program.leastSeconds) seconds = program.leastSeconds;

    service::ServiceStatus status;
    status.caption = program.captionPrefix + hhmmss(Time::now());
    status.timerSeconds = seconds;
    status.logFileName = svc->logFileName();
    svc->logLine(service::statusLine(status));
    service::tell(switches, service::statusLine(status));
    std::unique_ptr<service::StatusWindow> window;
    if (service::statusWindowWanted(switches)) {
      status.traffic = svc->displayText();
      window = std::make_unique<service::StatusWindow>(status, nullptr, statusPanel(program));
    }
    service::ServiceTimer timer(seconds);
    timer.setObserver(service::stepTraceFromEnvironment());
    // The time between cycles typed on the window takes effect at once, between cycles.
    timer.setBetweenCycles([&] {
      if (window)
        takeOperatorRequests(*window, program, timer, status, [&](const std::string& l) { svc->logLine(l); });
    });
    const std::string last = timer.run([&](service::CycleSteps& steps) {
      svc->cycle(steps);
      if (window && !window->closed()) {
        status.traffic = svc->displayText();
        status.logFileName = svc->logFileName();
        window->update(status);
      }
    });
    window.reset();
    const std::string ended = program.identity.displayName + " stopped after the step \"" + last +
                              "\" of cycle " + std::to_string(timer.cycles());
    svc->logLine(ended);
    service::tell(switches, ended);
    currentErrors().setSink(previous);
    VOKGLOB_KILL();
    return 0;
  });
}

}  // namespace vok::integration
