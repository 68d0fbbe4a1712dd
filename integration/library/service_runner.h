#pragma once
// The import programs, the schedulers and the notifications over the one body of the
// background programs (platform/service/background_program.h): connect (the
// connection string from $VOK_DB_CONNECTION, else "varno.ini"), start the shared
// library, open the service and run its cycle on the timer until SIGTERM. Options
// besides the body's: "/settle=N" (seconds a file must stay unchanged before it is read,
// default 5) and "/grace=N" (seconds a settled file that is not well-formed still waits
// as an upload that paused before it is refused, default 600).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/service/background_program.h"
#include "platform/service/service_cycle.h"
#include "platform/service/service_identity.h"
#include "platform/service/service_switches.h"
#include "platform/service/status_window.h"

namespace vok::integration {

class ImportService : public service::BackgroundWork {
 public:
  // The scrolling text, newest line first.
  virtual std::string displayText() const = 0;
  // The status line ("Processing account C1", "Waiting for next processing cycle ...").
  virtual std::string progressText() const { return {}; }
  virtual void setSettleSeconds(int seconds) = 0;
  // How long a file that is not well-formed waits as a paused upload before it is refused.
  virtual void setGraceSeconds(int) {}
  void show(service::ServiceStatus& status) final {
    status.traffic = displayText();
    status.progress = progressText();
  }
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
  std::string displayText() const override { return import_.screen.scroll; }
  std::string progressText() const override { return import_.screen.status; }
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
  // How the status window shows the time between cycles (voksched: in minutes; a fixed
  // cycle: not at all) and the field's prompt (blank: the window's own).
  service::CycleField cycleField = service::CycleField::Seconds;
  std::string cyclePrompt;
  // The caption's time: "06:05:09", "6:05:09" (hours without a leading zero) or
  // "06:05:09  14/12/2026".
  enum class CaptionTime { HhMmSs, HMmSs, HhMmSsAndDate };
  CaptionTime captionTime = CaptionTime::HhMmSs;
  std::size_t progressChars = 0;  // the status line's width on the window (0: none)
};

// The window's caption at `day` and `time`: the program's start text and the time.
std::string captionOf(const ImportProgram& program, Date day, Time time);

// The controls of the program's status window beside the frame's: its status line, its
// time between cycles (in seconds or minutes, none when fixed), "Log file name:", the
// service buttons of its unit ("Install && Start As Service", "Install As Service",
// "Remove Service") with the switches that do the same, and "Close this program".
service::OperatorPanel statusPanel(const ImportProgram& program);

int runImportProgram(const ImportProgram& program, int argc, const char* const* argv,
                     const std::function<std::unique_ptr<ImportService>()>& make);

}  // namespace vok::integration
