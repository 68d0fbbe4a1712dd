/*
 * Lets the operator pick one row of an SqlList and answers the caller through globals. init takes
 * the request and loads the list, each new selection puts that row's fetched fields into the
 * table's buffer, and choose reads the row whole before closing. The Select button, Enter and a
 * double click all end in choose; the response it sets goes out in kill.
 */
#include "platform/ui/patterns/select_window.h"

#include "platform/ui/request.h"

namespace vok::ui {

SelectWindow::SelectWindow(std::string procedure, Window& window, table::RelationAccess& relation,
                           SqlList& list, Control& listControl, Control& selectButton, Control& leaveButton)
    : WindowManager(std::move(procedure), window),
      relation_(relation),
      list_(list),
      listControl_(listControl),
      select_(selectButton),
      leave_(leaveButton) {}

int SelectWindow::init() {
  setRequest(GLOBALREQUEST);
  // The request is taken once and cleared, so that a window opened from here does not start with
  // it.
  GLOBALREQUEST = 0;
  GLOBALRESPONSE = 0;
  relationOpened_ = relation_.open() == Level::Benign;
  bool selecting = request() != request::None;
  select_.hidden = !selecting;
  select_.isDefault = selecting;
  for (Key k : {Key::Enter, Key::MouseLeft2, Key::Esc}) window().alerts.insert(k);
  int level = open();
  list_.load();
  window().focus = listControl_.id;
  return level;
}

int SelectWindow::kill() {
  if (relationOpened_) relation_.close();
  relationOpened_ = false;
  WindowManager::kill();
  GLOBALRESPONSE = static_cast<std::uint8_t>(response());
  return Level::Benign;
}

int SelectWindow::takeEvent(const Event& e) {
  // A new selection bypasses the list's own handling and reaches takeNewSelection through the base
  // class.
  if (e.kind != EventKind::NewSelection && list_.takeEvent(e)) return Level::Notify;
  return WindowManager::takeEvent(e);
}

int SelectWindow::choose() {
  // The whole row, read again from the table, is what the caller finds in its buffer.
  closeWindow(list_.hasSelection() && list_.fetchSelected() ? response::Completed : response::Cancelled);
  return Level::Benign;
}

int SelectWindow::takeAccepted(Control& c) {
  if (c.id == select_.id) return choose();
  if (c.id == leave_.id) {
    closeWindow(response::Cancelled);
    return Level::Benign;
  }
  return WindowManager::takeAccepted(c);
}

int SelectWindow::takeNewSelection(Control& c, const Event& e) {
  if (c.id == listControl_.id) {
    list_.select(e.row);
    return Level::Benign;
  }
  return WindowManager::takeNewSelection(c, e);
}

int SelectWindow::takeAlertKey(Key key, Control* focus) {
  switch (key) {
    case Key::MouseLeft2:
    case Key::Enter:
      // The hidden Select button doubles as the sign that nothing was requested: Enter and double
      // click then go on to the base class.
      if (!select_.hidden) return choose();
      break;
    case Key::Esc:
      closeWindow(response::Cancelled);
      return Level::Notify;
    default:
      break;
  }
  return WindowManager::takeAlertKey(key, focus);
}

}  // namespace vok::ui
