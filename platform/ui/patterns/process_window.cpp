/*
 * Runs a long process in small steps, one per timer event, so that the window can take Cancel or
 * Pause between them. init either starts the ticking or, in the paused variant, holds it back
 * until the button is pressed; takeTimer calls the step and closes the window once it returns
 * false. The paused flag and the saved timer carry the state between presses.
 */
#include "platform/ui/patterns/process_window.h"

#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/request.h"

namespace vok::ui {

ProcessWindow::ProcessWindow(std::string procedure, Window& window, std::function<bool(ProcessWindow&)> step,
                             bool paused)
    : WindowManager(std::move(procedure), window), step_(std::move(step)), pausedVariant_(paused) {}

void ProcessWindow::declare(Window& w, bool paused) {
  if (w.title.empty()) w.title = "Progress...";
  w.progress("Thermometer");
  w.string("UserString", "");
  w.string("PercentText", "");
  if (paused) w.button("Pause", "Go");
  w.button("Cancel", "Cancel");
  w.timer = 10;
}

void ProcessWindow::showCount(long count, std::string text) {
  Window& w = window();
  // With no total known the bar wraps round: a count of 250 shows 50, while PercentText shows the
  // full 250.
  w["Thermometer"].value = std::to_string(count % 100);
  w["UserString"].value = text.empty() ? std::to_string(count) : std::move(text);
  w["PercentText"].value = std::to_string(count);
}

int ProcessWindow::init() {
  int level = WindowManager::init();
  window().alerts.insert(Key::Esc);
  if (pausedVariant_) {
    // A window without a timer gets 10, since restoring 0 on "Go" would leave the process without
    // ticks.
    savedTimer_ = window().timer ? window().timer : 10;
    window().timer = 0;
    window()["Pause"].text = "Go";
    paused_ = true;
  } else {
    tickNow();  // the first step runs at once, not a whole tick after opening
  }
  return level;
}

int ProcessWindow::takeAccepted(Control& c) {
  if (c.name == "Cancel") {
    closeWindow(response::Cancelled);
    return Level::Benign;
  }
  if (pausedVariant_ && c.name == "Pause") {
    // Criteria on the window are taken and checked before the run starts or goes on.
    if (paused_ && (!takeEntries() || refuseReversedDateRange(*this))) return Level::Notify;
    if (paused_) {
      window().timer = savedTimer_;
      tickNow();  // the process goes on at once; later ticks pace it
      c.text = "Pause";
    } else {
      savedTimer_ = window().timer;
      window().timer = 0;
      c.text = "Restart";
    }
    paused_ = !paused_;
    // Called after the flag has turned, so paused() tells the hook the new state: false on "Go" or
    // "Restart", true on "Pause".
    if (prepare) prepare(*this);
    return Level::Benign;
  }
  return WindowManager::takeAccepted(c);
}

int ProcessWindow::takeAlertKey(Key key, Control* focus) {
  if (key == Key::Esc) return takeAccepted(window()["Cancel"]);
  return WindowManager::takeAlertKey(key, focus);
}

int ProcessWindow::takeTimer() {
  // A tick that arrives while paused must not run a step.
  if (paused_) return Level::Benign;
  if (!step_(*this)) closeWindow(response::Completed);
  return Level::Benign;
}

}  // namespace vok::ui
