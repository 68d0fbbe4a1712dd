#pragma once
// A plain copy of what a window shows: its title and controls with their texts and
// states, and its lists' rows. Event sources record them; a renderer on another thread
// receives them instead of reading the live window.
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/frame_menu.h"
#include "platform/ui/list_model.h"

namespace vok::ui {

class Window;

struct ControlSnapshot {
  int id = 0;
  ControlKind kind = ControlKind::String;
  std::string name, text, value, tip, picture;
  Geometry at;
  int parent = 0;
  bool hidden = false, disabled = false, readOnly = false, skip = false, isDefault = false;
  Color fontColor = kNoColor, background = kNoColor;
  std::vector<std::string> choices;
};

struct ListSnapshot {
  std::string name;  // the list control's name
  std::vector<ListColumn> columns;
  std::vector<ListRow> rows;
  int selected = -1;
  bool moreBefore = false, moreAfter = false;
  std::vector<std::string> texts() const;  // each row's cell texts joined by '|'
};

struct WindowSnapshot {
  std::string procedure;
  std::string title;
  Geometry at;
  int focus = 0;
  std::vector<ControlSnapshot> controls;
  std::vector<ListSnapshot> lists;
  std::vector<MenuItem> menu;  // a frame's menus and toolbar buttons, in order

  const ControlSnapshot* control(std::string_view nameOrText) const;
  const ListSnapshot* list(std::string_view name) const;
};

WindowSnapshot snapshot(const Window& window, std::string procedure = {});

}  // namespace vok::ui
