#include "platform/ui/child_threads.h"

#include <thread>

#include "platform/ui/event.h"
#include "platform/ui/thread_context.h"

namespace vok::ui {

ChildThreads::~ChildThreads() { closeAll(); }

void ChildThreads::start(std::function<void()> procedure) {
  reap();
  auto done = std::make_shared<std::atomic<bool>>(false);
  ProcedureThread t = ui::start([procedure = std::move(procedure), done] {
    struct Done {
      std::atomic<bool>& flag;
      ~Done() { flag = true; }
    } mark{*done};
    procedure();
  });
  children_.push_back({std::move(t), std::move(done)});
}

std::size_t ChildThreads::reap() {
  for (auto it = children_.begin(); it != children_.end();) {
    if (*it->done) {
      it->thread.join();
      it = children_.erase(it);
    } else {
      ++it;
    }
  }
  return children_.size();
}

void ChildThreads::closeAll(std::chrono::milliseconds patience) {
  auto until = std::chrono::steady_clock::now() + patience;
  while (reap() > 0 && std::chrono::steady_clock::now() < until) {
    for (auto& c : children_) {
      if (*c.done) continue;
      Event e;
      e.kind = EventKind::CloseWindow;
      postEvent(c.thread.threadNo(), e);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  for (auto& c : children_) c.thread.join();
  children_.clear();
}

}  // namespace vok::ui
