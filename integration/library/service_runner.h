#pragma once
// The body the three import programs share over the service skeleton: connect (the
// connection string from $VOK_DB_CONNECTION, else "varno.ini"), send every message of
// the shared services to the program's log instead of a window, open the service and
// run its cycle on the timer until SIGTERM. Options besides the service switches:
// "/seconds=N" (seconds between cycles; the program's default otherwise) and
// "/settle=N" (seconds a file must stay unchanged before it is read, default 5) and
// "/grace=N" (seconds a settled file that is not well-formed still waits as an upload
// that paused before it is refused, default 600).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/service/service_cycle.h"
#include "platform/service/service_identity.h"
#include "platform/service/service_switches.h"
#include "platform/service/status_window.h"

namespace vok::integration {

class ImportService {
 public:
  virtual ~ImportService() = default;
  // After the connection: settings, folders, log. False ends the program (exit code 2).
  virtual bool open() = 0;
  virtual void cycle(service::CycleSteps& steps) = 0;
  virtual void logLine(const std::string& text) = 0;
  virtual std::string logFileName() const = 0;
  virtual std::string displayText() const = 0;
  virtual void setSettleSeconds(int seconds) = 0;
  // How long a file that is not well-formed waits as a paused upload before it is refused.
  virtual void setGraceSeconds(int) {}
};

// The service of an import that reads its clients' folders each cycle: `Import` opens its
// settings and log (open()), runs one pass (cycle(stopAsked), false when the database
// cannot be reached), writes its log (logLine) and keeps a screen and a file intake.
template <class Import>
class FolderImportService final : public ImportService {
 public:
  bool open() override {
    import_.open();
    return true;
  }
  void cycle(service::CycleSteps& steps) override {
    steps.run("import", [&] {
      if (!import_.cycle([&] { return steps.stopping(); }))
        import_.logLine("The database cannot be reached; the files left wait for the next cycle");
    });
  }
  void logLine(const std::string& text) override { import_.logLine(text); }
  std::string logFileName() const override { return import_.screen.logFileName; }
  std::string displayText() const override { return import_.screen.status + "\n" + import_.screen.scroll; }
  void setSettleSeconds(int seconds) override { import_.intake.setQuietSeconds(seconds); }
  void setGraceSeconds(int seconds) override { import_.intake.setGraceSeconds(seconds); }

 private:
  Import import_;
};

struct ImportProgram {
  service::ServiceIdentity identity;
  std::string captionPrefix;  // "VOK XML Jobs Interface started at "
  int defaultSeconds = 60;
  int leastSeconds = 1;
  bool initialiseApp = false;  // the halt flag and the options, as the desktop reads them
  // How the status window shows the time between cycles (voksched: in minutes).
  service::CycleField cycleField = service::CycleField::Seconds;
};

// Carries out the operator's change of the time between cycles typed on the status
// window (raised to the program's least; 0 stops the cycle): the timer counts the new
// period from now and the status shows it. The new seconds; none when `command` is no
// such change.
std::optional<int> applyCycleChange(const service::OperatorCommand& command, const ImportProgram& program,
                                    service::ServiceTimer& timer, service::ServiceStatus& status);

// The operator's requests on the status window, carried out between two cycles: each
// change of the time between cycles is applied, logged through `log` and shown.
void takeOperatorRequests(service::StatusWindow& window, const ImportProgram& program,
                          service::ServiceTimer& timer, service::ServiceStatus& status,
                          const std::function<void(const std::string&)>& log);

// The controls of the program's status window beside the frame's: its time between
// cycles (in seconds or minutes) and the service buttons of its unit ("Install && Start
// As Service", "Install As Service", "Remove Service").
service::OperatorPanel statusPanel(const ImportProgram& program);

int runImportProgram(const ImportProgram& program, int argc, const char* const* argv,
                     const std::function<std::unique_ptr<ImportService>()>& make);

}  // namespace vok::integration
