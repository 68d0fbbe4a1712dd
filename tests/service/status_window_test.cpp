// The status of a background program: its log line, when its window may open, and the
// window itself driven headless: the fields it shows, new values handed over by the
// cycle, "Close Server" asking the program to stop, "Hide this window" leaving it
// running, and the program closing the window without waiting on it.
#include "platform/service/status_window.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "platform/service/service_cycle.h"
#include "platform/service/service_switches.h"
#include "platform/service/stop_signal.h"
#include "platform/ui/scripted_event_source.h"
#include "platform/ui/window.h"

using namespace vok;
using namespace vok::service;
using namespace std::chrono_literals;

namespace {

// Sets or clears an environment variable for one scope.
class EnvValue {
 public:
  EnvValue(const char* name, std::optional<std::string> value) : name_(name) {
    // The old value is copied at once, because the pointer from getenv may no longer be valid
    // after the setenv below.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~EnvValue() {
    // A variable that was not set before is removed again and not left empty, since the two can
    // mean different things to the code that reads it.
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Just the pointer is kept, so the name must outlive the object. The callers here pass string
  // literals.
  const char* name_;
  std::optional<std::string> old_;
};

ServiceStatus sample() {
  ServiceStatus s;
  s.caption = "MDT Server Interface started at 06:10:00";
  s.traffic = "06:10:05 sent 3 messages\r\n";
  s.timerSeconds = 5;
  s.logFileName = "/var/log/vok/msglane_20261214.log";
  return s;
}

TEST(ServiceStatusTest, LogLineHoldsCaptionSecondsAndLogFile) {
  // The traffic text of the sample must not appear in the line.
  EXPECT_EQ(statusLine(sample()),
            "MDT Server Interface started at 06:10:00; seconds between each loop: 5; log file: "
            "/var/log/vok/msglane_20261214.log");
}

TEST(ServiceStatusTest, WindowOnlyByHandOnADisplay) {
  struct Case {
    bool exe;
    std::optional<std::string> display;
    std::optional<std::string> headless;
    bool wanted;
  };
  // The first row meets every condition. Each other row breaks one: not started by hand, DISPLAY
  // missing, DISPLAY empty, or VOK_HEADLESS set.
  const Case cases[] = {
      {true, ":0", std::nullopt, true},          {false, ":0", std::nullopt, false},  // a service: never
      {true, std::nullopt, std::nullopt, false}, {true, "", std::nullopt, false},    {true, ":0", "1", false},
  };
  for (const auto& c : cases) {
    // Both variables are restored at the end of each round, so no case sees the values of the one
    // before it.
    EnvValue display("DISPLAY", c.display);
    EnvValue headless("VOK_HEADLESS", c.headless);
    ServiceSwitches switches;
    switches.exe = c.exe;
    EXPECT_EQ(statusWindowWanted(switches), c.wanted)
        << c.exe << " " << c.display.value_or("(unset)") << " " << c.headless.value_or("(unset)");
  }
}

// Waits, bounded, for the window's thread to end.
bool closesWithin(const StatusWindow& w, std::chrono::seconds limit) {
  // The limit turns a window that never closes into a failed assertion instead of a hanging test.
  // The steady clock keeps it right when the system time is changed.
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!w.closed()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::yield();
  }
  return true;
}

TEST(ServiceStatusTest, WindowShowsTheFieldsAndTakesNewValues) {
  StopSignal::reset();
  ui::ScriptedEventSource script;
  // The script runs on the window's thread, which may reach a step before the constructor has
  // returned and the pointer is stored. Steps that need the window therefore spin until it is set,
  // and the atomic makes the handover between the threads sound.
  std::atomic<StatusWindow*> window{nullptr};  // set once the window's thread runs
  ServiceStatus later = sample();
  later.traffic = "06:10:10 reply from driver 12\r\n" + later.traffic;
  later.timerSeconds = 0;
  script
      .check([](ui::Window& w) {
        EXPECT_EQ(w.title, "MDT Server Interface started at 06:10:00");
        // The number is right-aligned in three places, so 5 shows as two blanks and the digit, and
        // 0 further down as three blanks.
        EXPECT_EQ(w["TIMER_SECONDS"].value, "  5");
        EXPECT_EQ(w["DISPLAYSTR"].value, "06:10:05 sent 3 messages\r\n");
        EXPECT_TRUE(w["DISPLAYSTR"].readOnly);
        EXPECT_EQ(w["EXPORT_FILE_NAME"].value, "/var/log/vok/msglane_20261214.log");
        EXPECT_TRUE(w["EXPORT_FILE_NAME"].readOnly);
      })
      .check([&](ui::Window&) {
        while (!window.load()) std::this_thread::yield();
        // The new values are handed over here and shown later by the window, so the script has to
        // wait for them to be posted before it checks the fields.
        window.load()->update(later);
      })
      .waitPosted(10s)
      .check([](ui::Window& w) {
        // rfind with position 0 tests for a prefix: the new line has to stand in front of the
        // older traffic.
        EXPECT_EQ(w["DISPLAYSTR"].value.rfind("06:10:10 reply from driver 12", 0), 0u) << "newest first";
        EXPECT_EQ(w["TIMER_SECONDS"].value, "   ") << "a timer that is off shows blank";
      })
      .press("Close Server");
  {
    // The inner block destroys the window before the script is examined, so the window's thread
    // can no longer be changing the script while this thread reads it. The script is declared
    // outside because the window works through a pointer to it.
    StatusWindow w(sample(), &script);
    window = &w;
    ASSERT_TRUE(closesWithin(w, 30s));
  }
  EXPECT_TRUE(StopSignal::requested()) << "Close Server stops the program";
  EXPECT_TRUE(script.finished());
  // The text after << is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(script.problems().empty()) << script.problems().front();
  StopSignal::reset();
}

TEST(ServiceStatusTest, HidingLeavesTheProgramRunningAndTheProgramClosesWithoutWaiting) {
  StopSignal::reset();
  {
    ui::ScriptedEventSource script;
    script.press("Hide this window");
    StatusWindow w(sample(), &script);
    ASSERT_TRUE(closesWithin(w, 30s));
    // Hiding and "Close Server" both end the window's thread. The stop request is what tells them
    // apart.
    EXPECT_FALSE(StopSignal::requested());
  }
  // The window waits for an operator who never comes; the program's stop closes it.
  ui::ScriptedEventSource script;
  script.idle(10min);
  // The script would idle for ten minutes, so finishing within 60 seconds shows that the
  // destructor broke into the idle time and did not wait for its end.
  const auto start = std::chrono::steady_clock::now();
  { StatusWindow w(sample(), &script); }
  EXPECT_LT(std::chrono::steady_clock::now() - start, 60s) << "the stop waited for the window";
  EXPECT_FALSE(StopSignal::requested());
}

// The program's own panel: what the operator typed reaches the program with the button
// pressed, survives the redisplays of the cycle, and the program empties fields and
// disables buttons through the status it hands over.
TEST(ServiceStatusTest, PanelHandsTheOperatorsRequestsToTheProgram) {
  StopSignal::reset();
  OperatorPanel panel;
  // The last member marks a tick box. Such a field has no length, is pressed by its label, and
  // reports "0" or "1" as its value.
  panel.fields = {{"TO", "Send To Driver No:", 5, false},
                  {"MSG", "Send Message:", 500, false},
                  {"QUIET", "Don't display Receive String", 0, true}};
  panel.actions = {{"SENDMSG", "Send the Message to this Driver"}, {"CONNECT", "Connect"}};
  ui::ScriptedEventSource script;
  std::atomic<StatusWindow*> window{nullptr};
  // Gives the script's steps the window as the program would use it, waiting first until the
  // pointer has been stored.
  auto program = [&]() -> StatusWindow& {
    while (!window.load()) std::this_thread::yield();
    return *window.load();
  };
  // Kept outside the steps because two of them change it in turn, and declared before the window
  // so that it outlives the thread that runs them.
  ServiceStatus handedOver = sample();
  // The sample passed to update names no panel values, and a field that is not named must keep
  // what the operator typed.
  script.type("TO", "12")
      .type("MSG", "Call the office")
      .check([&](ui::Window&) { program().update(sample()); })  // a cycle's redisplay
      .waitPosted(10s)
      .check([](ui::Window& w) {
        EXPECT_EQ(w["TO"].value, "12") << "typing survives the cycle's redisplay";
        EXPECT_EQ(w["MSG"].value, "Call the office");
      })
      .press("Send the Message to this Driver")
      .press("Don't display Receive String")
      .press("Clear")
      .check([&](ui::Window&) {
        // The three presses wait in a queue in the order they were made. Each carries the field
        // values as they were at its own press, so QUIET is "0" with the first command and "1"
        // with the second.
        auto commands = program().takeCommands();
        // The size is asserted before the indexing below. A failed ASSERT leaves this step alone,
        // and the script goes on with the next one.
        ASSERT_EQ(commands.size(), 3u);
        EXPECT_EQ(commands[0].action, "SENDMSG");
        EXPECT_EQ(commands[0].values.at("TO"), "12");
        EXPECT_EQ(commands[0].values.at("MSG"), "Call the office");
        EXPECT_EQ(commands[0].values.at("QUIET"), "0");
        EXPECT_EQ(commands[1].action, "QUIET") << "an option takes effect when ticked";
        EXPECT_EQ(commands[1].values.at("QUIET"), "1");
        EXPECT_EQ(commands[2].action, "CLEAR");
        EXPECT_TRUE(program().takeCommands().empty()) << "each request is handed over once";
        // An empty text is a value like any other and clears the field, whereas leaving the field
        // out of the map would keep it.
        handedOver.panelValues = {{"TO", ""}, {"MSG", ""}};
        // The button is named by its action here but looked up by its label "Connect" in the check
        // that follows. A button missing from this list stays enabled.
        handedOver.disabledButtons = {"CONNECT"};
        program().update(handedOver);
      })
      .waitPosted(10s)
      .check([](ui::Window& w) {
        EXPECT_EQ(w["TO"].value, "");
        EXPECT_EQ(w["MSG"].value, "");
        EXPECT_TRUE(w["Connect"].disabled);
        EXPECT_FALSE(w["Send the Message to this Driver"].disabled);
      })
      .type("TO", "7")
      .check([&](ui::Window&) {
        // With no values named, TO has to keep the "7". A window that still held the earlier empty
        // value would wipe it at this redisplay.
        handedOver.panelValues.clear();
        program().update(handedOver);
      })
      .waitPosted(10s)
      .check([](ui::Window& w) { EXPECT_EQ(w["TO"].value, "7") << "values are handed over once only"; })
      .press("Hide this window");
  {
    StatusWindow w(sample(), &script, panel);
    window = &w;
    ASSERT_TRUE(closesWithin(w, 30s));
  }
  EXPECT_TRUE(script.finished());
  EXPECT_TRUE(script.problems().empty()) << script.problems().front();
}

// The operator's requests wake the wait between cycles: they are done at once, and the
// next cycle still comes at its time.
TEST(ServiceStatusTest, NudgeRunsTheWorkBetweenCyclesWithoutAnEarlyCycle) {
  StopSignal::reset();
  ServiceTimer timer;
  // The minute between cycles is longer than the 30 seconds allowed below, so a second cycle
  // cannot come from the timer and would have to be the nudge's doing.
  timer.setIntervalMs(60'000);
  std::atomic<int> between{0};
  int cycles = 0;
  timer.setBetweenCycles([&] {
    if (++between == 2) StopSignal::request();
  });
  std::thread nudger([&] {
    // Each nudge waits until the one before has been answered. Two sent close together could wake
    // the wait just once, and the count would then never reach 2, which is what ends the run.
    for (int i = 0; i < 2; ++i) {
      while (between.load() != i) std::this_thread::yield();
      StopSignal::nudge();
    }
  });
  const auto start = std::chrono::steady_clock::now();
  timer.run([&](CycleSteps&) { ++cycles; });
  // Joined before the final reset, so no nudge can arrive after the shared state has been cleared
  // for the next test.
  nudger.join();
  EXPECT_EQ(between.load(), 2);
  EXPECT_EQ(cycles, 1) << "a nudge is not a cycle";
  EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
  StopSignal::reset();
}

// The seconds between cycles typed on the window reach the program as a request; the
// service buttons install and remove the program's unit.
TEST(ServiceStatusTest, SecondsAndServiceButtons) {
  StopSignal::reset();
  // The process id in the name keeps two runs of this program at the same time out of each other's
  // folder.
  const auto units =
      std::filesystem::temp_directory_path() / ("vok_status_units_" + std::to_string(::getpid()));
  std::filesystem::create_directories(units);
  EnvValue unitDir("VOK_SYSTEMD_UNIT_DIR", units.string());
  // Without this the service buttons would reach for the machine's own systemctl. Both values are
  // undone when the test ends.
  EnvValue systemctl("VOK_SYSTEMCTL", std::string("none"));
  OperatorPanel panel;
  panel.unit = ServiceIdentity{"VarnoMessageExchange", "VarnoMessageExchange", "VarnoMessageExchange"};
  const auto unit = units / "VarnoMessageExchange.service";
  ui::ScriptedEventSource script;
  std::atomic<StatusWindow*> window{nullptr};
  script.answerAlways(sample().caption, 1)
      .type("TIMER_SECONDS", "12")
      .check([&](ui::Window&) {
        while (!window.load()) std::this_thread::yield();
        // No button was pressed: typing a new number in the field is enough to make the request.
        const auto commands = window.load()->takeCommands();
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0].action, "TIMER_SECONDS");
        EXPECT_EQ(commands[0].values.at("TIMER_SECONDS"), "12");
      })
      .press("Install && &Start As Service")
      .check([&](ui::Window&) { EXPECT_TRUE(std::filesystem::exists(unit)); })
      .press("&Remove Service")
      .check([&](ui::Window&) { EXPECT_FALSE(std::filesystem::exists(unit)); })
      .press("Hide this window");
  {
    StatusWindow w(sample(), &script, panel);
    window = &w;
    ASSERT_TRUE(closesWithin(w, 30s));
  }
  EXPECT_TRUE(script.finished());
  EXPECT_TRUE(script.problems().empty()) << script.problems().front();
  std::filesystem::remove_all(units);
}

}  // namespace

