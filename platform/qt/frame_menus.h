#pragma once
// A frame window's menus and toolbar as the main window's QMenuBar and QToolBar, drawn
// from the menu model in the frame's snapshot: hidden items are not shown, disabled
// ones are greyed, and choosing an item or button hands the item to `choose` (the
// renderer sends it to the frame as the menu command a script's chooseMenu sends).
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>
#include <functional>
#include <map>
#include <string_view>
#include <vector>

#include "platform/ui/frame_menu.h"

namespace vok::qt {

class FrameMenus {
 public:
  using Choose = std::function<void(const ui::MenuItem&)>;
  // The open windows the "Window" menu lists below its own items: each one's title,
  // whether it is the active one, and what choosing it does.
  struct OpenWindow {
    QString title;
    bool active = false;
    std::function<void()> choose;
  };
  using OpenWindows = std::function<std::vector<OpenWindow>()>;
  FrameMenus(QMainWindow& frame, Choose choose, OpenWindows openWindows = {});

  // Draws `items`; when only their states changed, the drawn ones are updated in place
  // (an open menu stays open).
  void show(const std::vector<ui::MenuItem>& items);
  void clear();
  // The whole bar and toolbar take input or not (another window of the frame's thread
  // is on top).
  void setEnabled(bool enabled);

  // A menu of the bar by its text without '&' (null when there is none).
  QMenu* menu(std::string_view text) const;
  // An item's or button's action by the item's name, else its text without '&'.
  QAction* action(std::string_view nameOrText) const;
  QToolBar* toolBar() const { return toolBar_; }

 private:
  void build();
  // The open windows, listed afresh each time the "Window" menu opens.
  void listOpenWindows(QMenu* windowMenu);
  void applyStates();
  bool sameShape(const std::vector<ui::MenuItem>& items) const;

  QMainWindow& frame_;
  Choose choose_;
  OpenWindows openWindows_;
  QToolBar* toolBar_ = nullptr;
  std::vector<ui::MenuItem> items_;
  std::map<int, QMenu*> menus_;      // by item id
  std::vector<QMenu*> barMenus_;     // the bar's own menus (their sub-menus go with them)
  std::map<int, QAction*> actions_;  // every item by id (a menu's own action too)
};

}  // namespace vok::qt
