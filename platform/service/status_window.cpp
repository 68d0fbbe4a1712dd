/*
 * Shows a running program's status in a window on a thread of its own and carries the operator's
 * requests back. update() stores the new status under a mutex and posts a refresh; the window's
 * thread fetches it with take() and redisplays. The other way, accepted controls become commands
 * in the same shared state, and the program collects them with takeCommands(). The unit buttons
 * and the stop request act directly, without that queue.
 */
#include "platform/service/status_window.h"

#include <cstdlib>
#include <utility>

#include "platform/base/error_messages.h"
#include "platform/service/service_program.h"
#include "platform/service/stop_signal.h"
#include "platform/service/window_thread.h"
#include "platform/ui/event.h"
#include "platform/ui/message_window.h"
#include "platform/ui/thread_context.h"
#include "platform/ui/window_manager.h"

namespace vok::service {

namespace {

// A variable that is set but empty counts as not set.
bool set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

}  // namespace

// What the program's thread and the window's thread both reach. The status and the commands are
// touched under the mutex; the panel is filled before the window's thread starts and only read
// afterwards, so it needs no lock.
struct StatusWindow::Shared {
  std::mutex mutex;
  ServiceStatus status;
  OperatorPanel panel;
  std::vector<OperatorCommand> commands;

  // The status to show; panel values are handed over once, so that what the operator
  // types afterwards is not overwritten by the next refresh.
  ServiceStatus take() {
    std::lock_guard lock(mutex);
    ServiceStatus s = status;
    status.panelValues.clear();
    return s;
  }
  void queue(OperatorCommand c) {
    {
      // The lock ends with this block, before the nudge, so the woken program does not run
      // straight into a mutex still held here.
      std::lock_guard lock(mutex);
      commands.push_back(std::move(c));
    }
    StopSignal::nudge();  // the program takes it now, not at its next cycle
  }
};

namespace {

class StatusManager : public ui::WindowManager {
 public:
  // Builds the controls the panel asks for and keeps pointers to them, which takeAccepted()
  // compares with the accepted control. Pointers to parts the panel leaves out stay null.
  StatusManager(StatusWindow::Shared& shared, const WindowThread::State& thread)
      : WindowManager("ServiceStatus", window_), shared_(shared), thread_(thread) {
    setRememberPosition(false);
    const OperatorPanel& look = shared_.panel;
    if (look.progressLine)
      window_.displayString("PROGRESS", ui::Binding::local(progress_),
                            "@s" + std::to_string(look.progressLine));
    if (look.cycle == CycleField::Minutes) {
      window_.prompt("TimerPrompt", look.cyclePrompt.empty() ? "Cycle every" : look.cyclePrompt);
      timer_ = &window_.entry("TIMER_MINUTES", ui::Binding::local(shown_), "@n2");
      window_.string("TimerUnit", "minutes");
    } else if (look.cycle == CycleField::Seconds) {
      window_.prompt("TimerPrompt",
                     look.cyclePrompt.empty() ? "Seconds between each loop" : look.cyclePrompt);
      timer_ = &window_.entry("TIMER_SECONDS", ui::Binding::local(shown_), "@n3b");
    }
    window_.prompt("DisplayPrompt", "Messages Display:");
    window_.text("DISPLAYSTR", ui::Binding::local(traffic_)).readOnly = true;
    window_.prompt("LogPrompt", look.logPrompt);
    window_.entry("EXPORT_FILE_NAME", ui::Binding::local(logFile_)).readOnly = true;
    clear_ = &window_.button("CLEAR", "Clear");
    const OperatorPanel& panel = shared_.panel;
    // Sized once before the loop: each field is bound to its own element, and growing the vector
    // later would move the strings.
    values_.resize(panel.fields.size());
    for (std::size_t i = 0; i < panel.fields.size(); ++i) {
      const auto& f = panel.fields[i];
      if (f.check) {
        window_.check(f.name, f.prompt, ui::Binding::local(values_[i]), "1", "0");
        // The box is bound to "1" and "0", so it starts as a valid "0" instead of an empty string.
        values_[i] = "0";
      } else {
        window_.prompt(f.name + "_PROMPT", f.prompt);
        ui::Control& entry = window_.entry(
            f.name, f.maxChars ? ui::Binding::local(values_[i], f.maxChars) : ui::Binding::local(values_[i]));
        entry.password = f.secret;
        entry.readOnly = f.readOnly;
      }
    }
    for (const auto& a : panel.actions) actions_.push_back(&window_.button(a.name, a.caption));
    // Runs after the fields are made, since it looks their controls up by name.
    for (const auto& f : panel.fields)
      if (f.check || f.takesEffect) checks_.push_back(&window_[f.name]);
    if (panel.unit) {
      installStart_ = &window_.button("InstallStart", "Install && &Start As Service");
      install_ = &window_.button("Install", "&Install As Service");
      remove_ = &window_.button("Remove", "&Remove Service");
      if (panel.switchPrompts) {
        window_.prompt("IssPrompt", "/iss = Install and Start Service");
        window_.prompt("IsPrompt", "/is = Install as a Service");
        window_.prompt("RsPrompt", "/rs = Remove as as Service");
      }
    }
    hide_ = &window_.button("HideWindow", "Hide this window");
    close_ = &window_.button("CloseServer", panel.closeCaption);
  }

