#include "platform/ui/child_threads.h"

#include <string>
#include <utility>

#include "platform/ui/event.h"
#include "platform/ui/message_window.h"
#include "platform/ui/window_manager.h"

namespace vok::ui {

ChildThreads::~ChildThreads() { closeAll(); }

void ChildThreads::start(std::function<void()> procedure) {
  reap();
  auto watch = std::make_shared<CloseWatch>();
  ProcedureThread t = ui::start([procedure = std::move(procedure), watch] {
    struct Ended {
      CloseWatch& watch;
      ~Ended() { watch.tellEnded(); }
    } mark{*watch};
    ThreadContext::current().setCloseWatch(watch);
    procedure();
  });
  children_.push_back({std::move(t), std::move(watch)});
}

bool ChildThreads::ended(const Child& c) {
  std::lock_guard lock(c.watch->mutex);
  return c.watch->ended;
}

std::size_t ChildThreads::reap() {
  for (auto it = children_.begin(); it != children_.end();) {
    if (ended(*it)) {
      it->thread.join();
      it = children_.erase(it);
    } else {
      ++it;
    }
  }
  return children_.size();
}

// One request for the thread's windows: its innermost window answers it, and each window
// that closes passes it to the next. A request withdrawn while the thread was busy still
// waits in its mailbox: it stands again rather than coming twice.
void ChildThreads::ask(Child& c) {
  {
    std::lock_guard lock(c.watch->mutex);
    c.watch->calledOff = false;
    c.watch->taken = false;
    c.watch->withdrawn = false;
    if (std::exchange(c.watch->pending, true)) return;
  }
  postEvent(c.thread.threadNo(), WindowManager::programClosing());
}

namespace {

bool waitForBusyWindow(const std::string& busy) {
  const std::string which = busy.empty() ? std::string("A window of the program") : "\"" + busy + "\"";
  return message(which + " is busy and cannot close yet.|Retry waits for it; Cancel keeps the program open.",
                 "Closing the Program", Icon::Exclamation, Button::Retry | Button::Cancel,
                 Button::Retry) == Button::Retry;
}

}  // namespace

// The thread's windows answer; a window that asks its operator about the request is
// waited for however long. A thread that does neither within `patience` is named to
// the operator, the request held meanwhile: a window that comes to it, or finishes
// answering it, while the operator decides keeps the rest of the thread open. Retry
// lets the request stand again (asked anew if it was dropped); Cancel gives it up.
bool ChildThreads::answered(Child& c, std::chrono::milliseconds patience) {
  CloseWatch& watch = *c.watch;
  std::unique_lock lock(watch.mutex);
  auto over = [&watch] { return watch.ended || watch.calledOff; };
  auto asking = [&watch] { return watch.taken && watch.withOperator; };
  while (!over()) {
    if (asking()) {  // a window answers: its question waits for its operator
      watch.changed.wait(lock, [&] { return over() || !asking(); });
      continue;
    }
    const bool took = watch.taken;
    if (watch.changed.wait_for(lock, patience, [&] { return over() || asking() || watch.taken != took; }))
      continue;
    const std::string busy = watch.showing;
    watch.withdrawn = true;
    lock.unlock();
    const bool wait = waitForBusyWindow(busy);
    lock.lock();
    if (!wait) return false;  // withdrawn for good: the program stays open
    watch.withdrawn = false;
    if (!over() && !watch.pending && !watch.taken) {
      watch.pending = true;
      lock.unlock();
      postEvent(c.thread.threadNo(), WindowManager::programClosing());
      lock.lock();
    }
  }
  return watch.ended;
}

bool ChildThreads::askToClose(std::chrono::milliseconds patience) {
  for (auto& c : children_) {
    if (ended(c)) continue;
    ask(c);
    if (!answered(c, patience)) return false;
  }
  reap();
  return true;
}

void ChildThreads::closeAll(std::chrono::milliseconds patience) {
  const auto until = std::chrono::steady_clock::now() + patience;
  for (auto& c : children_)
    if (!ended(c)) ask(c);
  for (auto& c : children_) {
    std::unique_lock lock(c.watch->mutex);
    c.watch->changed.wait_until(lock, until, [&c] { return c.watch->ended; });
  }
  for (auto& c : children_) c.thread.join();
  children_.clear();
}

}  // namespace vok::ui
