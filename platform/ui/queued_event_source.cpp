/*
 * Carries events, answers and typed text from the renderer to a procedure thread, and window
 * snapshots and questions the other way through view_. One mutex guards the queues and maps, and
 * view_ is called without it, so the view may answer from inside the call. next() takes events for
 * the window it is asked about, while message() and fileDialog() block until the answer with their
 * question's id is stored.
 */
#include "platform/ui/queued_event_source.h"

#include "platform/ui/thread_context.h"
#include "platform/ui/window.h"
#include "platform/ui/window_manager.h"

namespace vok::ui {

QueuedEventSource::QueuedEventSource(View view, std::shared_ptr<Mailbox> mailbox)
    : view_(std::move(view)), mailbox_(std::move(mailbox)) {}

void QueuedEventSource::takeMailbox() {
  std::lock_guard lock(mutex_);
  if (!mailbox_) mailbox_ = ThreadContext::current().sharedMailbox();
}

void QueuedEventSource::deliver(std::uintptr_t window, Event e) {
  std::shared_ptr<Mailbox> box;
  {
    // Queueing the event and reading the mailbox under one lock leaves no gap: either there is a
    // mailbox to wake, or next() has yet to take it and look at the queue.
    std::lock_guard lock(mutex_);
    events_.emplace_back(window, std::move(e));
    box = mailbox_;
  }
  // Before the procedure side has taken its mailbox it is not waiting: next() finds
  // the event when it first looks.
  if (box) box->wake();
}

void QueuedEventSource::answer(std::uint64_t question, unsigned button) {
  {
    std::lock_guard lock(mutex_);
    answers_[question] = button;
  }
  // Waiters for messages and files share this condition, so all are woken and each checks for its
  // own id.
  answered_.notify_all();
}

void QueuedEventSource::answerFile(std::uint64_t question, std::optional<std::string> path) {
  {
    std::lock_guard lock(mutex_);
    files_[question] = std::move(path);
  }
  answered_.notify_all();
}

void QueuedEventSource::noteTyping(std::uintptr_t window, int control, std::optional<std::string> text) {
  std::lock_guard lock(mutex_);
  if (text)
    typed_[window][control] = std::move(*text);
  else if (auto held = typed_.find(window); held != typed_.end())
    held->second.erase(control);
}

std::vector<EventSource::Typed> QueuedEventSource::typing(const Window& window) {
  std::vector<Typed> out;
  std::lock_guard lock(mutex_);
  if (auto held = typed_.find(reinterpret_cast<std::uintptr_t>(&window)); held != typed_.end())
    for (const auto& [control, text] : held->second) out.push_back({control, text});
  return out;
}

void QueuedEventSource::publish(ViewUpdate::Kind kind, Window& w) {
  takeMailbox();
  ViewUpdate u;
  u.kind = kind;
  u.window = reinterpret_cast<std::uintptr_t>(&w);
  WindowManager* m = ThreadContext::current().active();
  // The snapshot is taken on the calling procedure thread, so the view gets a value and need not
  // touch the Window. With no active manager the procedure name is empty.
  u.snapshot = snapshot(w, m ? m->procedure() : std::string());
  view_(std::move(u));
}

void QueuedEventSource::windowOpened(Window& w) { publish(ViewUpdate::Kind::Opened, w); }
void QueuedEventSource::windowChanged(Window& w) { publish(ViewUpdate::Kind::Changed, w); }
void QueuedEventSource::windowClosed(Window& w) {
  {
    // The map is keyed by the window's address, which a later window may get again; the erase
    // keeps old text from showing up there.
    std::lock_guard lock(mutex_);
    typed_.erase(reinterpret_cast<std::uintptr_t>(&w));
  }
  publish(ViewUpdate::Kind::Closed, w);
}
void QueuedEventSource::bringToFront(Window& w) { publish(ViewUpdate::Kind::BroughtToFront, w); }

std::optional<Event> QueuedEventSource::next(Window& window, Clock::time_point deadline, Mailbox& mailbox) {
  takeMailbox();
  auto id = reinterpret_cast<std::uintptr_t>(&window);
  {
    std::lock_guard lock(mutex_);
    while (!events_.empty()) {
      auto [target, e] = std::move(events_.front());
      events_.pop_front();
      if (target == id) return e;  // events for a window that is not active are stale
    }
  }
  // Reached only with the queue drained. Even when an event ends the wait, this call returns
  // nullopt and the following call picks the event up.
  mailbox.waitUntil(deadline);
  return std::nullopt;
}

std::uint64_t QueuedEventSource::ask(ViewUpdate u) {
  takeMailbox();
  {
    std::lock_guard lock(mutex_);
    // Ids start at 1, so the default 0 in a ViewUpdate is no question's id.
    u.question = nextQuestion_++;
  }
  auto question = u.question;
  view_(std::move(u));
  return question;
}

unsigned QueuedEventSource::message(const MessageRequest& request) {
  ViewUpdate u;
  u.kind = ViewUpdate::Kind::Message;
  u.message = request;
  auto question = ask(std::move(u));
  std::unique_lock lock(mutex_);
  // The answer is stored under its id, so one that came before this wait began is found at once.
  answered_.wait(lock, [&] { return answers_.count(question) > 0; });
  unsigned button = answers_[question];
  answers_.erase(question);
  return button;
}

std::optional<std::string> QueuedEventSource::fileDialog(const FileDialogRequest& request) {
  ViewUpdate u;
  u.kind = ViewUpdate::Kind::FileDialog;
  u.file = request;
  auto question = ask(std::move(u));
  std::unique_lock lock(mutex_);
  // Tests for the key, not the value, because a stored nullopt is an answer too.
  answered_.wait(lock, [&] { return files_.count(question) > 0; });
  auto file = files_[question];
  files_.erase(question);
  return file;
}

}  // namespace vok::ui
