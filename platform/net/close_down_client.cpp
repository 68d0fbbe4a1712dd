/*
 * Finds the live copies of one service in the peer registry and sends them signed warnings or
 * close-downs. Both public senders go through send(), which reads the secret and the clock once
 * and then takes the copies one after another.
 */
#include "platform/net/close_down_client.h"

#include <algorithm>

#include "platform/net/frame_transport.h"
#include "platform/net/net_log.h"
#include "platform/net/peer_registry.h"
#include "platform/net/request_proof.h"

namespace vok::net {

std::vector<RunningCopy> CloseDownClient::runningCopies() const {
  std::vector<RunningCopy> out;
  for (const Peer& p : PeerRegistry::live(service_))
    out.push_back({p.description, p.netName, p.host + ":" + std::to_string(p.port), "", p.service});
  // Stable, so copies with equal descriptions keep the registry's order.
  std::stable_sort(out.begin(), out.end(),
                   [](const RunningCopy& a, const RunningCopy& b) { return a.description < b.description; });
  return out;
}

int CloseDownClient::sendWarning(std::string_view netName, bool toAll, std::string_view text) {
  return send("WARN", netName, toAll, text);
}

int CloseDownClient::sendCloseDown(std::string_view netName, bool toAll, std::string_view text) {
  return send("CLOSE", netName, toAll, text);
}

int CloseDownClient::send(const char* kind, std::string_view netName, bool toAll, std::string_view text) {
  auto secret = closeDownSecret();
  // An unreadable secret and an empty one both give -1, which differs from 0: no copy matched or
  // could be reached.
  if (!secret || secret->empty()) {
    netLog(std::string("close-down client: nothing sent: ") + proofText(ProofResult::NoSecret));
    return -1;
  }
  int reached = 0;
  long long now = serverClock();
  for (const Peer& p : PeerRegistry::live(service_)) {
    if (!toAll && p.netName != netName) continue;
    // Each request names its copy, so one taken off the wire is no good at another copy.
    CloseRequest r{kind, service_, p.netName, std::string(text), now, {}};
    // Counts a copy as reached once the frame is written; no reply is read, so one that refuses
    // the request counts too.
    if (sendFrame(p.host, p.port, signRequest(r, *secret), 1000))
      ++reached;
    else
      netLog("close-down client: copy " + p.netName + " did not answer");
  }
  return reached;
}

}  // namespace vok::net
