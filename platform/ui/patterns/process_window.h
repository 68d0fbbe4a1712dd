#pragma once
// A process with its progress window ("Progress..."): a thermometer, a user text line,
// a percentage text and Cancel. The first step runs as soon as the window is open (or
// "Go" is pressed), then the window ticks every tenth of a second; each tick runs the
// process's step until the step says it is done, then the window closes as completed.
// Cancel (also Esc) ends it as cancelled.
//
// The paused variant opens paused with a "Go" button: while paused, ticks are ignored
// (the timer is stopped) and the operator can fill the criteria on the same window;
// "Go" restores the timer and becomes "Pause"; "Pause" stops it and becomes "Restart".
// Every press runs the preparations (prepare()).
#include <functional>
#include <string>

#include "platform/ui/window_manager.h"

namespace vok::ui {

class ProcessWindow : public WindowManager {
 public:
  // `step` runs once per tick; it returns false when the process is finished.
  ProcessWindow(std::string procedure, Window& window, std::function<bool(ProcessWindow&)> step,
                bool paused = false);

  // Declares the usual controls on an empty window ("Progress...").
  static void declare(Window& window, bool paused);

  // Shows progress without a total: the thermometer cycles 0..99 with the count.
  void showCount(long count, std::string text = {});
  bool paused() const { return paused_; }
  std::function<void(ProcessWindow&)> prepare;

 protected:
  int init() override;
  int takeAccepted(Control& c) override;
  int takeAlertKey(Key key, Control* focus) override;
  int takeTimer() override;

 private:
  std::function<bool(ProcessWindow&)> step_;
  bool pausedVariant_;
  bool paused_ = false;
  int savedTimer_ = 10;
};

}  // namespace vok::ui
