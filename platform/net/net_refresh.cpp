/*
 * Spreads refresh lists between copies and remembers the latest ones, so that windows can ask
 * later whether they missed a change. A list enters through send() or through a frame from another
 * copy; both ways end in receive(), which numbers it, stores it and calls the callback.
 * needReset() then compares a window's mark with those numbers. The mutex guards the history and
 * the serial, which the receiving thread shares with the callers.
 */
#include "platform/net/net_refresh.h"

#include <unistd.h>

#include "platform/net/listen_address.h"
#include "platform/net/net_log.h"
#include "platform/net/refresh_match.h"
#include "platform/security/session_store.h"

namespace vok::net {

namespace {
constexpr char kRefreshKind[] = "REFRESH\n";
}

NetRefresh::~NetRefresh() { stop(); }

bool NetRefresh::start(std::string_view program, const ListenOptions& options, std::string_view service) {
  stop();
  service_ = std::string(service);
  if (!listener_.start(options.bindAddress, options.port, [this](const std::string& payload) {
        if (payload.rfind(kRefreshKind, 0) == 0)
          receive(std::string_view(payload).substr(sizeof kRefreshKind - 1));
      })) {
    netLog("refresh notifier: cannot listen on " + options.bindAddress);
    return false;
  }
  Peer self;
  self.service = service_;
  self.netName = PeerPresence::newNetName();
  self.description = std::string(program);
  self.host = advertisedHostOf(options);
  // The listener has to be open by now: with port 0 the real port is known only after binding.
  self.port = listener_.port();
  self.program = std::string(program);
  self.pid = ::getpid();
  if (!presence_.start(self, options.heartbeatSeconds)) {
    netLog("refresh notifier: cannot enroll in the table of running copies");
    listener_.stop();
    return false;
  }
  return true;
}

void NetRefresh::stop() {
  // The row goes first, so that other copies stop finding this one before its port closes.
  presence_.stop();
  listener_.stop();
}

int NetRefresh::send(std::string_view tables) {
  std::string list(tables.substr(0, kMaxRefreshList));
  // This copy handles the list first, even when the notifier is not running; its own row is
  // therefore skipped below.
  receive(list);
  if (!running()) return 0;
  int reached = 0;
  for (const Peer& p : PeerRegistry::live(service_)) {
    if (p.id == presence_.self().id) continue;
    if (sendFrame(p.host, p.port, kRefreshKind + list, 1000))
      ++reached;
    else
      netLog("refresh notifier: copy " + p.netName + " did not answer");
  }
  return reached;
}

void NetRefresh::receive(std::string_view tables) {
  std::string list(tables.substr(0, kMaxRefreshList));
  {
    std::lock_guard lock(mutex_);
    history_.emplace_back(++serial_, list);
    if (history_.size() > kHistory) history_.pop_front();
  }
  // Called after the lock is released, so the callback may itself call needReset() or lastList()
  // without deadlock.
  if (listener_cb_) listener_cb_(list);
}

bool NetRefresh::needReset(RefreshMark& mark, std::string_view watched) {
  std::lock_guard lock(mutex_);
  // With the mark at 10 and the oldest kept list numbered 12, list 11 is lost and the answer is
  // true; a mark at 11 has lost nothing.
  bool reset = false;
  // A mark older than the kept lists may have missed one: refresh to be safe.
  if (!history_.empty() && mark.serial + 1 < history_.front().first) reset = true;
  for (const auto& [serial, list] : history_)
    if (serial > mark.serial && refreshMatches(list, watched)) reset = true;
  mark.serial = serial_;
  return reset;
}

void NetRefresh::markNow(RefreshMark& mark) const {
  std::lock_guard lock(mutex_);
  mark.serial = serial_;
}

std::uint64_t NetRefresh::received() const {
  std::lock_guard lock(mutex_);
  return serial_;
}

std::string NetRefresh::lastList() const {
  std::lock_guard lock(mutex_);
  return history_.empty() ? std::string() : history_.back().second;
}

}  // namespace vok::net
