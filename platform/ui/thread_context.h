#pragma once
// What the runtime keeps per thread: the event source of the thread's windows, the
// stack of windows running (a window called directly runs nested on its caller's
// thread), and a mailbox for events posted from other threads.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/session.h"
#include "platform/ui/event.h"
#include "platform/ui/event_source.h"

namespace vok::ui {

class Window;
class WindowManager;

// Events posted to one thread. Any thread may post; only the owner takes.
class Mailbox {
 public:
  void post(Event e);
  std::optional<Event> take();
  bool pending() const;
  // Waits until an event is pending, wake() is called or `deadline` passes; true
  // when an event is pending.
  bool waitUntil(Clock::time_point deadline);
  // Ends a wait without an event (an event source has something of its own).
  void wake();

 private:
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Event> events_;
  bool woken_ = false;
};

// How a thread answers the program's request to close its windows (kProgramClosing):
// it ended, or one of its windows stayed open and so called the program's close off.
// A thread that neither takes the request nor asks its operator about it is busy; the
// asker may then withdraw it: a window that comes to it drops it, and a window busy in
// answering it (a save waiting on a lock) finishes, but passes it on to no other.
struct CloseWatch {
  std::mutex mutex;
  std::condition_variable changed;
  bool ended = false;
  bool calledOff = false;
  bool pending = false;       // asked, and no window has taken the request yet
  bool withdrawn = false;     // the asker gave the request up, or holds it while it asks
  bool taken = false;         // a window of the thread answers the request
  bool withOperator = false;  // the thread waits on its operator (a question)
  std::string showing;        // the thread's innermost window, as its operator sees it named
  void tellEnded();
  void tellCalledOff();
  // A window takes the request: false when it was withdrawn (the window ignores it).
  bool take();
  // A window closed for the request, which goes on to the thread's next window: false
  // when it was withdrawn meanwhile (it ends here).
  bool passOn();
  void tellWithOperator(bool on);
};

class ThreadContext {
 public:
  ThreadContext();
  ~ThreadContext();
  ThreadContext(const ThreadContext&) = delete;
  ThreadContext& operator=(const ThreadContext&) = delete;

  static ThreadContext& current();

  int threadNo() const { return threadNo_; }
  Mailbox& mailbox() { return *mailbox_; }
  // The mailbox as a share, for objects that may outlive the thread (a queued source).
  std::shared_ptr<Mailbox> sharedMailbox() const { return mailbox_; }

  // The thread's event source; without one, the process default (see
  // setDefaultEventSource), else a headless source that answers every message with
  // its default button and closes every window at once.
  EventSource& source();
  EventSource* ownSource() const { return source_; }
  void setSource(EventSource* source) { source_ = source; }

  // The login the thread works for: the desktop program's, unless the thread was
  // given another.
  Session& session() const { return *session_; }
  void setSession(Session* session) { session_ = session ? session : &programSession(); }

  std::vector<WindowManager*>& windows() { return windows_; }
  WindowManager* active() const { return windows_.empty() ? nullptr : windows_.back(); }

  // The program's request to close this thread's windows. The watch (set by whoever
  // started the thread) hears when a window calls it off; a request that the thread's
  // last window passed on waits for the next window the thread opens.
  void setCloseWatch(std::shared_ptr<CloseWatch> watch) { closeWatch_ = std::move(watch); }
  void closeCalledOff() {
    if (closeWatch_) closeWatch_->tellCalledOff();
  }
  bool takeCloseRequest() { return !closeWatch_ || closeWatch_->take(); }
  bool passCloseRequestOn() { return !closeWatch_ || closeWatch_->passOn(); }
  // The thread waits on its operator (see WithOperator).
  void noteWithOperator(bool on) {
    if (closeWatch_) closeWatch_->tellWithOperator(on);
  }
  // The thread's innermost window now (null: none), for an asker kept waiting.
  void noteShowing(const Window* window);
  void setProgramCloseWaiting(bool on) { programCloseWaiting_ = on; }
  bool takeProgramCloseWaiting() { return std::exchange(programCloseWaiting_, false); }

 private:
  int threadNo_;
  std::shared_ptr<Mailbox> mailbox_;
  EventSource* source_ = nullptr;
  Session* session_ = &programSession();
  std::vector<WindowManager*> windows_;
  std::shared_ptr<CloseWatch> closeWatch_;
  bool programCloseWaiting_ = false;
};

// While the calling thread waits on its operator (a question, a file dialog): whoever
// waits for its windows to close does not count it busy.
class WithOperator {
 public:
  WithOperator() { ThreadContext::current().noteWithOperator(true); }
  ~WithOperator() { ThreadContext::current().noteWithOperator(false); }
  WithOperator(const WithOperator&) = delete;
  WithOperator& operator=(const WithOperator&) = delete;
};

// Sets the calling thread's event source (not owned); returns the previous one.
EventSource* setEventSource(EventSource* source);
// The source of threads that have none of their own (not owned; null = headless).
void setDefaultEventSource(EventSource* source);

// Posting: to one thread by its number, or to every thread that runs windows.
bool postEvent(int threadNo, Event e);
void postEventToAll(const Event& e);
int currentThreadNo();

}  // namespace vok::ui
