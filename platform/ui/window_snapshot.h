#pragma once
// A plain copy of what a window shows: its title and controls with their texts and
// states, and its lists' rows. Event sources record them; a renderer on another thread
// receives them instead of reading the live window.
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/frame_menu.h"
#include "platform/ui/keys.h"
#include "platform/ui/list_model.h"

namespace vok::ui {

class Window;

struct ControlSnapshot {
  int id = 0;
  ControlKind kind = ControlKind::String;
  std::string name, text, value, tip, picture;
  std::string disabledWhy;  // the reason of a disabled control
  Geometry at;
  int parent = 0;
  int column = 0;
  bool beside = false;
  bool hidden = false, disabled = false, readOnly = false, skip = false, isDefault = false;
  bool password = false;  // a password entry: `value` is always empty
  bool toolbar = false;
  bool message = false;  // the window's message or progress line (Control::message)
  std::string icon;      // a button's standard picture
  Font font;
  Color fontColor = kNoColor, background = kNoColor;
  Color selectedFore = kNoColor, selectedBack = kNoColor;
  std::vector<std::string> choices;
  std::string trueValue, falseValue;  // tick boxes
};

struct ListSnapshot {
  std::string name;  // the list control's name
  std::vector<ListColumn> columns;
  std::vector<ListRow> rows;
  int selected = -1;
  int sortColumn = -1;  // -1 = none
  bool descending = false;
  bool moreBefore = false, moreAfter = false;
  int pageRows = 0;
  std::vector<std::string> texts() const;  // each row's cell texts joined by '|'
};

struct WindowSnapshot {
  std::string procedure;
  std::string title;
  std::string subject;  // shown after the title (Window::subject)
  Geometry at;
  int minWidth = 0, minHeight = 0;  // the least size the operator may give it, 0 = any
  int focus = 0;
  std::vector<ControlSnapshot> controls;
  std::vector<ListSnapshot> lists;
  std::vector<MenuItem> menu;  // a frame's menus and toolbar buttons, in order
  std::set<Key> alerts;        // keys the window takes as AlertKey events

  const ControlSnapshot* control(std::string_view nameOrText) const;
  const ListSnapshot* list(std::string_view name) const;
};

WindowSnapshot snapshot(const Window& window, std::string procedure = {});

}  // namespace vok::ui
