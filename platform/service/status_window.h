#pragma once
// A background program's status: what its log gets at start (the caption, the seconds
// between cycles, the log file's name) and, when it runs by hand ("/exe") on a display,
// a small window showing the same with the running traffic text. The window lives on
// its own thread, so the program's cycle never waits for it: the cycle only hands over
// new values. Services (no "/exe"), headless runs ($VOK_HEADLESS) and machines without
// a display ($DISPLAY unset) never open it. "Close Server" (the imports' "Close this
// program") asks the program to stop; "Hide this window" closes the window and the
// program runs on.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/service/service_identity.h"
#include "platform/service/service_switches.h"

namespace vok::ui {
class EventSource;
}

namespace vok::service {

class WindowThread;

struct ServiceStatus {
  std::string caption;      // "MDT Server Interface started at 06:10:00"
  std::string traffic;      // the display text, newest entry first
  int timerSeconds = 0;     // seconds between two cycles (0: the timer is off)
  std::string logFileName;  // today's log file
  // What the program does now ("Processing account C1"), on a line of its own where
  // the panel has one (OperatorPanel::progressLine).
  std::string progress;
  // The operator panel's state as the program sees it: buttons it does not take now,
  // and values it puts into panel fields (a sent message's fields emptied, an address
  // learnt). Fields not named keep what the operator typed.
  std::set<std::string> disabledButtons;
  std::map<std::string, std::string> panelValues;
};

// How the window shows the time between cycles: in seconds ("Seconds between each loop",
// TIMER_SECONDS) or in whole minutes ("Cycle every" TIMER_MINUTES "minutes", two
// digits); a program with a fixed cycle shows no field.
enum class CycleField { Seconds, Minutes, Fixed };

// A program's own controls on its status window (a message to one driver, the fleet
// link's Connect and Send). The window only collects what the operator asks for; the
// program carries it out on its own thread between two cycles, where its database
// connection and links live.
struct OperatorPanel {
  struct Field {
    std::string name;    // "SEND_TO_DRIVER"
    std::string prompt;  // "Send To Driver No:"
    std::size_t maxChars = 0;
    bool check = false;     // a check box ("1"/"0") instead of an entry
    bool secret = false;    // a password entry: nothing of it is echoed or shown
    bool readOnly = false;  // shows what the program hands over (an address it learnt)
    // A setting: the program takes the panel's values as soon as it is accepted, as a
    // command named after the field, not only with the next button.
    bool takesEffect = false;
  };
  struct Action {
    std::string name;     // "SENDMSG"
    std::string caption;  // "Send the Message to this Driver"
  };
  std::vector<Field> fields;
  std::vector<Action> actions;
  // The service buttons ("Install && Start", "Install", "Remove") for this unit; none
  // when empty.
  std::optional<ServiceIdentity> unit;
  CycleField cycle = CycleField::Seconds;
  // The window's own texts where a program's differ from the device servers'.
  std::string cyclePrompt;  // blank: "Seconds between each loop" or "Cycle every"
  std::string logPrompt = "Log File Name:";
  std::string closeCaption = "Close Server";
  // A line of its own for ServiceStatus::progress, and how many characters it shows.
  std::size_t progressLine = 0;
  // Beside the service buttons, what each switch does ("/iss = Install and Start
  // Service"), for an operator who would rather type them.
  bool switchPrompts = false;
};

// One press of a panel button (or "Clear"), with the panel's values at that moment.
struct OperatorCommand {
  // An Action's name, "CLEAR" for the display's clear button, a check box's name when
  // it is ticked or cleared, a setting's name when it was accepted, or "TIMER_SECONDS" / "TIMER_MINUTES" when
  // the time between cycles was changed (the new number in `values`).
  std::string action;
  std::map<std::string, std::string> values;
};

// The seconds between cycles an operator's command asks for; none when it is no change
// of the time between cycles.
std::optional<int> cycleSecondsOf(const OperatorCommand& command);

// The status as one log line: caption, seconds and log file.
std::string statusLine(const ServiceStatus& status);

// True when the run may show the status window: "/exe", a display, not headless.
bool statusWindowWanted(const ServiceSwitches& switches);

class StatusWindow {
 public:
  // Opens the window on a thread of its own. `source` is that thread's event source
  // (tests script it); null takes the installed renderer's, else the process default.
  explicit StatusWindow(ServiceStatus status, ui::EventSource* source = nullptr, OperatorPanel panel = {});
  // Closes the window if it is still open and waits for its thread.
  ~StatusWindow();
  StatusWindow(const StatusWindow&) = delete;
  StatusWindow& operator=(const StatusWindow&) = delete;

  // New values for the window; it shows them at once. Never waits for the window.
  void update(ServiceStatus status);
  // True once the window has closed (hidden, closed by the program, or never opened).
  bool closed() const;
  // The operator's requests since the last call, oldest first.
  std::vector<OperatorCommand> takeCommands();

  struct Shared;  // the values and the window thread's number, shared with the thread

 private:
  std::shared_ptr<Shared> shared_;
  std::unique_ptr<WindowThread> thread_;
};

}  // namespace vok::service