namespace {

// A program that counts its cycle in minutes shows "Cycle every NN minutes"; a new
// number typed there reaches the program, and once taken stays shown.
TEST(ServiceStatusTest, MinutesFieldShowsAndChangesTheCycle) {
  StopSignal::reset();
  OperatorPanel panel;
  // The choice replaces the seconds field and does not add to it, so looking up TIMER_SECONDS must
  // find nothing.
  panel.cycle = CycleField::Minutes;
  ServiceStatus status = sample();
  // The status always counts in seconds. The window divides for display, so 600 has to show as 10.
  status.timerSeconds = 600;
  ui::ScriptedEventSource script;
  std::atomic<StatusWindow*> window{nullptr};
  auto program = [&]() -> StatusWindow& {
    while (!window.load()) std::this_thread::yield();
    return *window.load();
  };
  script
      .check([](ui::Window& w) {
        EXPECT_EQ(w["TimerPrompt"].text, "Cycle every");
        EXPECT_EQ(w["TIMER_MINUTES"].value, "10");
        EXPECT_EQ(w["TimerUnit"].text, "minutes");
        EXPECT_EQ(w.find("TIMER_SECONDS"), nullptr);
      })
      .type("TIMER_MINUTES", "2")
      .check([&](ui::Window&) {
        const auto commands = program().takeCommands();
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0].action, "TIMER_MINUTES");
        // The typed 2 minutes come back as 2 * 60 = 120 seconds, the unit the status uses, so the
        // program can store the result directly. Shown again it is right-aligned in two places, "
        // 2".
        EXPECT_EQ(cycleSecondsOf(commands[0]), 120);
        status.timerSeconds = 120;  // the program took it
        program().update(status);
      })
      .waitPosted(10s)
      .check([](ui::Window& w) { EXPECT_EQ(w["TIMER_MINUTES"].value, " 2"); })
      .press("Hide this window");
  {
    StatusWindow w(status, &script, panel);
    window = &w;
    ASSERT_TRUE(closesWithin(w, 30s));
  }
  EXPECT_TRUE(script.finished());
  EXPECT_TRUE(script.problems().empty()) << script.problems().front();
}

