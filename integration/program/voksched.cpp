// voksched: the report scheduler. Every cycle (ten minutes unless "/seconds=N", at
// least 60; its window's "Cycle every ... minutes" changes it while it runs) it runs
// the SCHEDULE rows whose next date and time have come, e-mails each report to the
// row's address, moves the row on and writes one line per run to the daily log
// "SCHEDULED_Jobs_yyyy-mm-dd.log" in the folder of the setting "Sheduler Log Folder".
// "/iss", "/is", "/rs" install (and start) or remove its systemd unit; "/exe"
// or no switch runs it in the foreground until SIGTERM.
#include "accounts/library/vokrep.h"
#include "integration/library/service_runner.h"
#include "integration/scheduler/report_scheduler.h"
#include "integration/scheduler/scheduled_reports.h"
#include "integration/scheduler/scheduler_program.h"
#include "platform/base/text_util.h"
#include "platform/core/heap_tuning.h"
#include "platform/service/window_host.h"
#include "services/mail/email_setup.h"
#include "services/settings/folders.h"

namespace {

class VokSched final : public vok::integration::ImportService {
 public:
  VokSched()
      : scheduler_(vok::service::DailyLog({}, "SCHEDULED_Jobs_", vok::service::LogDate::Dashed, ".log"),
                   vok::integration::runScheduledReport) {}
  ~VokSched() override { VOKREP_KILL(); }

  bool open() override {
    VOKREP_INIT(nullptr, nullptr);
    const std::string folder = vok::clip(GET_FOLDER_NAME("Sheduler Log Folder"));
    (void)CHECK_DIRECTORY_EXISTENCE(folder);  // a folder that cannot be made loses the log, not the reports
    logFile_ = vok::service::DailyLog(folder, "SCHEDULED_Jobs_", vok::service::LogDate::Dashed, ".log");
    scheduler_ = vok::integration::ReportScheduler(logFile_, vok::integration::runScheduledReport);
    (void)logFile_.prepare();
    EMAIL_SETUP();
    return true;
  }
  void cycle(vok::service::CycleSteps& steps) override {
    steps.run("schedule", [&] {
      last_ = scheduler_.cycle(vok::Date::today(), vok::Time::now(), [&] { return steps.stopping(); });
    });
  }
  void logLine(const std::string& text) override { scheduler_.log(": " + text); }
  std::string logFileName() const override { return logFile_.pathFor(); }
  std::string displayText() const override {
    return "Last cycle: " + std::to_string(last_.due) + " due, " + std::to_string(last_.sent) + " sent, " +
           std::to_string(last_.failed) + " failed, " + std::to_string(last_.notRun) + " not run, " +
           std::to_string(last_.skipped) + " taken by another scheduler";
  }
  void setSettleSeconds(int) override {}

 private:
  vok::service::DailyLog logFile_;
  vok::integration::ReportScheduler scheduler_;
  vok::integration::ScheduleCycle last_;
};

}  // namespace

int main(int argc, char** argv) {
  vok::platform::tuneHeap();
  return vok::service::runShowingWindows(argc, argv, [&] {
    return vok::integration::runImportProgram(vok::integration::schedulerProgram(), argc, argv,
                                              [] { return std::make_unique<VokSched>(); });
  });
}
