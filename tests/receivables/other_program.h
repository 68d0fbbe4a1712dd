#pragma once
// Another program at work on the books, on a thread (and connection) of its own: what it
// does first (a claim, which takes the entry's lock) runs there, and the program then keeps
// its connection, and with it the lock, until the test lets it end.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "dictionary/library/vokglob.h"

namespace vok::test {

class OtherProgram {
 public:
  OtherProgram() = default;
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;
  ~OtherProgram() { end(); }

  // Starts the program, which runs `first`; returns once `first` has run.
  void start(std::function<void()> first) {
    thread_ = std::thread([this, first = std::move(first)] {
      dict::DictionaryInit();
      first();
      std::unique_lock lock(m_);
      started_ = true;
      cv_.notify_all();
      cv_.wait(lock, [&] { return ending_; });
    });  // the thread's end ends its connection
    std::unique_lock lock(m_);
    cv_.wait(lock, [&] { return started_; });
  }
  // Lets the program end and waits until it has.
  void end() {
    {
      std::lock_guard lock(m_);
      ending_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool started_ = false, ending_ = false;
  std::thread thread_;
};

}  // namespace vok::test
