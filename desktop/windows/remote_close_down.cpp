/*
 * Turns requests that arrive at the close-down server into windows on threads of their own. A
 * warning only shows its text; a close-down shows its text and, when that window ends, calls the
 * callback given to start(). The threads are collected in windows_ under a mutex, and stop() joins
 * them. closeFrameOnThread() builds a callback that posts a close event to the frame's thread.
 */
#include "desktop/windows/remote_close_down.h"

#include "platform/ui/request.h"
#include "platform/ui/thread_context.h"
#include "platform/ui/unsaved_windows.h"
#include "platform/ui/window_manager.h"

namespace vok::desktop {

using namespace vok::ui;

namespace {

// A notice that closes itself at its first timer tick.
class TimedNotice : public WindowManager {
 public:
  TimedNotice(std::string procedure, Window& w) : WindowManager(std::move(procedure), w) {}

 protected:
  // The tick ends the window with the same response whatever the text, so an unattended notice
  // cannot hold up what follows it.
  int takeTimer() override {
    closeWindow(ui::response::Completed);
    return Level::Benign;
  }
};

void notice(const char* procedure, const char* title, const std::string& text, int timer) {
  Window w(title, {0, 0, 240, 80});
  w.string("Message", text);
  Control& ok = w.button("OK", "&OK");
  ok.isDefault = true;
  // A negative time is raised to 0; for example, -5 becomes 0 and 500 stays 500, which is five
  // seconds.
  w.timer = timer > 0 ? timer : 0;
  TimedNotice manager(procedure, w);
  manager.setOkControl(&ok);
  manager.setRememberPosition(false);
  manager.run();
}

}  // namespace

void closeDownWarningWindow(const std::string& text, int timer) {
  notice("NetCloseDownWarning", "Warning", text, timer);
}

void closeDownNoticeWindow(const std::string& text, int timer) {
  notice("NetCloseDownNotice", "Close Down", text, timer);
}

std::function<void()> closeFrameOnThread(int threadNo) {
  return [threadNo] {
    setClosingOverChanges(true);  // shut down: the windows close without asking
    Event e;
    e.kind = EventKind::CloseWindow;
    postEvent(threadNo, e);
  };
}

RemoteCloseDown::~RemoteCloseDown() { stop(); }

bool RemoteCloseDown::start(std::string_view program, std::string_view description,
                            std::function<void()> closeFrame, const net::ListenOptions& options,
                            EventSource* source) {
  // A running server is stopped first, so the callback and event source below are not replaced
  // while its windows still use the old ones.
  stop();
  closeFrame_ = std::move(closeFrame);
  source_ = source;
  return server_.start(program, description,
                       {.warning = [this](const std::string& text) { warn(text); },
                        .closeDown = [this](const std::string& text) { closeDown(text); }},
                       options);
}

void RemoteCloseDown::stop() {
  // The server is stopped before the list is emptied, so that its callbacks do not add windows
  // behind the swap.
  server_.stop();
  std::vector<ProcedureThread> windows;
  {
    std::lock_guard lock(mutex_);
    // The threads are moved out under the lock and joined after it is released. Joining while
    // holding it would block a warn() or closeDown() that is waiting for the mutex. An open window
    // delays the return until it closes.
    windows.swap(windows_);
  }
  windows.clear();  // joins
}

void RemoteCloseDown::warn(const std::string& text) {
  int timer = server_.warningTimer;
  std::lock_guard lock(mutex_);
  windows_.push_back(ui::start([text, timer] { closeDownWarningWindow(text, timer); }, source_));
}

void RemoteCloseDown::closeDown(const std::string& text) {
  int timer = server_.closeDownTimer;
  // The new thread gets its own copy of the callback and does not read the member. An empty
  // callback is allowed: the notice is then shown and nothing is closed.
  std::function<void()> closeFrame = closeFrame_;
  std::lock_guard lock(mutex_);
  windows_.push_back(ui::start(
      [text, timer, closeFrame] {
        closeDownNoticeWindow(text, timer);
        if (closeFrame) closeFrame();
      },
      source_));
}

}  // namespace vok::desktop
