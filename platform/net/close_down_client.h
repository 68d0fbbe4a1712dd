#pragma once
// The close-down client of the "Close Application" window: lists the running copies of
// the close-down service and sends them a warning or a close-down, to one copy by its
// net name or to all, each request with the proof of the shared secret.
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/close_down.h"

namespace vok::net {

// One row of the window's list.
struct RunningCopy {
  std::string description;
  std::string netName;
  std::string ipAddress;
  std::string speed;  // not measured; kept for the list's hidden column
  std::string serviceName;
};

class CloseDownClient {
 public:
  explicit CloseDownClient(std::string service = kCloseDownService) : service_(std::move(service)) {}

  // The live copies, sorted by description.
  std::vector<RunningCopy> runningCopies() const;

  // Send to the copy named `netName`, or to every copy when `toAll`. Returns the number
  // of copies reached, or -1 when nothing was sent because no secret is set (logged).
  int sendWarning(std::string_view netName, bool toAll, std::string_view text);
  int sendCloseDown(std::string_view netName, bool toAll, std::string_view text);

 private:
  int send(const char* kind, std::string_view netName, bool toAll, std::string_view text);
  std::string service_;
};

}  // namespace vok::net
