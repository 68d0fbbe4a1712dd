#pragma once
// The portal's connections, plain or TLS, read by the library's request parser over a
// stream of our own, so that slow or many connections of one client cannot stop the
// portal answering everyone else:
// - a request must arrive at the pace of a browser on a slow line (RequestPace): a head
//   or body that trickles in slower is dropped;
// - one client address holds at most some of the workers at once; a further connection
//   of it waits in the workers' queue, not in a worker, and is closed if it waits too long.
#include <httplib.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace vok::web {

// How long a request may take to arrive: a grace for its start (the head a browser sends
// at once, a slow line's first round trips), then at least this many bytes a second on
// average. A browser on the slowest line sends many times that; a post sent a byte a
// second is dropped after the grace.
struct RequestPace {
  static constexpr std::chrono::seconds kGrace{10};
  static constexpr long long kMinBytesPerSecond = 1024;
};

// The connections of one client address being served at once, up to a limit.
class AddressGate {
 public:
  explicit AddressGate(int most) : most_(most > 0 ? most : 1) {}
  bool enter(const std::string& address);
  void leave(const std::string& address);

 private:
  std::mutex mutex_;
  std::map<std::string, int> held_;
  int most_;
};

// Puts a connection's job back on the workers' queue, to be taken again a little later.
using Requeue = std::function<void(std::function<void()>)>;

// A server of the library whose connections are served over the guard's stream: the
// plain one (GuardedServer) or the TLS one (GuardedSslServer, whose handshake counts in
// the first request's time).
template <class Base>
class Guarded : public Base {
 public:
  // `perAddress`: the workers one client address may hold at once; the rest are the
  // library server's own arguments.
  template <class... Args>
  explicit Guarded(int perAddress, Args&&... args) : Base(std::forward<Args>(args)...), gate_(perAddress) {}
  void setRequeue(Requeue requeue) { requeue_ = std::move(requeue); }

 private:
  bool process_and_close_socket(socket_t sock) override;
  bool serveConnection(socket_t sock, std::chrono::steady_clock::time_point queuedSince);

  AddressGate gate_;
  Requeue requeue_;
};

using GuardedServer = Guarded<httplib::Server>;
using GuardedSslServer = Guarded<httplib::SSLServer>;
extern template class Guarded<httplib::Server>;
extern template class Guarded<httplib::SSLServer>;

// For the request being served on this thread: its answer is the connection's last, and
// what the client still sends is read away (for a short while) so that the answer reaches
// it; on a connection the guard does not serve, only the answer's header says so.
void closeAfterAnswer(httplib::Response& res);
// Whether the request on this thread failed to arrive at its pace (RequestPace).
bool requestArrivedLate();

}  // namespace vok::web
