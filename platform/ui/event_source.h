#pragma once
// Where a window's events come from and where its state is shown. Two kinds exist: the
// scripted source (tests and headless runs) and a renderer (people). Each thread that
// runs windows has one; the runtime calls it only on that thread.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/message_sink.h"
#include "platform/ui/event.h"

namespace vok::ui {

class Window;
class Mailbox;

using Clock = std::chrono::steady_clock;

struct MessageRequest {
  std::string caption;
  std::string text;  // '|' breaks the line
  Icon icon = Icon::None;
  unsigned buttons = Button::Ok;
  unsigned defaultButton = Button::Ok;
};

struct FileDialogRequest {
  std::string title;
  std::string folder;
  std::string filter;  // "PDF files|*.pdf|All files|*.*"
  bool save = false;
};

class EventSource {
 public:
  virtual ~EventSource() = default;

  // A window opened (it is now the active one), changed after an event, or closed.
  virtual void windowOpened(Window&) {}
  virtual void windowChanged(Window&) {}
  virtual void windowClosed(Window&) {}
  // The open `window` comes in front of every other window (it is about to ask its
  // operator about itself).
  virtual void bringToFront(Window&) {}

  // The next event for the active `window`. Returns nullopt when `deadline` (the
  // window's next timer tick) passed first, or when `mailbox` received a posted event;
  // a source that has to wait waits on the mailbox (Mailbox::waitUntil), so that
  // events from other threads wake it.
  virtual std::optional<Event> next(Window& window, Clock::time_point deadline, Mailbox& mailbox) = 0;

  // Shows a message window and returns the button chosen.
  virtual unsigned message(const MessageRequest& request) = 0;

  // A file dialog; nullopt when cancelled.
  virtual std::optional<std::string> fileDialog(const FileDialogRequest&) { return std::nullopt; }

  // Text the operator is typing into entries of `window` and has not left yet (a
  // renderer holds it until the entry is left or another control of the window is
  // used): the entry's id and what it shows. The runtime takes it into the window when
  // the window is asked to close, so that a form asks about it as about any change.
  struct Typed {
    int control = 0;
    std::string text;
  };
  virtual std::vector<Typed> typing(const Window&) { return {}; }
};

}  // namespace vok::ui
