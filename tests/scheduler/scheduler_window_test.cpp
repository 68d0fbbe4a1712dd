// voksched's status window: "Cycle every 10 minutes" at start; minutes typed there are
// taken by the program between two cycles (its timer runs at the new period, the log
// and the window say so), and "Close Server" ends the cycles.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "integration/scheduler/scheduler_program.h"
#include "integration/transfer/talsched_program.h"
#include "platform/service/service_cycle.h"
#include "platform/service/status_window.h"
#include "platform/service/stop_signal.h"
#include "platform/ui/scripted_event_source.h"
#include "platform/ui/window.h"

using namespace vok;
using namespace std::chrono_literals;

namespace {

// A work that only logs: what the operator's requests leave in the log.
class LoggingWork final : public service::BackgroundWork {
 public:
  explicit LoggingWork(std::function<void(const std::string&)> log) : log_(std::move(log)) {}
  bool open() override { return true; }
  void cycle(service::CycleSteps&) override {}
  void logLine(const std::string& text) override { log_(text); }
  std::string logFileName() const override { return {}; }
  void show(service::ServiceStatus&) override {}

 private:
  std::function<void(const std::string&)> log_;
};

TEST(SchedulerWindow, MinutesTypedAreTakenAndUsedForTheNextCycles) {
  service::StopSignal::reset();
  const integration::ImportProgram program = integration::schedulerProgram();
  ASSERT_EQ(program.cycleField, service::CycleField::Minutes);
  service::ServiceStatus status;
  status.caption = "VOK Scheduler started at 06:00:00";
  status.timerSeconds = program.defaultSeconds;
  service::OperatorPanel panel;
  panel.cycle = program.cycleField;

  std::vector<std::string> logged;
  std::vector<int> periods;   // the timer's seconds after each turn of the operator's requests
  std::atomic<int> taken{0};  // changes the program has carried out (and logged)
  auto takenAtLeast = [&](int n) { return [&taken, n](const ui::Window&) { return taken.load() >= n; }; };
  ui::ScriptedEventSource script;
  script.check([](ui::Window& w) { EXPECT_EQ(w["TIMER_MINUTES"].value, "10"); })
      .type("TIMER_MINUTES", "3")
      .waitUntil("the program took the 3 minutes", takenAtLeast(1), 30s)
      .check([](ui::Window& w) { EXPECT_EQ(w["TIMER_MINUTES"].value, " 3") << "kept as taken"; })
      .type("TIMER_MINUTES", "0")
      .waitUntil("the program stopped the cycle", takenAtLeast(2), 30s)
      .press("Close Server");

  int cycles = 0;
  {
    service::StatusWindow window(status, &script, panel);
    service::ServiceTimer timer(program.defaultSeconds);
    LoggingWork work([&](const std::string& line) {
      logged.push_back(line);
      ++taken;
    });
    timer.setBetweenCycles([&] {
      service::takeOperatorRequests(window, program.leastSeconds, timer, status, work);
      if (periods.empty() || periods.back() != timer.seconds()) periods.push_back(timer.seconds());
    });
    timer.run([&](service::CycleSteps&) { ++cycles; });
  }
  EXPECT_EQ(cycles, 1) << "a change of the period is no cycle";
  EXPECT_EQ(periods, (std::vector<int>{180, 0}));
  EXPECT_TRUE(script.finished());
  EXPECT_TRUE(script.problems().empty()) << ::testing::PrintToString(script.problems());
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_EQ(logged[0], "VOK Scheduler started at 06:00:00; seconds between each loop: 180; log file: ");
  EXPECT_NE(logged[1].find("seconds between each loop: 0;"), std::string::npos);
  service::StopSignal::reset();
}

// Typed seconds below the scheduler's least minute are raised to it; other requests
// are no change of the cycle.
TEST(SchedulerWindow, ChangesBelowTheLeastMinuteAreRaised) {
  const integration::ImportProgram program = integration::schedulerProgram();
  struct Case {
    service::OperatorCommand command;
    std::optional<int> seconds;
  } cases[] = {
      {{"TIMER_MINUTES", {{"TIMER_MINUTES", "1"}}}, 60},
      {{"TIMER_SECONDS", {{"TIMER_SECONDS", "5"}}}, 60},
      {{"TIMER_MINUTES", {{"TIMER_MINUTES", "0"}}}, 0},
      {{"CLEAR", {}}, std::nullopt},
  };
  for (const Case& c : cases) {
    service::ServiceTimer timer(600);
    service::ServiceStatus status;
    status.timerSeconds = 600;
    EXPECT_EQ(service::applyCycleChange(c.command, program.leastSeconds, timer, status), c.seconds)
        << c.command.action;
    EXPECT_EQ(timer.seconds(), c.seconds.value_or(600));
    EXPECT_EQ(status.timerSeconds, c.seconds.value_or(600));
  }
}

// The two schedulers' service names, and talsched's window, which counts its cycle in
// minutes as voksched's does: "Cycle every 60 minutes" at start.
TEST(SchedulerWindow, ServiceNamesAndTalschedsCycleInMinutes) {
  const integration::ImportProgram reports = integration::schedulerProgram();
  EXPECT_EQ(reports.identity.name, "VOK_Scheduler");
  EXPECT_EQ(reports.identity.displayName, "VOK Scheduler from Varno");
  EXPECT_EQ(reports.identity.description, "VOK Scheduler from Varno");
  const integration::ImportProgram transfer = integration::talschedProgram(60);
  EXPECT_EQ(transfer.identity.name, "TALMER_Scheduler");
  ASSERT_EQ(transfer.cycleField, service::CycleField::Minutes);
  EXPECT_EQ(transfer.defaultSeconds, 3600);

  service::StopSignal::reset();
  service::ServiceStatus status;
  status.caption = "TALMER COURIER Job Transfers started at 06:00:00";
  status.timerSeconds = transfer.defaultSeconds;
  const service::OperatorPanel panel = integration::statusPanel(transfer);
  ASSERT_TRUE(panel.unit);
  EXPECT_EQ(panel.unit->name, "TALMER_Scheduler") << "its window installs and removes its own unit";
  ui::ScriptedEventSource script;
  script
      .check([](ui::Window& w) {
        EXPECT_EQ(w["TIMER_MINUTES"].value, "60");
        EXPECT_EQ(w["InstallStart"].text, "Install && &Start As Service");
        EXPECT_EQ(w["Install"].text, "&Install As Service");
        EXPECT_EQ(w["Remove"].text, "&Remove Service");
      })
      .press("Close this program");
  {
    service::StatusWindow window(status, &script, panel);
    service::ServiceTimer timer(transfer.defaultSeconds);
    timer.run([](service::CycleSteps&) {});
  }
  EXPECT_TRUE(script.finished());
  EXPECT_TRUE(script.problems().empty()) << ::testing::PrintToString(script.problems());
  service::StopSignal::reset();
}

}  // namespace
