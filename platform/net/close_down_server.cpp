/*
 * Lets a running copy be warned or closed from another one. start() opens the listener before it
 * enrolls the copy, because the enrolled entry carries the port that was bound. Each frame then
 * reaches take() on the listener's thread, which checks the proof, the service and the target in
 * that order before it looks at the kind and calls a handler. The secret is asked for again with
 * each request.
 */
#include "platform/net/close_down_server.h"

#include <unistd.h>

#include "platform/db/statement.h"
#include "platform/net/listen_address.h"
#include "platform/net/net_log.h"
#include "platform/net/net_settings.h"
#include "platform/security/session_store.h"

namespace vok::net {

std::optional<std::string> closeDownSecret() {
  auto value = readSetting(kCloseDownSecretSetting);
  // Unreadable stays distinct from empty: start() announces remote close-down as off only for an
  // empty secret.
  if (!value) return std::nullopt;
  while (!value->empty() && (value->back() == ' ' || value->back() == '\0')) value->pop_back();
  return value;
}

long long serverClock() {
  db::Statement st;
  // The answer is 0 when the query fails or gives no row.
  if (!st.run("SELECT UNIX_TIMESTAMP()") || !st.fetch()) return 0;
  return st.integer(1).value_or(0);
}

CloseDownServer::~CloseDownServer() { stop(); }

bool CloseDownServer::start(std::string_view program, std::string_view description,
                            CloseDownHandlers handlers, const ListenOptions& options,
                            std::string_view service) {
  // Ends an earlier run first; its listener thread is then gone before `service_` and `handlers_`
  // are replaced.
  stop();
  service_ = std::string(service);
  handlers_ = std::move(handlers);
  if (!listener_.start(options.bindAddress, options.port, [this](const std::string& p) { take(p); })) {
    netLog("close-down server: cannot listen on " + options.bindAddress);
    return false;
  }
  Peer self;
  self.service = service_;
  self.netName = PeerPresence::newNetName();
  self.description = std::string(description);
  self.host = advertisedHostOf(options);
  // The port really bound. If options.port is 0 the system picks one, and clients can learn it
  // only from this entry.
  self.port = listener_.port();
  self.program = std::string(program);
  self.pid = ::getpid();
  if (!presence_.start(self, options.heartbeatSeconds)) {
    netLog("close-down server: cannot enroll in the table of running copies");
    // Without an entry no client would find this copy, so the port is given up too.
    listener_.stop();
    return false;
  }
  // Say at once, as a state and not as an error, when requests cannot be trusted yet, in
  // words that tell a newcomer what the setting is for and that one copy needs nothing.
  if (auto secret = closeDownSecret(); secret && secret->empty())
    netLog(std::string("close-down server: remote close-down is off: an administrator's \"Close Down Users "
                       "Logged In\" on another copy can neither warn nor close this one until the System "
                       "Parameters setting \"") +
           kCloseDownSecretSetting + "\" (SYSTABLE) holds a shared secret; a copy running alone needs none");
  return true;
}

void CloseDownServer::stop() {
  presence_.stop();
  // Waits for the listener's thread to end, so stop() must not be called from inside a handler,
  // which runs on that thread.
  listener_.stop();
}

void CloseDownServer::take(const std::string& payload) {
  auto secret = closeDownSecret();
  CloseRequest r;
  ProofResult result =
      secret ? checkRequest(payload, *secret, serverClock(), guard_, r) : ProofResult::NoSecret;
  if (result != ProofResult::Ok) {
    netLog(std::string("close-down server: request refused: ") + proofText(result));
    return;
  }
  if (r.service != service_) {
    netLog("close-down server: request refused: it names another service");
    return;
  }
  // An empty target is accepted by every copy of the service. A request for another copy is passed
  // over without a log line.
  if (!r.target.empty() && r.target != presence_.self().netName) return;  // meant for another copy
  if (r.kind == "WARN") {
    if (handlers_.warning) handlers_.warning(r.text.empty() ? defaultWarningMessage : r.text);
  } else if (r.kind == "CLOSE") {
    if (handlers_.closeDown) handlers_.closeDown(r.text.empty() ? defaultCloseDownMessage : r.text);
  } else {
    netLog("close-down server: request refused: unknown kind");
  }
}

}  // namespace vok::net
