#pragma once
// The menu bar and toolbar of a frame window, as plain data: each item has its text,
// the procedure it starts (with its one text argument, when it takes one), whether it
// runs on a new thread or on the frame's own thread, and its hidden and disabled state.
// The frame's logic changes the states; a renderer draws the items from the window's
// snapshot and reports a chosen item as a posted event (menuCommand()), which is also
// how scripts choose items.
#include <deque>
#include <string>
#include <string_view>

#include "platform/ui/event.h"

namespace vok::ui {

class ScriptedEventSource;

enum class MenuKind {
  Menu,        // a menu of the bar, or a sub-menu of a menu
  Item,        // a command
  Separator,   // a line between commands
  ToolButton,  // a toolbar button (text = its tip)
};

enum class RunOn {
  NewThread,    // the procedure starts on a thread of its own
  FrameThread,  // the procedure is called on the frame's thread, which waits for it
  Standard,     // the window system's own action (clipboard, printer set-up, arranging)
};

struct MenuItem {
  int id = 0;  // 1-based position in the frame's menu
  MenuKind kind = MenuKind::Item;
  std::string name;       // unique within the menu: the procedure's name, else the text
  std::string text;       // "&Working", "Unallocated Jobs"; a button's tip
  std::string procedure;  // what it starts; empty for menus and standard actions
  bool hasArgument = false;
  std::string argument;  // the one text argument passed to the procedure
  std::string message;   // the status-bar text while the item is highlighted
  std::string icon;      // a toolbar button's icon file
  std::string mark;      // the application's own mark (which edition or option shows it)
  int parent = 0;        // the menu holding it; 0 = the bar (or the toolbar)
  RunOn runOn = RunOn::NewThread;
  bool hidden = false;
  bool disabled = false;

  std::string plainText() const;  // without '&'
};

class FrameMenu {
 public:
  // Adds a menu to the bar (parent 0) or a sub-menu to `parent`; returns it.
  MenuItem& addMenu(std::string text, int parent = 0, std::string message = {});
  // Adds a command to `menu`; the name defaults to the procedure's, else the text.
  MenuItem& addItem(int menu, std::string text, std::string procedure = {}, RunOn runOn = RunOn::NewThread);
  MenuItem& addSeparator(int menu);
  MenuItem& addButton(std::string tip, std::string icon, std::string procedure = {});

  // By name; else the first item showing `text` (both without '&', any case)
  // that is shown, else the first at all. Null when there is none.
  MenuItem* find(std::string_view nameOrText);
  const MenuItem* find(std::string_view nameOrText) const;
  MenuItem* byId(int id);
  const MenuItem* byId(int id) const;

  // True when the item and every menu above it are not hidden.
  bool shown(const MenuItem& item) const;
  // Shown and neither it nor a menu above it disabled.
  bool usable(const MenuItem& item) const;

  std::deque<MenuItem>& items() { return items_; }
  const std::deque<MenuItem>& items() const { return items_; }
  bool empty() const { return items_.empty(); }

 private:
  MenuItem& add(MenuItem item);
  std::deque<MenuItem> items_;
};

// A chosen item arrives at the frame as a posted event with this code and the item's
// id as text.
inline constexpr int kMenuCommand = 0x4D454E55;
Event menuCommand(const MenuItem& item);
// The item a menu command names, or null when `e` is not one (or names no item).
MenuItem* commandItem(FrameMenu& menu, const Event& e);

// A script step that chooses the item named `nameOrText` of the active window's menu
// (a problem is recorded when there is none).
ScriptedEventSource& chooseMenu(ScriptedEventSource& script, std::string nameOrText);

}  // namespace vok::ui
