/*
 * Runs a window around a list of table rows, turning its buttons, keys and row choices into calls
 * of an update form. Requests and answers travel through GLOBALREQUEST, GLOBALRESPONSE and
 * VCRREQUEST, which callUpdate sets just before the form runs and reads just after. The record
 * buffer is shared too: the selected row is fetched into it, or a new record primed in it, before
 * the form opens. The list is brought up to date only when the form answers Completed. init opens
 * the relation before it loads any rows, and kill closes it only if init succeeded in that.
 */
#include "platform/ui/patterns/list_window.h"

#include <utility>

#include "platform/ui/request.h"

namespace vok::ui {

ListWindow::ListWindow(std::string procedure, Window& window, table::RelationAccess& relation,
                       RowSource& rows, Control& list)
    : WindowManager(std::move(procedure), window), relation_(relation), rows_(rows), list_(list) {}

int ListWindow::init() {
  // The request is taken over and both globals cleared, so that no stale value is left for the
  // next window called.
  setRequest(GLOBALREQUEST);
  GLOBALREQUEST = 0;
  GLOBALRESPONSE = 0;
  if (relation_.open() != Level::Benign) {
    // kill passes this answer on to the caller; relationOpened_ is still false, so it does not
    // close the relation.
    setResponse(response::Cancelled);
    return Level::Notify;
  }
  relationOpened_ = true;
  bool selecting = request() == request::Select;
  if (buttons_.select) buttons_.select->hidden = !selecting;
  if (request() == request::View)
    for (Control* b : {buttons_.insert, buttons_.change, buttons_.remove})
      if (b) b->hidden = true;
  for (Key k : {Key::Insert, Key::Delete, Key::Enter, Key::MouseLeft2, Key::Esc}) window().alerts.insert(k);
  int level = open();
  setFirstField(&list_);
  rows_.load();
  ThisNetRefresh.markNow(mark_);
  window().focus = list_.id;
  return level;
}

int ListWindow::kill() {
  if (relationOpened_) {
    relation_.close();
    relationOpened_ = false;
  }
  WindowManager::kill();
  GLOBALRESPONSE = static_cast<std::uint8_t>(response());
  return Level::Benign;
}

int ListWindow::takeEvent(const Event& e) {
  if (!dependencies_.empty() && (e.kind == EventKind::Refresh || e.kind == EventKind::GainFocus) &&
      ThisNetRefresh.needReset(e, mark_, dependencies_))
    reset(true);
  // A new selection goes on to the manager even when the list has handled it; other events the
  // list takes end here.
  if (rows_.takeEvent(e) && e.kind != EventKind::NewSelection) return Level::Notify;
  return WindowManager::takeEvent(e);
}

void ListWindow::reset(bool force) {
  // The mark moves only together with a load, since it stands for the moment the shown rows were
  // read.
  if (!acceptingAll()) {
    rows_.load();
    ThisNetRefresh.markNow(mark_);
  }
  WindowManager::reset(force);
}

int ListWindow::callUpdate(int req) {
  if (!form_) return response::Cancelled;
  // Hiding the buttons is not enough for a view-only list, so changes are refused here whichever
  // way they are asked for.
  if (request() == request::View && req != request::View) return response::Cancelled;
  auto& access = relation_.file();
  switch (req) {
    case request::Insert:
      // Cleared, the table's defaults, automatic numbers; numbering that failed (and
      // was not tried again) opens no form.
      if (access.primeRecord() != Level::Benign) return response::Cancelled;
      break;
    case request::Change:
    case request::Delete:
    case request::View:
      if (!rows_.fetchSelected()) return response::Cancelled;
      break;
    default:
      return response::Cancelled;
  }
  // One pass for each record the form is opened on. If Change on row 3 ends with VCRREQUEST at
  // Next, row 3 is refreshed when completed, row 4 is selected and fetched, and the form opens
  // again.
  for (;;) {
    VCRREQUEST = vcr::None;
    // Set on every pass, because a called window may clear it on entry, as init does.
    GLOBALREQUEST = static_cast<std::uint8_t>(req);
    {
      OfferNavigator offer(*this);
      form_();
    }
    const int answer = GLOBALRESPONSE;
    const int direction = std::exchange(VCRREQUEST, vcr::None);
    if (answer == response::Completed) {
      switch (req) {
        case request::Insert:
          // Comes before the load, while the buffer still holds the inserted record.
          rows_.reselectBuffer();
          rows_.load();
          break;
        case request::Change:
          rows_.refreshSelected();
          break;
        case request::Delete:
          rows_.load();
          break;
        default:
          break;
      }
    }
    // Insert and Delete end after one pass, whatever direction the form left behind.
    if (direction == vcr::None || (req != request::Change && req != request::View)) return answer;
    if (!move(direction) || !rows_.fetchSelected()) return answer;
  }
}

// Looks past the page as well as within it: on the last of 10 rows (selected 9), 9 + 1 < 10 fails,
// so only moreAfter allows Next or Last.
bool ListWindow::canMove(int direction) const {
  const ListModel& m = window().listOf(list_);
  if (m.selected < 0) return false;
  if (direction == vcr::First || direction == vcr::Prior) return m.selected > 0 || m.moreBefore;
  return m.selected + 1 < static_cast<int>(m.rows.size()) || m.moreAfter;
}

bool ListWindow::move(int direction) {
  if (!canMove(direction)) return false;
  ListModel& m = window().listOf(list_);
  switch (direction) {
    case vcr::First:
    case vcr::Last:
      return rows_.loadEnd(direction == vcr::Last) && rows_.hasSelection();
    case vcr::Prior: {
      if (m.selected > 0) return rows_.select(m.selected - 1);
      const auto before = m.version();  // an unchanged page: nothing was found before it
      // m refers to the live model, so after pageUp its row count is the new page's, and the last
      // row there is the one just before the old first row.
      return rows_.pageUp() && m.version() != before && rows_.select(static_cast<int>(m.rows.size()) - 1);
    }
    case vcr::Next: {
      if (m.selected + 1 < static_cast<int>(m.rows.size())) return rows_.select(m.selected + 1);
      const auto before = m.version();
      return rows_.pageDown() && m.version() != before && rows_.select(0);
    }
    default:
      return false;
  }
}

// The row is fetched again so that the caller finds its current values in the buffer; if that
// fails, the choice counts as cancelled.
int ListWindow::choose() {
  if (!rows_.hasSelection() || !rows_.fetchSelected()) {
    closeWindow(response::Cancelled);
    return Level::Benign;
  }
  closeWindow(response::Completed);
  return Level::Benign;
}

int ListWindow::takeAccepted(Control& c) {
  // A button that was not declared is null and matches no control.
  auto is = [&](Control* b) { return b && b->id == c.id; };
  if (is(buttons_.insert))
    callUpdate(request::Insert);
  else if (is(buttons_.change))
    callUpdate(request::Change);
  else if (is(buttons_.remove))
    callUpdate(request::Delete);
  else if (is(buttons_.view))
    callUpdate(request::View);
  else if (is(buttons_.select))
    return choose();
  else if (is(buttons_.close))
    closeWindow(request() == request::Select ? response::Cancelled : response::Completed);
  else
    return WindowManager::takeAccepted(c);
  return Level::Benign;
}

int ListWindow::takeNewSelection(Control& c, const Event& e) {
  if (c.id == list_.id) {
    rows_.select(e.row);
    return Level::Benign;
  }
  return WindowManager::takeNewSelection(c, e);
}

int ListWindow::takeAlertKey(Key key, Control* focus) {
  auto press = [&](Control* b) {
    // The key counts as handled even when the button is absent or unusable, so it goes no further.
    if (b && b->usable()) takeAccepted(*b);
    return Level::Notify;
  };
  bool onList = !focus || focus->id == list_.id;
  switch (key) {
    case Key::Insert:
      if (onList) return press(buttons_.insert);
      break;
    case Key::Delete:
      if (onList) return press(buttons_.remove);
      break;
    case Key::Enter:
    case Key::MouseLeft2:
      if (!onList) break;
      // A selecting list without a select button still lets the operator choose by key.
      if (request() == request::Select) return buttons_.select ? press(buttons_.select) : choose();
      return press(buttons_.change ? buttons_.change : buttons_.view);
    case Key::Esc:
      // Leaving a selection this way must answer Cancelled, or the caller would take the buffer's
      // row as chosen.
      closeWindow(request() == request::Select ? response::Cancelled : response::Completed);
      return Level::Notify;
    default:
      break;
  }
  return WindowManager::takeAlertKey(key, focus);
}

}  // namespace vok::ui
