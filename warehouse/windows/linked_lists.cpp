/*
 * Keeps a chain of lists in step, so that a new highlight, an edit or a reset in one list reloads
 * those below it. The order is top to bottom, because each filter depends on the row highlighted
 * in the list above. The event handlers and callChild change a list first and then leave the rest
 * to reloadChildren.
 */
#include "warehouse/windows/linked_lists.h"

#include "platform/ui/request.h"

namespace vok::wh {

using namespace vok::ui;

bool LinkedListWindow::parentSelected(std::size_t i) {
  // Child 0 follows the window's own list, child 2 follows child 1.
  RowSource& above = i == 0 ? rows() : *children_[i - 1].rows;
  return above.hasSelection();
}

void LinkedListWindow::reloadChildren(std::size_t from) {
  for (std::size_t i = from; i < children_.size(); ++i) {
    ChildList& c = children_[i];
    const bool selected = parentSelected(i);
    c.filter(selected);
    c.rows->load();
    // Has to happen before the next turn of the loop, whose filter reads this row from the table's
    // buffer.
    if (c.rows->hasSelection()) c.rows->select(window().listOf(*c.list).selected);
  }
  window().display();
}

int LinkedListWindow::init() {
  std::vector<table::RelationAccess*> relations;
  for (auto& c : children_)
    if (c.relation) relations.push_back(c.relation);
  openTables(relations);
  const int level = ListWindow::init();
  if (level == Level::Benign) {
    if (rows().hasSelection()) rows().select(window().listOf(window().control(window().focus)).selected);
    reloadChildren();
  }
  return level;
}

int LinkedListWindow::takeEvent(const Event& e) {
  // A new selection is passed on even when a child took it, so that takeNewSelection can reload
  // the lists below.
  for (auto& c : children_)
    if (c.rows->takeEvent(e) && e.kind != EventKind::NewSelection) return Level::Notify;
  return ListWindow::takeEvent(e);
}

int LinkedListWindow::takeNewSelection(Control& c, const Event& e) {
  for (std::size_t i = 0; i < children_.size(); ++i)
    if (c.id == children_[i].list->id) {
      children_[i].rows->select(e.row);
      // The clicked list keeps its rows: a click in child 0 reloads from child 1 down.
      reloadChildren(i + 1);
      return Level::Benign;
    }
  const int level = ListWindow::takeNewSelection(c, e);
  reloadChildren();
  return level;
}

int LinkedListWindow::callChild(std::size_t i, int req) {
  ChildList& c = children_.at(i);
  if (!c.form) return response::Cancelled;
  if (req == request::Insert) {
    if (!parentSelected(i)) return response::Cancelled;  // nothing to add it to
    if (c.rows->access().primeRecord() != Level::Benign) return response::Cancelled;
  } else if (!c.rows->fetchSelected()) {
    return response::Cancelled;
  }
  GLOBALREQUEST = static_cast<std::uint8_t>(req);
  c.form();
  // Copied at once, since afterForm may run another form that overwrites the global.
  const int answer = GLOBALRESPONSE;
  if (answer == response::Completed) {
    if (req == request::Insert) c.rows->reselectBuffer();
    c.rows->load();
    reloadChildren(i + 1);
  }
  // Runs after a cancelled form as well, but not after the early returns above.
  if (c.afterForm) c.afterForm(req);
  window().display();
  return answer;
}

int LinkedListWindow::takeAccepted(Control& c) {
  for (std::size_t i = 0; i < children_.size(); ++i) {
    const auto& b = children_[i].buttons;
    // A child may lack some of its buttons, so each pointer is tested before its id is compared.
    const int req = b.insert && c.id == b.insert->id   ? request::Insert
                    : b.change && c.id == b.change->id ? request::Change
                    : b.remove && c.id == b.remove->id ? request::Delete
                                                       : request::None;
    if (req != request::None) {
      callChild(i, req);
      return Level::Notify;
    }
  }
  const int level = ListWindow::takeAccepted(c);
  reloadChildren();
  return level;
}

void LinkedListWindow::reset(bool force) {
  ListWindow::reset(force);
  if (!acceptingAll()) reloadChildren();
}

}  // namespace vok::wh
