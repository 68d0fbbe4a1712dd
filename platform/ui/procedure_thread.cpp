#include "platform/ui/procedure_thread.h"

#include <condition_variable>
#include <mutex>

#include "dictionary/library/vokglob.h"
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
  std::shared_ptr<EventSource> made;
  if (!source) {
    std::lock_guard lock(factoryMutex);
    if (factory()) made = factory()();
  }
  t.thread_ = std::thread([shared = t.shared_, procedure = std::move(procedure), source, made] {
    // The thread's own table buffers, access and relation objects come first, so that
    // they exist before anything of the procedure uses them.
    dict::DictionaryInit();
    auto& context = ThreadContext::current();
    context.setSource(source ? source : made.get());
    {
      std::lock_guard lock(shared->mutex);
      shared->threadNo = context.threadNo();
    }
    shared->cv.notify_all();
    procedure();
    context.setSource(nullptr);
  });
  return t;
}

}  // namespace vok::ui
