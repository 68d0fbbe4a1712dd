#include "platform/ui/procedure_thread.h"

#include <condition_variable>
#include <mutex>

#include "platform/base/thread_start.h"
#include "platform/ui/thread_context.h"

namespace vok::ui {

namespace {
std::mutex factoryMutex;
SourceFactory& factory() {
  static SourceFactory f;
  return f;
}
}  // namespace

struct ProcedureThread::Shared {
  std::mutex mutex;
  std::condition_variable cv;
  int threadNo = 0;
};

void setSourceFactory(SourceFactory f) {
  std::lock_guard lock(factoryMutex);
  factory() = std::move(f);
}

ProcedureThread::~ProcedureThread() { join(); }

void ProcedureThread::join() {
  if (thread_.joinable()) thread_.join();
}

int ProcedureThread::threadNo() const {
  if (!shared_) return 0;
  std::unique_lock lock(shared_->mutex);
  shared_->cv.wait(lock, [this] { return shared_->threadNo != 0; });
  return shared_->threadNo;
}

ProcedureThread start(std::function<void()> procedure, EventSource* source) {
  ProcedureThread t;
  t.shared_ = std::make_shared<ProcedureThread::Shared>();
  SourceFactory make;
  if (!source) {
    std::lock_guard lock(factoryMutex);
    make = factory();
  }
  t.thread_ = std::thread([shared = t.shared_, procedure = std::move(procedure), source, make] {
    // The thread's own table buffers, access and relation objects come first, so that
    // they exist before anything of the procedure uses them.
    runThreadStartHooks();
    auto& context = ThreadContext::current();
    // The factory runs on the new thread, so that what it makes can take the thread's
    // own state (its mailbox) at once.
    std::shared_ptr<EventSource> made = make ? make() : nullptr;
    context.setSource(source ? source : made.get());
    {
      std::lock_guard lock(shared->mutex);
      shared->threadNo = context.threadNo();
    }
    shared->cv.notify_all();
    procedure();
    context.setSource(nullptr);
    made.reset();
  });
  return t;
}

}  // namespace vok::ui
