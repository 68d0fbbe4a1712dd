/*
 * Gives each thread its own context with a number, a mailbox and an event source, and lets other
 * threads post events to it by number. Contexts register their mailbox on creation and remove it
 * when the thread ends. A thread's own source comes first, then the default source, then a
 * headless one. The CloseWatch methods change shared flags under its mutex and then wake the
 * threads waiting on them.
 */
#include "platform/ui/thread_context.h"

#include <atomic>
#include <map>

#include "platform/ui/window.h"

namespace vok::ui {

namespace {

// Windows on a thread without an event source close at once; messages take their
// default button, as an unattended program must.
class HeadlessSource final : public EventSource {
 public:
  std::optional<Event> next(Window&, Clock::time_point, Mailbox&) override {
    Event e;
    // The count restarts when a window opens: the first request gives CloseWindow, and later ones
    // give Abort in case the window stayed open.
    e.kind = ++asked_ > 1 ? EventKind::Abort : EventKind::CloseWindow;
    return e;
  }
  void windowOpened(Window&) override { asked_ = 0; }
  unsigned message(const MessageRequest& r) override {
    return r.defaultButton ? r.defaultButton : Button::Ok;
  }

 private:
  int asked_ = 0;
};

std::mutex registryMutex;
// Callers hold registryMutex. The weak pointers leave each mailbox's lifetime to its thread's
// context and to posts under way.
std::map<int, std::weak_ptr<Mailbox>>& mailboxes() {
  static std::map<int, std::weak_ptr<Mailbox>> threads;
  return threads;
}
std::atomic<int> nextThreadNo{1};
std::atomic<EventSource*> defaultSource{nullptr};

}  // namespace

void Mailbox::post(Event e) {
  {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(e));
  }
  cv_.notify_all();
}

std::optional<Event> Mailbox::take() {
  std::lock_guard lock(mutex_);
  if (events_.empty()) return std::nullopt;
  Event e = std::move(events_.front());
  events_.pop_front();
  return e;
}

bool Mailbox::pending() const {
  std::lock_guard lock(mutex_);
  return !events_.empty();
}

bool Mailbox::waitUntil(Clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  cv_.wait_until(lock, deadline, [this] { return !events_.empty() || woken_; });
  // A wake is used up by one wait, and one sent before the wait began still ends it at once. The
  // result speaks of events alone, so a bare wake returns false.
  woken_ = false;
  return !events_.empty();
}

void Mailbox::wake() {
  {
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  cv_.notify_all();
}

void CloseWatch::tellEnded() {
  {
    std::lock_guard lock(mutex);
    ended = true;
  }
  changed.notify_all();
}

void CloseWatch::tellCalledOff() {
  {
    std::lock_guard lock(mutex);
    calledOff = true;
  }
  changed.notify_all();
}

// Accepts a pending request unless it was withdrawn meanwhile; either way the request and its
// withdrawal are cleared, ready for the next one.
bool CloseWatch::take() {
  bool answering = false;
  {
    std::lock_guard lock(mutex);
    answering = !withdrawn;
    pending = false;
    withdrawn = false;
    taken = answering;
  }
  changed.notify_all();
  return answering;
}

// Catches a withdrawal that came after take(): it then undoes taken and returns false, otherwise
// the state is left as it is.
bool CloseWatch::passOn() {
  bool stands = false;
  {
    std::lock_guard lock(mutex);
    stands = !withdrawn;
    if (!stands) {
      taken = false;
      withdrawn = false;
    }
  }
  changed.notify_all();
  return stands;
}

void CloseWatch::tellWithOperator(bool on) {
  {
    std::lock_guard lock(mutex);
    if (withOperator == on) return;
    withOperator = on;
  }
  changed.notify_all();
}

void ThreadContext::noteShowing(const Window* window) {
  if (!closeWatch_) return;
  std::string name;
  // Title "Orders" with subject "4711" gives "Orders - 4711"; a null window gives an empty name.
  if (window) name = window->subject.empty() ? window->title : window->title + " - " + window->subject;
  std::lock_guard lock(closeWatch_->mutex);
  closeWatch_->showing = std::move(name);
}

ThreadContext::ThreadContext() : threadNo_(nextThreadNo++), mailbox_(std::make_shared<Mailbox>()) {
  std::lock_guard lock(registryMutex);
  mailboxes()[threadNo_] = mailbox_;
}

ThreadContext::~ThreadContext() {
  std::lock_guard lock(registryMutex);
  mailboxes().erase(threadNo_);
}

ThreadContext& ThreadContext::current() {
  thread_local ThreadContext context;
  return context;
}

EventSource& ThreadContext::source() {
  if (source_) return *source_;
  if (EventSource* d = defaultSource.load()) return *d;
  thread_local HeadlessSource headless;
  return headless;
}

EventSource* setEventSource(EventSource* source) {
  auto& c = ThreadContext::current();
  EventSource* previous = c.ownSource();
  c.setSource(source);
  return previous;
}

void setDefaultEventSource(EventSource* source) { defaultSource.store(source); }

bool postEvent(int threadNo, Event e) {
  std::shared_ptr<Mailbox> box;
  {
    std::lock_guard lock(registryMutex);
    auto it = mailboxes().find(threadNo);
    if (it == mailboxes().end()) return false;
    // The shared pointer keeps the mailbox alive if its thread ends now, so the post can happen
    // outside the registry lock.
    box = it->second.lock();
  }
  if (!box) return false;
  box->post(std::move(e));
  return true;
}

void postEventToAll(const Event& e) {
  std::vector<std::shared_ptr<Mailbox>> boxes;
  {
    std::lock_guard lock(registryMutex);
    for (auto& [no, weak] : mailboxes())
      if (auto box = weak.lock()) boxes.push_back(std::move(box));
  }
  for (auto& box : boxes) box->post(e);
}

int currentThreadNo() { return ThreadContext::current().threadNo(); }

}  // namespace vok::ui