 protected:
  int init() override {
    // The program may have closed the window before its thread came this far.
    if (thread_.closing.load()) return Level::Notify;
    // Loads the first status into the bound members before the base class starts the window.
    refresh();
    return WindowManager::init();
  }

  int takeEvent(const ui::Event& e) override {
    if (WindowThread::isClose(e)) closeWindow();
    // The order matters: typed text goes into the members first, refresh() then replaces just what
    // the program has changed, and display() shows the outcome.
    if (WindowThread::isRefresh(e)) {
      panelValues();  // what the operator is typing survives the redisplay
      if (timer_) window_.update(*timer_);
      refresh();
      window_.display();
    }
    return WindowManager::takeEvent(e);
  }

  // Runs on the window's thread, so work meant for the program is queued with a copy of the
  // panel's values rather than done here.
  int takeAccepted(ui::Control& c) override {
    if (&c == clear_) shared_.queue({"CLEAR", {}});
    if (timer_ && &c == timer_) {
      window_.update(c);
      // The program answers with the time it takes (raised to its least): show that.
      shownSeconds_ = -1;
      // The control's name serves as both action and key: 5 typed into TIMER_MINUTES queues that
      // name with "5", which cycleSecondsOf() reads as 300 seconds. A negative number is not sent.
      if (shown_ >= 0) shared_.queue({timer_->name, {{timer_->name, std::to_string(shown_)}}});
    }
    // The three unit buttons are made together, so one pointer tells whether they exist and
    // whether the panel has a unit to pass on.
    if (installStart_ && (&c == installStart_ || &c == install_ || &c == remove_)) {
      const auto action = &c == remove_    ? ServiceAction::Remove
                          : &c == install_ ? ServiceAction::Install
                                           : ServiceAction::InstallAndStart;
      const UnitResult r = changeUnit(*shared_.panel.unit, action);
      ui::message(r.message, window_.title, r.ok ? Icon::Information : Icon::Exclamation);
    }
    // actions_ was filled in the panel's order, so one index finds both the button and its name.
    for (std::size_t i = 0; i < actions_.size(); ++i)
      if (&c == actions_[i]) shared_.queue({shared_.panel.actions[i].name, panelValues()});
    // A ticked or cleared option, or an accepted setting, takes effect at once, not at
    // the next button.
    for (ui::Control* check : checks_)
      if (&c == check) shared_.queue({check->name, panelValues()});
    // Closing the server asks the whole program to stop; hiding ends just the window, and the
    // program works on.
    if (&c == close_) StopSignal::request();
    if (&c == close_ || &c == hide_) closeWindow();
    return Level::Benign;
  }

 private:
  void refresh() {
    const ServiceStatus s = shared_.take();
    window_.title = s.caption;
    // The time shown changes only when the program's changes: what the operator is
    // typing there is not overwritten by every cycle's redisplay.
    if (s.timerSeconds != shownSeconds_) {
      shownSeconds_ = s.timerSeconds;
      // Rounded up to whole minutes: 90 seconds give (90 + 59) / 60 = 2 and 30 seconds give 1, so
      // a short interval is not shown as 0.
      shown_ = inMinutes() ? (s.timerSeconds + 59) / 60 : s.timerSeconds;
    }
    traffic_ = s.traffic;
    progress_ = s.progress;
    logFile_ = s.logFileName;
    const OperatorPanel& panel = shared_.panel;
    // A field the program sent no value for keeps what it holds, including text the operator has
    // typed.
    for (std::size_t i = 0; i < panel.fields.size(); ++i)
      if (auto v = s.panelValues.find(panel.fields[i].name); v != s.panelValues.end()) values_[i] = v->second;
    // Set for each button on every refresh, so one that is no longer in the set becomes available
    // again.
    for (std::size_t i = 0; i < actions_.size(); ++i)
      window_.disable(*actions_[i], s.disabledButtons.count(panel.actions[i].name) > 0,
                      "Not available while the server is in its present state.");
  }

