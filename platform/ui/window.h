#pragma once
// A window declared as data: its title, geometry, timer, alerted keys and controls.
// Procedures build one, the window manager runs it, event sources read it. Controls
// keep their place for the window's life, so references to them stay valid.
#include <deque>
#include <set>
#include <string>
#include <string_view>

#include "platform/ui/control.h"
#include "platform/ui/frame_menu.h"
#include "platform/ui/keys.h"
#include "platform/ui/list_model.h"

namespace vok::ui {

class Window {
 public:
  explicit Window(std::string title = {}, Geometry at = {});
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  std::string title;
  // What the window is and which record it shows ("Job Record 10042"), where its title
  // is a generic one ("View Record"); renderers show it after the title.
  std::string subject;
  Geometry at;  // position and size; the designed size until restored
  int designedWidth = 0, designedHeight = 0;
  // The least size the operator may give the window (0: whatever its controls need).
  int minWidth = 0, minHeight = 0;
  int timer = 0;         // hundredths of a second between timer events, 0 = none
  std::set<Key> alerts;  // keys the window wants as AlertKey events
  int focus = 0;         // the control with the focus, 0 = none
  std::string status;    // status-bar text
  FrameMenu menu;        // a frame's menu bar and toolbar (empty for other windows)

  // Declaring controls. Each returns the control, to set further properties on.
  Control& add(ControlKind kind, std::string name, std::string text = {});
  Control& prompt(std::string name, std::string text);
  Control& entry(std::string name, Binding binding, std::string picture = {});
  Control& text(std::string name, Binding binding);
  Control& check(std::string name, std::string text, Binding binding, std::string on = "Y",
                 std::string off = "");
  Control& option(std::string name, std::string text, Binding binding);
  Control& radio(Control& option, std::string name, std::string text, std::string value);
  Control& dropList(std::string name, Binding binding, std::vector<std::string> choices = {});
  Control& button(std::string name, std::string text);
  // A button showing a standard picture (icon::Close, ...) and no text; `tip` says what it does.
  Control& iconButton(std::string name, std::string icon, std::string tip);
  Control& list(std::string name, std::vector<ListColumn> columns = {});
  Control& string(std::string name, std::string text);
  // Text the window shows of a variable, through a picture; the operator cannot edit it.
  Control& displayString(std::string name, Binding binding, std::string picture);
  // A display string that is the window's message or progress line (Control::message).
  Control& messageLine(std::string name, Binding binding, std::string picture);
  Control& image(std::string name, std::string file = {});
  Control& progress(std::string name);
  Control& group(std::string name, std::string text);
  Control& sheet(std::string name);
  Control& tab(Control& sheet, std::string name, std::string text);

  // Finding controls: by name, then by text without '&' (case-insensitive). Null when
  // there is none.
  Control* find(std::string_view nameOrText);
  const Control* find(std::string_view nameOrText) const;
  Control& operator[](std::string_view nameOrText);  // throws when absent
  Control& control(int id);
  const Control& control(int id) const;
  int count() const { return static_cast<int>(controls_.size()); }
  std::deque<Control>& controls() { return controls_; }
  const std::deque<Control>& controls() const { return controls_; }

  ListModel& listOf(Control& list);
  const ListModel& listOf(const Control& list) const;
  std::deque<ListModel>& lists() { return lists_; }
  const std::deque<ListModel>& lists() const { return lists_; }

  // Variables into the controls (every bound control, or one).
  void display();
  void display(Control& c);
  // A control's shown value into its variable; false when the text cannot be read or
  // does not fit the variable, and then `why` (when given) says why, naming the field
  // ("Items/Parcels must be a whole number from -32768 to 32767."). A control still
  // showing its variable as displayed leaves the variable as it is, so a value the
  // operator did not touch is never re-read through its picture.
  bool update(Control& c, std::string* why = nullptr);
  void updateAll();
  // Entries holding text the window refused give it up, and show their variables at the
  // next display: the window's code set them anew (a clear of the selection), whatever
  // they held before.
  void forgetRefused();
  // Puts a value into a control as if typed, and into its variable.
  bool setValue(Control& c, std::string_view value, std::string* why = nullptr);
  // How messages name a control's field: its field name when given, else its prompt's
  // text, else the control's name.
  std::string label(const Control& c) const;
  // How the window names field `field` (0-based) of `table` where it shows it: the
  // prompt of the control bound to it; empty where it shows none with a prompt.
  std::string shownName(const table::TableMeta& table, int field) const;

  // Changes made through these count as "the window changed" for renderers.
  void hide(Control& c, bool on = true) { c.hidden = on; }
  // A control is disabled for a reason the operator can read (see Control::disabledWhy);
  // enabling it again forgets the reason.
  void disable(Control& c, bool on, std::string why) {
    c.disabled = on;
    c.disabledWhy = on ? std::move(why) : std::string();
  }
  void disable(Control& c, std::string why) { disable(c, true, std::move(why)); }
  void enable(Control& c) { disable(c, false, {}); }
  void readOnlyAll(bool on = true);

 private:
  // The value a tick box shows for its variable now.
  static std::string shownTick(const Control& c);

  std::deque<Control> controls_;
  std::deque<ListModel> lists_;
};

}  // namespace vok::ui
