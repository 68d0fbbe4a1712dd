/*
 * Runs a window function on its own thread and reaches it through events posted to that thread's
 * number. The number is published before the window function starts and set back to 0 when it
 * returns; a post that finds 0 is dropped.
 */
#include "platform/service/window_thread.h"

#include <utility>

#include "platform/ui/event.h"
#include "platform/ui/thread_context.h"

namespace vok::service {

WindowThread::WindowThread(std::function<void(const State&)> window, ui::EventSource* source)
    : state_(std::make_shared<State>()) {
  thread_ = ui::start(
      [state = state_, window = std::move(window)] {
        state->threadNo.store(ui::ThreadContext::current().threadNo());
        window(*state);
        state->threadNo.store(0);
        state->closed.store(true);
      },
      source);
}

WindowThread::~WindowThread() {
  // Set before the post: a thread without a number yet misses the event but can still find this
  // flag.
  state_->closing.store(true);
  post(kClose);
  thread_.join();
}

void WindowThread::post(int code) {
  if (const int no = state_->threadNo.load(); no > 0) {
    ui::Event e;
    e.kind = ui::EventKind::Posted;
    e.code = code;
    ui::postEvent(no, std::move(e));
  }
}

bool WindowThread::isClose(const ui::Event& e) { return e.kind == ui::EventKind::Posted && e.code == kClose; }

bool WindowThread::isRefresh(const ui::Event& e) {
  return e.kind == ui::EventKind::Posted && e.code == kRefresh;
}

}  // namespace vok::service
