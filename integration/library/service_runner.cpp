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
      window = std::make_unique<service::StatusWindow>(status);
    }
    service::ServiceTimer timer(seconds);
    timer.setObserver(service::stepTraceFromEnvironment());
    // The seconds typed into the window: the next cycle comes that long after the change.
    timer.setBetweenCycles([&] {
      if (!window) return;
      for (const service::OperatorCommand& c : window->takeCommands()) {
        if (c.action != "TIMER_SECONDS") continue;
        int typed = std::atoi(c.values.at("TIMER_SECONDS").c_str());
        if (typed > 0 && typed < program.leastSeconds) typed = program.leastSeconds;
        status.timerSeconds = typed;
        timer.setSeconds(typed);
        window->update(status);
      }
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
