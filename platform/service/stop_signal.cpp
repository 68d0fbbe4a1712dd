/*
 * Turns SIGTERM, SIGINT or a call from inside the program into a flag, and uses a pipe to cut
 * short the poll in which the program waits. Requests and nudges set their flag first and write
 * one byte afterwards, so the woken waiter finds the reason. A stop request stays set until a
 * reset, whereas a nudge is used up by the wait it ends.
 */
#include "platform/service/stop_signal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>

namespace vok::service {

namespace {

std::atomic<bool> g_requested{false};
std::atomic<bool> g_nudged{false};
int g_pipe[2] = {-1, -1};
std::once_flag g_once;

void wake() {
  if (g_pipe[1] >= 0) {
    const char byte = 1;
    (void)!::write(g_pipe[1], &byte, 1);  // a full pipe already wakes the reader
  }
}

extern "C" void onStopSignal(int) {
  // write() may change errno, and the signal can land between a failed call and the interrupted
  // code's look at errno.
  const int saved = errno;
  g_requested.store(true);
  wake();
  errno = saved;
}

void makePipe() {
  // Non-blocking at both ends: the drain loops stop at an empty pipe, and the handler cannot hang
  // on a full one.
  if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) g_pipe[0] = g_pipe[1] = -1;
}

}  // namespace

void StopSignal::install() {
  std::call_once(g_once, makePipe);
  struct sigaction sa {};
  sa.sa_handler = onStopSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}

bool StopSignal::requested() { return g_requested.load(); }

void StopSignal::request() {
  std::call_once(g_once, makePipe);
  g_requested.store(true);
  wake();
}

void StopSignal::reset() {
  std::call_once(g_once, makePipe);
  g_requested.store(false);
  g_nudged.store(false);
  char drain[64];
  while (g_pipe[0] >= 0 && ::read(g_pipe[0], drain, sizeof drain) > 0) {
  }
}

void StopSignal::nudge() {
  std::call_once(g_once, makePipe);
  g_nudged.store(true);
  wake();
}

bool StopSignal::waitFor(int milliseconds) {
  std::call_once(g_once, makePipe);
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::milliseconds(milliseconds < 0 ? 0 : milliseconds);
  while (!requested()) {
    // The exchange uses the nudge up, so one sent before the wait ends it at once and several
    // together count as one.
    if (g_nudged.exchange(false)) break;
    int timeout = -1;
    if (milliseconds >= 0) {
      // Rounded up: a wait never ends before its time (a spin through the last millisecond).
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
      if (left <= 0) break;
      timeout = static_cast<int>(left);
    }
    pollfd p{g_pipe[0], POLLIN, 0};
    const int rc = ::poll(&p, g_pipe[0] >= 0 ? 1 : 0, timeout);
    if (rc > 0) {
      char drain[64];
      while (::read(g_pipe[0], drain, sizeof drain) > 0) {
      }
    }
  }
  return requested();
}

}  // namespace vok::service