  // The panel as the operator left it (typed text taken into the fields first).
  std::map<std::string, std::string> panelValues() {
    std::map<std::string, std::string> out;
    const OperatorPanel& panel = shared_.panel;
    for (std::size_t i = 0; i < panel.fields.size(); ++i) {
      // Brings the typed text into values_[i], which is read on the next line.
      window_.update(window_[panel.fields[i].name]);
      out[panel.fields[i].name] = values_[i];
    }
    return out;
  }

  ui::Window window_;
  // A reference is enough: the thread's function holds a shared pointer to this state for as long
  // as the manager runs.
  StatusWindow::Shared& shared_;
  const WindowThread::State& thread_;
  bool inMinutes() const { return shared_.panel.cycle == CycleField::Minutes; }

  int shown_ = 0;  // seconds or minutes, as the field shows them
  // -1 stands for no time shown yet, so the next refresh copies the program's time into the field
  // even if it is the same as before.
  int shownSeconds_ = -1;
  ui::Control* timer_ = nullptr;
  ui::Control* installStart_ = nullptr;
  ui::Control* install_ = nullptr;
  ui::Control* remove_ = nullptr;
  std::string traffic_;
  std::string progress_;
  std::string logFile_;
  std::vector<std::string> values_;  // the panel's fields, in the panel's order
  std::vector<ui::Control*> actions_;
  std::vector<ui::Control*> checks_;  // check boxes and settings: a command when accepted
  ui::Control* clear_ = nullptr;
  ui::Control* hide_ = nullptr;
  ui::Control* close_ = nullptr;
};

}  // namespace

// Gives the interval in seconds when the command comes from one of the timer fields, and nothing
// for other commands or for text that is not a plain number. Empty text reads as 0.
std::optional<int> cycleSecondsOf(const OperatorCommand& c) {
  const bool minutes = c.action == "TIMER_MINUTES";
  if (!minutes && c.action != "TIMER_SECONDS") return std::nullopt;
  const auto v = c.values.find(c.action);
  if (v == c.values.end()) return std::nullopt;
  int n = 0;
  for (char ch : v->second) {
    // Checked before each digit is added, so n ends at 1000009 at most, and 60 times that still
    // fits an int of 32 bits. A sign or a blank is refused as well.
    if (ch < '0' || ch > '9' || n > 100000) return std::nullopt;
    n = n * 10 + (ch - '0');
  }
  return minutes ? n * 60 : n;
}

std::string statusLine(const ServiceStatus& status) {
  return status.caption + "; seconds between each loop: " + std::to_string(status.timerSeconds) +
         "; log file: " + status.logFileName;
}

bool statusWindowWanted(const ServiceSwitches& switches) {
  // A window needs both an explicit "/exe" and a display; VOK_HEADLESS with any text in it keeps
  // the window away.
  return switches.exe && set("DISPLAY") && !set("VOK_HEADLESS");
}

StatusWindow::StatusWindow(ServiceStatus status, ui::EventSource* source, OperatorPanel panel)
    : shared_(std::make_shared<Shared>()) {
  shared_->status = std::move(status);
  shared_->panel = std::move(panel);
  // Started last, once the status and the panel are in place, because the new thread reads both at
  // once. The function copies the shared pointer, so the state lives on while the window uses it.
  thread_ = std::make_unique<WindowThread>(
      [shared = shared_](const WindowThread::State& thread) {
        StatusManager manager(*shared, thread);
        manager.run();
      },
      source);
}

StatusWindow::~StatusWindow() { thread_.reset(); }

void StatusWindow::update(ServiceStatus status) {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->status = std::move(status);
  }
  // Posted after the mutex is free. The event carries no status: the window fetches the newest
  // one, so of several quick updates it may show just the last.
  thread_->post(WindowThread::kRefresh);
}

bool StatusWindow::closed() const { return thread_->closed(); }

std::vector<OperatorCommand> StatusWindow::takeCommands() {
  std::lock_guard lock(shared_->mutex);
  // Leaves an empty list behind, so each command is handed out once.
  return std::exchange(shared_->commands, {});
}

}  // namespace vok::service
