/*
 * Keeps one copy's row in the table of running copies alive from a background thread. start()
 * enrolls before it launches the thread, because each heartbeat needs the row's id. stop() sets a
 * flag, wakes the thread, joins it and then removes the row.
 */
#include "platform/net/peer_presence.h"

#include <unistd.h>

#include <atomic>

#include "platform/security/session_store.h"

namespace vok::net {

PeerPresence::~PeerPresence() { stop(); }

std::string PeerPresence::newNetName() {
  static std::atomic<int> serial{0};
  // The counter separates several names made by one process: on host a with pid 4711 they run
  // a/4711/1, a/4711/2.
  return security::hostName() + "/" + std::to_string(::getpid()) + "/" + std::to_string(++serial);
}

bool PeerPresence::start(const Peer& self, int heartbeatSeconds) {
  stop();
  self_ = self;
  auto id = PeerRegistry::enroll(self_);
  if (!id) return false;
  self_.id = *id;
  {
    std::lock_guard lock(mutex_);
    stopping_ = false;
    description_ = self.description;
  }
  thread_ = std::thread([this, heartbeatSeconds] { loop(heartbeatSeconds); });
  return true;
}

void PeerPresence::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // The join comes before leave(), because a heartbeat still under way could otherwise enroll the
  // row again after its removal.
  if (thread_.joinable()) thread_.join();
  if (self_.id) PeerRegistry::leave(self_.id);
  self_.id = 0;
}

void PeerPresence::setDescription(const std::string& description) {
  std::lock_guard lock(mutex_);
  description_ = description;
}

void PeerPresence::loop(int seconds) {
  std::unique_lock lock(mutex_);
  // wait_for gives false when the interval passes without a stop, which is the cue for a
  // heartbeat, and true once stopping_ is set.
  while (!wake_.wait_for(lock, std::chrono::seconds(seconds), [this] { return stopping_; })) {
    std::string description = description_;
    // The database calls run unlocked, so setDescription() does not wait for them.
    lock.unlock();
    // A row cleared out by another copy while this one was stalled comes back.
    if (!PeerRegistry::beat(self_.id, description)) {
      Peer again = self_;
      again.description = description;
      if (auto id = PeerRegistry::enroll(again)) self_.id = *id;
    }
    PeerRegistry::expire();
    lock.lock();
  }
}

}  // namespace vok::net
