#pragma once
// The close-down server each desktop copy runs (service "NetCloseAppvok"): it enrolls
// the copy in the table of running copies and accepts warning and close-down requests
// that carry the proof of the shared secret. An accepted warning calls the warning
// handler with its text (the default warning text when the request has none); an
// accepted close-down calls the close-down handler likewise. The frame shows the
// warning and closes the copy after its timers. Refused requests are logged with the
// reason, never with the secret or the proof.
#include <functional>
#include <string>
#include <string_view>

#include "platform/net/close_down.h"
#include "platform/net/frame_transport.h"
#include "platform/net/net_refresh.h"
#include "platform/net/peer_presence.h"
#include "platform/net/request_proof.h"

namespace vok::net {

struct CloseDownHandlers {
  std::function<void(const std::string& text)> warning;
  std::function<void(const std::string& text)> closeDown;
};

class CloseDownServer {
 public:
  CloseDownServer() = default;
  ~CloseDownServer();
  CloseDownServer(const CloseDownServer&) = delete;
  CloseDownServer& operator=(const CloseDownServer&) = delete;

  // The kit's fields; the frame sets them before start().
  std::string defaultWarningMessage =
      "For maintenance reasons this program needs to be closed down. Please immediately save what you are "
      "doing "
      "and exit the program.";
  std::string defaultCloseDownMessage = "This application is being closed down by an administrator.";
  int warningTimer = 4500;
  int closeDownTimer = 1000;

  bool start(std::string_view program, std::string_view description, CloseDownHandlers handlers,
             const ListenOptions& options = {}, std::string_view service = kCloseDownService);
  void stop();
  // What the close-down window lists for this copy (e.g. the operator logged in).
  void setDescription(const std::string& description) { presence_.setDescription(description); }
  const Peer& self() const { return presence_.self(); }
  // The numeric address the server listens on.
  const std::string& address() const { return listener_.address(); }

 private:
  void take(const std::string& payload);
  std::string service_;
  FrameListener listener_;
  PeerPresence presence_;
  ReplayGuard guard_;
  CloseDownHandlers handlers_;
};

}  // namespace vok::net
