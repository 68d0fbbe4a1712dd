#pragma once
// The receiving side of the remote close-down, for the frame: the close-down server
// (service "NetCloseAppvok") whose accepted warning shows the warning window, and whose
// accepted close-down shows the close-down notice and then closes the frame. Each
// window runs on a thread of its own, so the frame never waits for it.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/close_down_server.h"
#include "platform/ui/procedure_thread.h"

namespace vok::ui {
class EventSource;
}

namespace vok::desktop {

class RemoteCloseDown {
 public:
  RemoteCloseDown() = default;
  ~RemoteCloseDown();
  RemoteCloseDown(const RemoteCloseDown&) = delete;
  RemoteCloseDown& operator=(const RemoteCloseDown&) = delete;

  // The server's texts and timers (hundredths of a second); set them before start().
  net::CloseDownServer& server() { return server_; }

  // Starts the server. `closeFrame` closes this copy (see closeFrameOnThread). The
  // windows use `source` (not owned) when given, else the runtime's default.
  bool start(std::string_view program, std::string_view description, std::function<void()> closeFrame,
             const net::ListenOptions& options = {}, ui::EventSource* source = nullptr);
  // Stops the server and waits for its windows.
  void stop();

 private:
  void warn(const std::string& text);
  void closeDown(const std::string& text);

  net::CloseDownServer server_;
  std::function<void()> closeFrame_;
  ui::EventSource* source_ = nullptr;
  std::mutex mutex_;
  std::vector<ui::ProcedureThread> windows_;
};

// Shuts down the frame that runs on thread `threadNo`: its window closes, and the
// windows it started close without asking.
std::function<void()> closeFrameOnThread(int threadNo);

// The windows themselves: "Warning" with the text (it closes itself after `timer`
// hundredths of a second, or on OK) and "Close Down" with the text (likewise; the copy
// closes when it ends).
void closeDownWarningWindow(const std::string& text, int timer);
void closeDownNoticeWindow(const std::string& text, int timer);

}  // namespace vok::desktop
