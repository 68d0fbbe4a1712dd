/*
 * Fits an ImportProgram description to the shared body of the background programs.
 * runImportProgram fills in the caption, timing, panel and the start and stop steps, then hands
 * over a factory that makes the service once the switches are known.
 */
#include "integration/library/service_runner.h"

#include "integration/library/field_values.h"
#include "services/settings/service_database.h"

namespace vok::integration {

std::string captionOf(const ImportProgram& program, Date day, Time time) {
  std::string clock = hhmmss(time);
  switch (program.captionTime) {
    case ImportProgram::CaptionTime::HhMmSs:
      break;
    case ImportProgram::CaptionTime::HMmSs:
      // Drops one leading zero at most: "06:05:09" becomes "6:05:09", "00:05:09" becomes
      // "0:05:09", and "16:05:09" stays.
      if (clock.size() == 8 && clock[0] == '0') clock.erase(0, 1);
      break;
    case ImportProgram::CaptionTime::HhMmSsAndDate:
      clock += "  " + slashDate(day);
      break;
  }
  return program.captionPrefix + clock;
}

service::OperatorPanel statusPanel(const ImportProgram& program) {
  service::OperatorPanel panel;
  panel.cycle = program.cycleField;
  panel.cyclePrompt = program.cyclePrompt;
  panel.unit = program.identity;
  panel.logPrompt = "Log file name:";
  panel.closeCaption = "Close this program";
  panel.progressLine = program.progressChars;
  panel.switchPrompts = true;
  return panel;
}

// The callbacks hold `program` and `make` by reference, so both must live until the run returns.
int runImportProgram(const ImportProgram& program, int argc, const char* const* argv,
                     const std::function<std::unique_ptr<ImportService>()>& make) {
  service::BackgroundProgram body;
  body.identity = program.identity;
  body.caption = [&program] { return captionOf(program, Date::today(), Time::now()); };
  body.defaultSeconds = program.defaultSeconds;
  body.leastSeconds = program.leastSeconds;
  body.panel = statusPanel(program);
  body.start = [&program](const std::function<void(const std::string&)>& tell) {
    return services::startServiceLibraries(tell, program.initialiseApp);
  };
  body.stop = services::stopServiceLibraries;
  return service::runBackgroundProgram(body, argc, argv, [&](const service::ServiceSwitches& switches) {
    std::unique_ptr<ImportService> svc = make();
    // Both waiting times are set before the service is handed over, so its first cycle already
    // uses them.
    svc->setSettleSeconds(service::numberSwitch(switches, "settle", 5));
    svc->setGraceSeconds(service::numberSwitch(switches, "grace", 600));
    return std::unique_ptr<service::BackgroundWork>(std::move(svc));
  });
}

}  // namespace vok::integration
