/*
 * Turns a control's caption into plain text, tells which kinds of control count as editable, and
 * gives control kinds, keys and events a readable name. Nothing here changes a control or keeps
 * state, so the functions can be called in any order. The name functions return string literals,
 * which last as long as the program and are not the caller's to free.
 */
#include "platform/ui/control.h"

#include "platform/ui/event.h"

namespace vok::ui {

// Drops the '&' marks from `text` and turns a doubled "&&" into one '&': "Save && E&xit" gives
// "Save & Exit". A lone '&' at the very end is dropped too.
std::string Control::plainText() const {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      // The comma puts both steps under the `if`: the second '&' of a pair is skipped here, or the
      // next pass would take it for a mark of its own. So "&&&x" gives "&x".
      if (i + 1 < text.size() && text[i + 1] == '&') out.push_back('&'), ++i;
      continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

// A kind not listed here is not editable, Radio included although Option is; a new kind stays so
// until it is added.
bool Control::editable() const {
  switch (kind) {
    case ControlKind::Entry:
    case ControlKind::Text:
    case ControlKind::Check:
    case ControlKind::Option:
    case ControlKind::DropList:
      return true;
    default:
      return false;
  }
}

const char* controlKindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::Prompt:
      return "prompt";
    case ControlKind::Entry:
      return "entry";
    case ControlKind::Text:
      return "text";
    case ControlKind::Check:
      return "check";
    case ControlKind::Option:
      return "option";
    case ControlKind::Radio:
      return "radio";
    case ControlKind::Button:
      return "button";
    case ControlKind::List:
      return "list";
    case ControlKind::DropList:
      return "droplist";
    case ControlKind::Sheet:
      return "sheet";
    case ControlKind::Tab:
      return "tab";
    case ControlKind::Group:
      return "group";
    case ControlKind::String:
      return "string";
    case ControlKind::Image:
      return "image";
    case ControlKind::Progress:
      return "progress";
  }
  // Reached only by a value no case names; with no default above, a compiler can warn when a new
  // kind lacks its name.
  return "?";
}

// Key::None gives "None", not an empty text, so a caller cannot test for no key by emptiness.
const char* keyName(Key key) {
  switch (key) {
    case Key::None:
      return "None";
    case Key::Enter:
      return "Enter";
    case Key::Esc:
      return "Esc";
    case Key::Tab:
      return "Tab";
    case Key::Insert:
      return "Insert";
    case Key::Delete:
      return "Delete";
    case Key::MouseLeft2:
      return "MouseLeft2";
    case Key::CtrlF8:
      return "Ctrl+F8";
    case Key::CtrlH:
      return "Ctrl+H";
    case Key::CtrlApostrophe:
      return "Ctrl+'";
    case Key::Up:
      return "Up";
    case Key::Down:
      return "Down";
    case Key::PageUp:
      return "PageUp";
    case Key::PageDown:
      return "PageDown";
    case Key::Home:
      return "Home";
    case Key::End:
      return "End";
    case Key::F2:
      return "F2";
  }
  return "?";
}

const char* eventName(EventKind kind) {
  switch (kind) {
    case EventKind::Accepted:
      return "Accepted";
    case EventKind::NewSelection:
      return "NewSelection";
    case EventKind::Selected:
      return "Selected";
    case EventKind::AlertKey:
      return "AlertKey";
    case EventKind::ScrollDown:
      return "ScrollDown";
    case EventKind::ScrollUp:
      return "ScrollUp";
    case EventKind::HeaderClicked:
      return "HeaderClicked";
    case EventKind::Completed:
      return "Completed";
    case EventKind::CloseWindow:
      return "CloseWindow";
    case EventKind::Timer:
      return "Timer";
    case EventKind::GainFocus:
      return "GainFocus";
    case EventKind::Moved:
      return "Moved";
    case EventKind::Resized:
      return "Resized";
    case EventKind::Refresh:
      return "Refresh";
    case EventKind::Posted:
      return "Posted";
    case EventKind::Abort:
      return "Abort";
  }
  // As with the other names, a value without a case gives "?", never null.
  return "?";
}

}  // namespace vok::ui