TEST(ServiceStatusTest, CycleSecondsOfTheOperatorsCommands) {
  // Zero and no value are different answers. "0" minutes gives 0, a timer switched off, while a
  // negative number or a command that is not about the cycle gives nullopt, so the interval is
  // left alone. "10" minutes gives 600 and "45" seconds stays 45.
  struct Case {
    OperatorCommand command;
    std::optional<int> seconds;
  } cases[] = {
      {{"TIMER_MINUTES", {{"TIMER_MINUTES", "10"}}}, 600},
      {{"TIMER_MINUTES", {{"TIMER_MINUTES", "0"}}}, 0},
      {{"TIMER_SECONDS", {{"TIMER_SECONDS", "45"}}}, 45},
      {{"TIMER_MINUTES", {{"TIMER_MINUTES", "-1"}}}, std::nullopt},
      {{"CLEAR", {}}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(cycleSecondsOf(c.command), c.seconds) << c.command.action;
}

// An interval changed between two cycles counts from the change: the next cycle comes
// one new interval later, not at the old due time.
TEST(ServiceStatusTest, ANewIntervalCountsFromWhenItWasSet) {
  StopSignal::reset();
  ServiceTimer timer;
  timer.setIntervalMs(600'000);
  int cycles = 0;
  timer.setBetweenCycles([&] { timer.setIntervalMs(20); });
  // The nudge may arrive before the run has reached its wait and must still wake it. If it were
  // lost, the old ten minutes would pass before the second cycle and the time check below would
  // fail.
  std::thread nudger([] { StopSignal::nudge(); });
  const auto start = std::chrono::steady_clock::now();
  timer.run([&](CycleSteps&) {
    // The first cycle is followed by the nudged callback, which sets 20 ms. The second cycle, one
    // such interval later, ends the run.
    if (++cycles == 2) StopSignal::request();
  });
  nudger.join();
  EXPECT_EQ(cycles, 2);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 60s) << "the old ten minutes were waited out";
  StopSignal::reset();
}

}  // namespace
