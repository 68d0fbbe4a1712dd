#pragma once
// The body the three import programs share over the service skeleton: connect (the
// connection string from $VOK_DB_CONNECTION, else "varno.ini"), send every message of
// the shared services to the program's log instead of a window, open the service and
// run its cycle on the timer until SIGTERM. Options besides the service switches:
// "/seconds=N" (seconds between cycles; the program's default otherwise) and
// "/settle=N" (seconds a file must stay unchanged before it is read, default 5).
#include <functional>
#include <memory>
#include <string>

#include "platform/service/service_cycle.h"
#include "platform/service/service_identity.h"
#include "platform/service/service_switches.h"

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
};

struct ImportProgram {
  service::ServiceIdentity identity;
  std::string captionPrefix;  // "VOK XML Jobs Interface started at "
  int defaultSeconds = 60;
  int leastSeconds = 1;
  bool initialiseApp = false;  // the halt flag and the options, as the desktop reads them
};

int runImportProgram(const ImportProgram& program, int argc, const char* const* argv,
                     const std::function<std::unique_ptr<ImportService>()>& make);

}  // namespace vok::integration
