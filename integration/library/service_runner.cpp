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
#include "platform/service/service_program.h"
#include "platform/service/status_window.h"
#include "services/settings/connect_to_mysql.h"
#include "services/settings/startup_options.h"

namespace vok::integration {

namespace {

// Messages of the shared services reach the log; a service never waits on a window.
class LogSink final : public MessageSink {
 public:
  explicit LogSink(ImportService& service) : service_(service) {}
  int show(std::string_view caption, std::string_view text, Icon, unsigned, unsigned defaultButton) override {
    std::string line = std::string(caption) + ": " + std::string(text);
    for (char& c : line)
      if (c == '|') c = ' ';
    service_.logLine(line);
    return static_cast<int>(defaultButton ? defaultButton : Button::Ok);
  }

 private:
  ImportService& service_;
};

bool connect(const service::ServiceSwitches& switches, bool initialiseApp) {
  std::string connection;
  if (const char* env = std::getenv("VOK_DB_CONNECTION"); env && *env) {
    connection = env;
  } else if (initialiseApp) {
    INITIALISEAPP();
    if (clip(GLO.SYSTEMHALT.view()) == "Y") {
      service::tell(switches, "The system is halted (VOK.INI, section \"Global\"); nothing is imported.");
      return false;
    }
    connection = services::currentConnectionString();
  } else {
    CONNECTTOMYSQL();
    connection = services::currentConnectionString();
  }
  if (connection.empty()) {
    service::tell(switches, "No database connection is set up (varno.ini, section \"vok\").");
    return false;
  }
  db::Connection::setDefaultConnectionString(connection);
  auto& c = db::Connection::forThread();
  if (!c.connect(connection)) {
    service::tell(switches, "The database cannot be reached: " + c.lastError().describe());
    return false;
  }
  return true;
}

service::CycleSteps::Observer stepTrace() {
  const char* path = std::getenv("VOK_SERVICE_STEP_TRACE");
  if (!path || !*path) return {};
  std::string file = path;
  return [file](std::string_view event, std::string_view step) {
    std::ofstream f(file, std::ios::app);
    f << event << ' ' << step << '\n';
  };
}

}  // namespace

int numberOption(const service::ServiceSwitches& switches, const std::string& name, int fallback) {
  const std::string prefix = "/" + name + "=";
  for (const auto& o : switches.others)
    if (o.rfind(prefix, 0) == 0) return std::atoi(o.c_str() + prefix.size());
  return fallback;
}

int runImportProgram(const ImportProgram& program, int argc, const char* const* argv,
                     const std::function<std::unique_ptr<ImportService>()>& make) {
  return service::serviceMain(program.identity, argc, argv, [&](const service::ServiceSwitches& switches) {
    if (!connect(switches, program.initialiseApp)) return 1;
    VOKGLOB_INIT(nullptr, nullptr);
    std::unique_ptr<ImportService> svc = make();
    LogSink sink(*svc);
    MessageSink* previous = currentErrors().setSink(&sink);
    svc->setSettleSeconds(numberOption(switches, "settle", 5));
    if (!svc->open()) {
      service::tell(switches,
                    program.identity.displayName + " cannot start; see its log " + svc->logFileName());
      currentErrors().setSink(previous);
      VOKGLOB_KILL();
      return 2;
    }
    int seconds = numberOption(switches, "seconds", program.defaultSeconds);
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
    timer.setObserver(stepTrace());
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
