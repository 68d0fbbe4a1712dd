#pragma once
// The portal program's window when it runs by hand on a display: the request log of
// both portals (newest first, at most 500 entries), the latest GET and POST, the log
// option ("No", "Screen", "Screen && Disk"), when the server started and the pages it
// served, and the service buttons. The window runs on a thread of its own; request
// threads only hand their requests over and never wait for it.
//
// A request is shown as its port, method and path: never a query, a form value or a
// header, which can carry passwords and session keys.
#include <map>
#include <memory>
#include <string>

#include "platform/service/service_identity.h"

namespace vok::ui {
class EventSource;
}

namespace vok::service {
class WindowThread;
}

namespace vok::portal {

class ServerWindow {
 public:
  static constexpr std::size_t kLogEntries = 500;

  // `caption`: "vok2web interface started at 07:00:00"; `id`: the unit the service
  // buttons install or remove. `source` drives the window (tests script it); null takes
  // the installed renderer's.
  ServerWindow(std::string caption, service::ServiceIdentity id, ui::EventSource* source = nullptr);
  ~ServerWindow();
  ServerWindow(const ServerWindow&) = delete;
  ServerWindow& operator=(const ServerWindow&) = delete;

  // One request served on `port` ("GET /IndexPage"): counted, put in the GET or POST
  // box and, unless the log option is "No", into the log list.
  void request(int port, const std::string& text);
  bool closed() const;

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
  std::unique_ptr<service::WindowThread> thread_;
};

}  // namespace vok::portal
