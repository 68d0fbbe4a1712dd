/*
 * Passes one procedure thread's window calls on to a queued source, and hands the updates that
 * source publishes to the view callback. A window's address enters open_ before its opening is
 * announced and leaves it before its close is. The GUI side's events and typing notes are checked
 * against that set under mutex_; answers to questions go straight through.
 */
#include "platform/qt/renderer_source.h"

namespace vok::qt {

std::shared_ptr<RendererSource> RendererSource::make(View view) {
  std::shared_ptr<RendererSource> s(new RendererSource(std::move(view)));
  s->self_ = s;
  // The queued source keeps this callback and is itself owned by the object, so a shared pointer
  // here would form a cycle that never frees either. An update that comes after the last owner has
  // let go is dropped.
  auto forward = [weak = s->self_](ui::ViewUpdate u) {
    if (auto self = weak.lock()) self->view_(self, std::move(u));
  };
  s->queued_ = std::make_unique<ui::QueuedEventSource>(forward);
  return s;
}

bool RendererSource::deliver(std::uintptr_t window, ui::Event e) {
  // Held while delivering, so that the window cannot close (and its thread end) under us.
  std::lock_guard lock(mutex_);
  if (!open_.count(window)) return false;
  queued_->deliver(window, std::move(e));
  return true;
}

void RendererSource::answer(std::uint64_t question, unsigned button) { queued_->answer(question, button); }

void RendererSource::answerFile(std::uint64_t question, std::optional<std::string> path) {
  queued_->answerFile(question, std::move(path));
}

void RendererSource::noteTyping(std::uintptr_t window, int control, std::optional<std::string> text) {
  std::lock_guard lock(mutex_);
  if (open_.count(window)) queued_->noteTyping(window, control, std::move(text));
}

std::vector<ui::EventSource::Typed> RendererSource::typing(const ui::Window& window) {
  return queued().typing(window);
}

void RendererSource::windowOpened(ui::Window& w) {
  auto& q = queued();
  {
    std::lock_guard lock(mutex_);
    open_.insert(reinterpret_cast<std::uintptr_t>(&w));
  }
  q.windowOpened(w);
}

void RendererSource::windowChanged(ui::Window& w) { queued().windowChanged(w); }

void RendererSource::bringToFront(ui::Window& w) { queued().bringToFront(w); }

void RendererSource::windowClosed(ui::Window& w) {
  auto& q = queued();
  {
    // Waits for a deliver() in progress; later ones return false. The lock ends before the close
    // is published, since a view calling deliver() from its callback would lock mutex_ twice.
    std::lock_guard lock(mutex_);
    open_.erase(reinterpret_cast<std::uintptr_t>(&w));
  }
  q.windowClosed(w);
}

std::optional<ui::Event> RendererSource::next(ui::Window& window, ui::Clock::time_point deadline,
                                              ui::Mailbox& mailbox) {
  return queued().next(window, deadline, mailbox);
}

unsigned RendererSource::message(const ui::MessageRequest& request) { return queued().message(request); }

std::optional<std::string> RendererSource::fileDialog(const ui::FileDialogRequest& request) {
  return queued().fileDialog(request);
}

}  // namespace vok::qt
