#include "platform/service/status_window.h"

#include <cstdlib>
#include <utility>

#include "platform/base/error_messages.h"
#include "platform/service/stop_signal.h"
#include "platform/ui/event.h"
#include "platform/ui/thread_context.h"
#include "platform/ui/window_manager.h"

namespace vok::service {

namespace {

constexpr int kRefreshCode = 1;  // posted: new values to show
constexpr int kCloseCode = 2;    // posted: the program closes the window

bool set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

}  // namespace

struct StatusWindow::Shared {
  std::mutex mutex;
  ServiceStatus status;
  std::atomic<int> threadNo{0};
  std::atomic<bool> closing{false};
  std::atomic<bool> closed{false};

  ServiceStatus copy() {
    std::lock_guard lock(mutex);
    return status;
  }
  void post(int code) {
    if (const int no = threadNo.load(); no > 0) {
      ui::Event e;
      e.kind = ui::EventKind::Posted;
      e.code = code;
      ui::postEvent(no, std::move(e));
    }
  }
};

namespace {

class StatusManager : public ui::WindowManager {
 public:
  explicit StatusManager(StatusWindow::Shared& shared)
      : WindowManager("ServiceStatus", window_), shared_(shared) {
    setRememberPosition(false);
    window_.prompt("TimerPrompt", "Seconds between each loop");
    window_.displayString("TIMER_SECONDS", ui::Binding::local(seconds_), "@n3b");
    window_.prompt("DisplayPrompt", "Messages Display:");
    window_.text("DISPLAYSTR", ui::Binding::local(traffic_)).readOnly = true;
    window_.prompt("LogPrompt", "Log File Name:");
    window_.text("EXPORT_FILE_NAME", ui::Binding::local(logFile_)).readOnly = true;
    hide_ = &window_.button("HideWindow", "Hide this window");
    close_ = &window_.button("CloseServer", "Close Server");
  }

 protected:
  int init() override {
    // The program may have closed the window before its thread came this far.
    if (shared_.closing.load()) return Level::Notify;
    refresh();
    return WindowManager::init();
  }

  int takeEvent(const ui::Event& e) override {
    if (e.kind == ui::EventKind::Posted && e.code == kCloseCode) closeWindow();
    if (e.kind == ui::EventKind::Posted && e.code == kRefreshCode) {
      refresh();
      window_.display();
    }
    return WindowManager::takeEvent(e);
  }

  int takeAccepted(ui::Control& c) override {
    if (&c == close_) StopSignal::request();
    if (&c == close_ || &c == hide_) closeWindow();
    return Level::Benign;
  }

 private:
  void refresh() {
    const ServiceStatus s = shared_.copy();
    window_.title = s.caption;
    seconds_ = s.timerSeconds;
    traffic_ = s.traffic;
    logFile_ = s.logFileName;
  }

  ui::Window window_;
  StatusWindow::Shared& shared_;
  int seconds_ = 0;
  std::string traffic_;
  std::string logFile_;
  ui::Control* hide_ = nullptr;
  ui::Control* close_ = nullptr;
};

}  // namespace

std::string statusLine(const ServiceStatus& status) {
  return status.caption + "; seconds between each loop: " + std::to_string(status.timerSeconds) +
         "; log file: " + status.logFileName;
}

bool statusWindowWanted(const ServiceSwitches& switches) {
  return switches.exe && set("DISPLAY") && !set("VOK_HEADLESS");
}

StatusWindow::StatusWindow(ServiceStatus status, ui::EventSource* source)
    : shared_(std::make_shared<Shared>()) {
  shared_->status = std::move(status);
  thread_ = std::thread([shared = shared_, source] {
    auto& context = ui::ThreadContext::current();
    if (source) context.setSource(source);
    shared->threadNo.store(context.threadNo());
    {
      StatusManager manager(*shared);
      manager.run();
    }
    shared->threadNo.store(0);
    shared->closed.store(true);
  });
}

StatusWindow::~StatusWindow() {
  shared_->closing.store(true);
  shared_->post(kCloseCode);
  if (thread_.joinable()) thread_.join();
}

void StatusWindow::update(ServiceStatus status) {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->status = std::move(status);
  }
  shared_->post(kRefreshCode);
}

bool StatusWindow::closed() const { return shared_->closed.load(); }

}  // namespace vok::service
