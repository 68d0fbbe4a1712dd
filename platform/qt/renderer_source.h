#pragma once
// The event source of one procedure thread whose windows the Qt renderer shows. It
// wraps the runtime's queued source, which takes the procedure thread's mailbox when
// that thread first uses it.
//
// The GUI thread delivers events only to windows that are still open: once the
// procedure side has published a window's close, its thread may end, and nothing of it
// is touched again.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "platform/ui/queued_event_source.h"

namespace vok::qt {

class RendererSource final : public ui::EventSource {
 public:
  // Receives every update, on the procedure thread, with the source to answer through.
  using View = std::function<void(const std::shared_ptr<RendererSource>&, ui::ViewUpdate)>;
  static std::shared_ptr<RendererSource> make(View view);

  // GUI side, any thread.
  bool deliver(std::uintptr_t window, ui::Event e);  // false: the window is closed
  void answer(std::uint64_t question, unsigned button);
  void answerFile(std::uint64_t question, std::optional<std::string> path);
  // What the operator is typing into an entry of the open `window` and has not left.
  void noteTyping(std::uintptr_t window, int control, std::optional<std::string> text);

  // Procedure side.
  void windowOpened(ui::Window& w) override;
  void windowChanged(ui::Window& w) override;
  void windowClosed(ui::Window& w) override;
  void bringToFront(ui::Window& w) override;
  std::optional<ui::Event> next(ui::Window& window, ui::Clock::time_point deadline,
                                ui::Mailbox& mailbox) override;
  unsigned message(const ui::MessageRequest& request) override;
  std::optional<std::string> fileDialog(const ui::FileDialogRequest& request) override;
  std::vector<Typed> typing(const ui::Window& window) override;

 private:
  explicit RendererSource(View view) : view_(std::move(view)) {}
  ui::QueuedEventSource& queued() { return *queued_; }

  View view_;
  std::weak_ptr<RendererSource> self_;
  std::mutex mutex_;
  std::unique_ptr<ui::QueuedEventSource> queued_;
  std::set<std::uintptr_t> open_;
};

}  // namespace vok::qt
