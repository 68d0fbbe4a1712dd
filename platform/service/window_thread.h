#pragma once
// A background program's window on a thread of its own, so that the program's work
// never waits for it: the program only posts to it ("show the new values", "close").
// Used by the status window and by the portal server's window.
#include <atomic>
#include <functional>
#include <memory>

#include "platform/ui/procedure_thread.h"

namespace vok::ui {
class EventSource;
struct Event;
}  // namespace vok::ui

namespace vok::service {

class WindowThread {
 public:
  static constexpr int kRefresh = 1;  // posted: new values to show
  static constexpr int kClose = 2;    // posted: the program closes the window

  struct State {
    std::atomic<int> threadNo{0};
    std::atomic<bool> closing{false};
    std::atomic<bool> closed{false};
  };

  // Runs `window` on a new thread; it builds its window manager there and runs it. The
  // window gives up at its start when `closing` is already set (the program closed it
  // before its thread came that far).
  // `source` is that thread's event source (tests script it); null takes the
  // installed renderer's, else the process default.
  WindowThread(std::function<void(const State&)> window, ui::EventSource* source);
  // Closes the window if it is still open and waits for its thread.
  ~WindowThread();
  WindowThread(const WindowThread&) = delete;
  WindowThread& operator=(const WindowThread&) = delete;

  void post(int code);
  bool closed() const { return state_->closed.load(); }

  // True for the program's close request among a window's events.
  static bool isClose(const ui::Event& e);
  static bool isRefresh(const ui::Event& e);

 private:
  std::shared_ptr<State> state_;
  ui::ProcedureThread thread_;
};

}  // namespace vok::service
