#pragma once
// The procedures a frame started on threads of their own. The frame never waits for
// them while it runs; when it closes, it asks each one's windows to close and waits
// until they have ended, so that nothing of the program outlives the frame.
#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <memory>

#include "platform/ui/procedure_thread.h"

namespace vok::ui {

class ChildThreads {
 public:
  ChildThreads() = default;
  ~ChildThreads();
  ChildThreads(const ChildThreads&) = delete;
  ChildThreads& operator=(const ChildThreads&) = delete;

  // Starts `procedure` on a new thread with its own table objects and event source.
  void start(std::function<void()> procedure);
  // Joins the threads that have ended; returns how many still run.
  std::size_t reap();
  // Asks every running thread's windows to close, again and again, until all have
  // ended or `patience` has passed; then joins them.
  void closeAll(std::chrono::milliseconds patience = std::chrono::seconds(30));

 private:
  struct Child {
    ProcedureThread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::list<Child> children_;
};

}  // namespace vok::ui
