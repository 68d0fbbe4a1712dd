#pragma once
// The procedures a frame started on threads of their own. The frame never waits for
// them while it runs; when it closes, it asks each one's windows to close and waits
// until they have ended, so that nothing of the program outlives the frame.
#include <chrono>
#include <functional>
#include <list>
#include <memory>

#include "platform/ui/procedure_thread.h"
#include "platform/ui/thread_context.h"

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
  // Asks the windows of the running threads to close, one thread after another, each
  // window once and as its close box does (a form holding changes asks its question,
  // and may save). True when every thread has ended; false as soon as a window stays
  // open (the operator called the close off), the threads after it not yet asked. A
  // thread that within `patience` neither ends nor asks its operator (busy in a long
  // run, or waiting on a lock, before taking the request or in answering it) is named
  // to the operator, who may wait on or call the close off. Called off, the request is
  // withdrawn and the program stays open, even when the busy window finishes while the
  // operator decides: it may close itself, but no other window closes for the request.
  bool askToClose(std::chrono::milliseconds patience = std::chrono::seconds(5));
  // Asks every running thread's windows to close, once, and waits until all have ended
  // or `patience` has passed; then joins them.
  void closeAll(std::chrono::milliseconds patience = std::chrono::seconds(30));

 private:
  struct Child {
    ProcedureThread thread;
    std::shared_ptr<CloseWatch> watch;
  };
  static bool ended(const Child& c);
  static void ask(Child& c);
  // True when the thread ended; false when a window called the close off, or the
  // operator did while the thread was busy.
  static bool answered(Child& c, std::chrono::milliseconds patience);
  std::list<Child> children_;
};

}  // namespace vok::ui
