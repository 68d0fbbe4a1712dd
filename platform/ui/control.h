#pragma once
// A control of a declared window: its kind, texts, the variable it is bound to and the
// properties the window's logic sets while it runs. Plain data, so a renderer can
// draw it and the scripted event source can read it.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/binding.h"
#include "platform/ui/geometry.h"

namespace vok::ui {

enum class ControlKind {
  Prompt,  // the label of an entry
  Entry,   // one-line entry
  Text,    // multi-line entry
  Check,   // tick box
  Option,  // a group of radio buttons; its value is the chosen radio's value
  Radio,   // one radio of an option (text = caption, choices[0] = its value)
  Button,
  List,      // a list box fed by a ListModel
  DropList,  // a drop list; choices hold its entries
  Sheet,     // a tab control
  Tab,       // one tab of a sheet
  Group,     // a frame around controls
  String,    // static text
  Image,     // an image placeholder (value names the file)
  Progress,  // a thermometer; value holds 0..100
};

const char* controlKindName(ControlKind kind);

// The standard pictures of buttons without text; a renderer draws them its own way.
namespace icon {
inline constexpr const char* Close = "close";
inline constexpr const char* Previous = "previous";
inline constexpr const char* Next = "next";
inline constexpr const char* Clear = "clear";
inline constexpr const char* MoveDown = "move-down";
}  // namespace icon

// Colours as 0xRRGGBB; kNoColor leaves the renderer's default.
using Color = std::int32_t;
inline constexpr Color kNoColor = -1;
constexpr Color rgb(int r, int g, int b) { return (r << 16) | (g << 8) | b; }

// A control's typeface; an empty face and size 0 leave the renderer's default.
struct Font {
  std::string face;  // "Courier New", "Arial"
  int size = 0;      // points
  bool bold = false;
  bool italic = false;
  bool operator==(const Font&) const = default;
};

struct Control {
  int id = 0;  // 1-based position in its window (the control's equate)
  ControlKind kind = ControlKind::String;
  std::string name;     // how code and scripts name it: "OK", "SER:SERVICE", "Locator"
  std::string text;     // caption, prompt or button text ("&OK")
  std::string value;    // what the control shows: entry text, "Y"/"" of a tick box, ...
  Binding binding;      // the variable behind the value (may be unbound)
  std::string picture;  // display picture of the value ("@n10.2", "@D6", "@s20")
  std::string tip;
  // How messages name the control's field where its prompt is no name (a prompt that
  // reads on from the control before it: "are sent to channel"); empty: the prompt.
  std::string fieldName;
  Geometry at;
  int parent = 0;  // the group, tab or option holding it
  // For a window laid out by the renderer: the column, left to right from 0, that a
  // control placed directly on the window stands in (a form's groups side by side).
  int column = 0;
  // For a window laid out by the renderer: the control stands in the row of the control
  // declared before it, at its right (a code's name, a time's date, a "..." button), so a
  // prompt given to the row shows once.
  bool beside = false;
  bool hidden = false;
  bool disabled = false;
  // Why the control is disabled: the right the operator lacks or the state of the record
  // ("The job has been billed."). A renderer shows it as the control's tool tip.
  std::string disabledWhy;
  bool readOnly = false;
  bool skip = false;       // left out of tabbing
  bool isDefault = false;  // the button Enter presses
  // A password entry: a renderer echoes nothing of what is typed, and snapshots carry
  // this flag instead of the value.
  bool password = false;
  // A button of the window's toolbar row (record navigation of a form), drawn above
  // the other controls.
  bool toolbar = false;
  // A line the window writes what it is doing into (the client or job a process is at):
  // it reads on its own, so it stands across its holder without a prompt.
  bool message = false;
  // A button that shows no text shows this standard picture (icon::Close, ...) instead,
  // and its tip says what it does.
  std::string icon;
  Font font;
  Color fontColor = kNoColor;
  Color background = kNoColor;
  Color selectedFore = kNoColor;
  Color selectedBack = kNoColor;
  std::vector<std::string> choices;  // drop-list entries; a radio's value in choices[0]
  std::string trueValue = "Y";       // tick box values
  std::string falseValue;
  int list = -1;  // List: index of its model in the window's lists
  // An entry the window refused: `value` keeps what the operator typed, which its
  // variable does not hold, until the operator types something the variable takes or
  // the window's code gives the variable another value (`refusedOver` is the variable
  // as shown when the entry was refused). OK refuses such an entry again.
  bool refused = false;
  std::string refusedOver;

  // The text without its '&' accelerator marks.
  std::string plainText() const;
  // True for controls whose value the operator edits (entries, tick boxes, options,
  // drop lists): these are accepted again in the completion pass.
  bool editable() const;
  bool usable() const { return !hidden && !disabled; }
};

}  // namespace vok::ui
