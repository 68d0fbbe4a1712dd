#pragma once
// Waits a bounded time for something another thread does.
#include <chrono>
#include <functional>
#include <thread>

namespace vok::test {

inline bool waitUntil(const std::function<bool()>& done, int ms = 5000) {
  for (int waited = 0; waited < ms; waited += 10) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

}  // namespace vok::test
