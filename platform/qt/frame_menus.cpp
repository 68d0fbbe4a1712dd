/*
 * Draws a list of menu items into a main window's menu bar and toolbar and reports what is chosen.
 * Each call of show compares the new list with the one kept in items_: a difference in structure
 * tears all down and builds it anew, and in both cases the hidden and disabled states are then
 * applied to the actions. The two maps, keyed by item id, link the model to the Qt objects, for
 * drawing and for look-ups from outside. The open windows are not part of the model but are asked
 * for whenever the "Window" menu is about to show.
 */
#include "platform/qt/frame_menus.h"

#include <QMenuBar>

namespace vok::qt {

namespace {

QString menuText(const std::string& s) { return QString::fromStdString(s); }

bool sameText(const ui::MenuItem& item, std::string_view nameOrText) {
  return item.name == nameOrText || item.plainText() == nameOrText;
}

}  // namespace

FrameMenus::FrameMenus(QMainWindow& frame, Choose choose, OpenWindows openWindows)
    : frame_(frame), choose_(std::move(choose)), openWindows_(std::move(openWindows)) {}

void FrameMenus::listOpenWindows(QMenu* windowMenu) {
  // actions() returns a copy of the list, so removing while looping is sound. The mark sits on the
  // separator too, so it goes with the old entries.
  for (QAction* a : windowMenu->actions())
    if (a->property("vokOpenWindow").toBool()) {
      windowMenu->removeAction(a);
      a->deleteLater();
    }
  const std::vector<OpenWindow> open = openWindows_ ? openWindows_() : std::vector<OpenWindow>{};
  int n = 0;
  for (const OpenWindow& w : open) {
    if (n == 0) windowMenu->addSeparator()->setProperty("vokOpenWindow", true);
    ++n;
    // The first nine take their number as the jump key, as window lists do.
    const QString text = n <= 9 ? QStringLiteral("&%1 %2").arg(n).arg(w.title) : w.title;
    QAction* a = windowMenu->addAction(text);
    a->setProperty("vokOpenWindow", true);
    a->setCheckable(true);
    a->setChecked(w.active);
    QObject::connect(a, &QAction::triggered, windowMenu, [choose = w.choose] {
      if (choose) choose();
    });
  }
}

// Order counts: the same items in another sequence make a rebuild. Hidden and disabled are left
// out, as applyStates can change them in place.
bool FrameMenus::sameShape(const std::vector<ui::MenuItem>& items) const {
  if (items.size() != items_.size()) return false;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const ui::MenuItem &a = items[i], &b = items_[i];
    if (a.id != b.id || a.kind != b.kind || a.parent != b.parent || a.text != b.text) return false;
  }
  return true;
}

void FrameMenus::show(const std::vector<ui::MenuItem>& items) {
  // Compared before items_ is replaced, since the old list is what the present actions were built
  // from.
  const bool rebuild = !sameShape(items);
  items_ = items;
  if (rebuild) build();
  applyStates();
}

void FrameMenus::clear() {
  frame_.menuBar()->clear();
  // Clearing the bar only takes the actions off it, so its menus are deleted here, and later, as
  // one of them may still be handling an event.
  for (QMenu* m : barMenus_) m->deleteLater();
  barMenus_.clear();
  if (toolBar_) {
    frame_.removeToolBar(toolBar_);
    toolBar_->deleteLater();
    toolBar_ = nullptr;
  }
  menus_.clear();
  actions_.clear();
}

void FrameMenus::build() {
  clear();
  toolBar_ = new QToolBar(QStringLiteral("Toolbar"), &frame_);
  toolBar_->setObjectName(QStringLiteral("FrameToolBar"));
  toolBar_->setMovable(false);
  toolBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  frame_.addToolBar(Qt::TopToolBarArea, toolBar_);
  for (const ui::MenuItem& item : items_) {
    // Finds only menus already built, so a menu must precede its contents. With no holder, an item
    // or separator is dropped and a menu goes on the bar.
    auto parent = menus_.find(item.parent);
    QMenu* holder = parent == menus_.end() ? nullptr : parent->second;
    QAction* action = nullptr;
    switch (item.kind) {
      case ui::MenuKind::Menu: {
        QMenu* m =
            holder ? holder->addMenu(menuText(item.text)) : frame_.menuBar()->addMenu(menuText(item.text));
        if (!holder) barMenus_.push_back(m);
        if (!holder && item.plainText() == "Window")
          QObject::connect(m, &QMenu::aboutToShow, m, [this, m] { listOpenWindows(m); });
        menus_[item.id] = m;
        action = m->menuAction();
        break;
      }
      case ui::MenuKind::Separator:
        if (holder) action = holder->addSeparator();
        break;
      case ui::MenuKind::Item:
        if (holder) action = holder->addAction(menuText(item.text));
        break;
      case ui::MenuKind::ToolButton:
        action = toolBar_->addAction(menuText(item.text));
        action->setToolTip(menuText(item.text));
        break;
    }
    if (!action) continue;
    action->setStatusTip(menuText(item.message));
    actions_[item.id] = action;
    if (item.kind == ui::MenuKind::Item || item.kind == ui::MenuKind::ToolButton) {
      const int id = item.id;
      // Looked up by id when triggered, so choose_ gets the item as last shown, not as first
      // built. With the toolbar as context, the connection ends when that toolbar is deleted.
      QObject::connect(action, &QAction::triggered, toolBar_, [this, id] {
        for (const ui::MenuItem& i : items_)
          if (i.id == id) return choose_(i);
      });
    }
  }
}

void FrameMenus::applyStates() {
  for (const ui::MenuItem& item : items_) {
    auto it = actions_.find(item.id);
    if (it == actions_.end()) continue;
    it->second->setVisible(!item.hidden);
    it->second->setEnabled(!item.disabled);
  }
}

void FrameMenus::setEnabled(bool enabled) {
  frame_.menuBar()->setEnabled(enabled);
  if (toolBar_) toolBar_->setEnabled(enabled);
}

QMenu* FrameMenus::menu(std::string_view text) const {
  for (const ui::MenuItem& item : items_)
    if (item.kind == ui::MenuKind::Menu && item.parent == 0 && sameText(item, text)) {
      auto it = menus_.find(item.id);
      return it == menus_.end() ? nullptr : it->second;
    }
  return nullptr;
}

// A name match beats a text match. Among equal texts the first wins, unless it is hidden and a
// later one is not: a hidden "Save" in a menu yields to a visible "Save" button.
QAction* FrameMenus::action(std::string_view nameOrText) const {
  const ui::MenuItem* found = nullptr;
  for (const ui::MenuItem& item : items_)
    if (item.name == nameOrText) found = found ? found : &item;
  if (!found)
    for (const ui::MenuItem& item : items_)
      if (item.plainText() == nameOrText && (!found || (found->hidden && !item.hidden))) found = &item;
  if (!found) return nullptr;
  auto it = actions_.find(found->id);
  return it == actions_.end() ? nullptr : it->second;
}

}  // namespace vok::qt
