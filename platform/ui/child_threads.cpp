#include "platform/ui/child_threads.h"

#include "platform/ui/event.h"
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
// that closes passes it to the next.
void ChildThreads::ask(Child& c) {
  {
    std::lock_guard lock(c.watch->mutex);
    c.watch->calledOff = false;
  }
  postEvent(c.thread.threadNo(), WindowManager::programClosing());
}

bool ChildThreads::askToClose() {
  for (auto& c : children_) {
    if (ended(c)) continue;
    ask(c);
    std::unique_lock lock(c.watch->mutex);
    c.watch->changed.wait(lock, [&c] { return c.watch->ended || c.watch->calledOff; });
    if (!c.watch->ended) return false;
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
