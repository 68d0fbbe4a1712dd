#pragma once
// One event of a window's accept loop. Event sources (the scripted source, a renderer)
// and the runtime (timers, posted events, the refresh broadcast) make them.
#include <string>

#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"

namespace vok::ui {

enum class EventKind {
  Accepted,       // a control was accepted: typed into, pressed, ticked, chosen
  NewSelection,   // a list row (or drop-list entry) became the selected one
  Selected,       // the operator moved the focus into a control
  AlertKey,       // an alerted key was pressed (on the focus control, or the window)
  ScrollDown,     // a list was asked for its next rows
  ScrollUp,       // a list was asked for its previous rows
  HeaderClicked,  // a list column header was clicked (sort)
  Completed,      // the window's OK pass: accept every entry again, then complete
  CloseWindow,    // the window was asked to close (the logic may refuse)
  Timer,          // the window's timer ticked
  GainFocus,      // the window became the active one again (a nested window ended)
  Moved,          // the window was moved (at: its new place)
  Resized,        // the window's size changed (at: its new size; on a list: row = rows it shows)
  Refresh,        // a refresh list arrived through the refresh broadcast (text)
  Posted,         // an event posted by another thread or window (code, text)
  Abort,          // the event source gave up: the window ends as cancelled
};

struct Event {
  EventKind kind = EventKind::Posted;
  int control = 0;        // the control's id; 0 = the window itself
  bool hasValue = false;  // Accepted: `value` is what was typed or chosen
  std::string value;
  int row = -1;         // NewSelection: 0-based row of the list's rows
  int column = -1;      // HeaderClicked: 0-based column
  Key key = Key::None;  // AlertKey
  int code = 0;         // Posted: the sender's event number
  std::string text;     // Refresh: the refresh list; Posted: payload
  Geometry at;          // Moved, Resized: the window's new place or size
};

// Resized: `code` of a size the frame gave the window while arranging its windows
// (Tile); the window fills its lists to it but keeps its own size for the next opening.
inline constexpr int kArrangedSize = 1;

// CloseWindow: `code` of the close the program asks of a thread's windows as it ends.
// The thread's windows close one after another, each answering as its close box does
// (a form holding changes asks its question); one that stays open calls the program's
// close off (see CloseWatch).
inline constexpr int kProgramClosing = 2;

const char* eventName(EventKind kind);

}  // namespace vok::ui
