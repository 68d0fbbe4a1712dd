#pragma once
// The event source of a procedure thread whose windows a renderer shows on another
// thread (the GUI thread). The two sides exchange queued messages only: the procedure
// thread publishes snapshots of its windows and message or file requests through the
// view callback; the GUI thread sends events and answers back. Neither side ever reads
// the other's objects.
//
// A Qt renderer wraps the view callback in a queued call onto the GUI thread, turns
// snapshots into widgets, and calls deliver() and answer() from its widgets' signals.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/event_source.h"
#include "platform/ui/window_snapshot.h"

namespace vok::ui {

struct ViewUpdate {
  enum class Kind { Opened, Changed, Closed, BroughtToFront, Message, FileDialog } kind = Kind::Changed;
  std::uintptr_t window = 0;   // which window (stable while it is open)
  WindowSnapshot snapshot;     // Opened, Changed, Closed
  std::uint64_t question = 0;  // Message, FileDialog: the id to answer with
  MessageRequest message;
  FileDialogRequest file;
};

class QueuedEventSource : public EventSource {
 public:
  using View = std::function<void(ViewUpdate)>;
  // `mailbox` is the procedure thread's (ThreadContext::sharedMailbox()); without one
  // the source takes the mailbox of the thread that first uses it on the procedure side,
  // so that it can be made before that thread exists. The share keeps the mailbox alive
  // after its thread ends.
  explicit QueuedEventSource(View view, std::shared_ptr<Mailbox> mailbox = nullptr);

  // GUI side, any thread: an event for `window` (dropped when that window is no
  // longer the active one), and answers to questions.
  void deliver(std::uintptr_t window, Event e);
  void answer(std::uint64_t question, unsigned button);
  void answerFile(std::uint64_t question, std::optional<std::string> path);
  // What the operator is typing into `control` of `window` and has not left yet
  // (nullopt: nothing any more, the entry was left or shows the runtime's value again).
  void noteTyping(std::uintptr_t window, int control, std::optional<std::string> text);

  // Procedure side.
  void windowOpened(Window& w) override;
  void windowChanged(Window& w) override;
  void windowClosed(Window& w) override;
  void bringToFront(Window& w) override;
  std::optional<Event> next(Window& window, Clock::time_point deadline, Mailbox& mailbox) override;
  unsigned message(const MessageRequest& request) override;
  std::optional<std::string> fileDialog(const FileDialogRequest& request) override;
  std::vector<Typed> typing(const Window& window) override;

 private:
  void publish(ViewUpdate::Kind kind, Window& w);
  void takeMailbox();               // procedure side: the calling thread's, when none is held yet
  std::uint64_t ask(ViewUpdate u);  // publishes a question; returns the id it is answered by
  View view_;
  std::shared_ptr<Mailbox> mailbox_;  // guarded by mutex_
  std::mutex mutex_;
  std::condition_variable answered_;
  std::deque<std::pair<std::uintptr_t, Event>> events_;
  std::uint64_t nextQuestion_ = 1;
  std::map<std::uint64_t, unsigned> answers_;
  std::map<std::uint64_t, std::optional<std::string>> files_;
  std::map<std::uintptr_t, std::map<int, std::string>> typed_;
};

}  // namespace vok::ui
