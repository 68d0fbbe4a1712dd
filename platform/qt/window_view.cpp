/*
 * Keeps a tree of Qt widgets in step with the runtime's snapshots and turns what the operator does
 * in them into events. Snapshots come in through update, which either rebuilds the widgets or goes
 * straight to apply; building ends in apply too. Events go out through send, which puts unsent
 * typed text ahead of them and may hold them while the window's coming to the front is still
 * untold. applying_ is up while a snapshot is written into the widgets, so that the signals this
 * sets off are not taken for the operator's. focus_ holds the last focus known to both sides, and
 * apply moves the focus only when a snapshot differs from it.
 */
#include "platform/qt/window_view.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>

#include "platform/qt/control_state.h"
#include "platform/qt/control_widgets.h"
#include "platform/qt/key_map.h"
#include "platform/qt/list_table.h"
#include "platform/qt/units.h"
#include "platform/qt/window_layout.h"

namespace vok::qt {

namespace {

using K = ui::ControlKind;

// Compares kind and parent position by position, because a control's id is its place in the list:
// when they match, each widget keeps its id, its casts and its wiring. Changed values or hidden
// flags do not make a new shape.
bool sameShape(const ui::WindowSnapshot& a, const ui::WindowSnapshot& b) {
  if (a.controls.size() != b.controls.size()) return false;
  for (std::size_t i = 0; i < a.controls.size(); ++i)
    if (a.controls[i].kind != b.controls[i].kind || a.controls[i].parent != b.controls[i].parent)
      return false;
  return true;
}

// Qt raises the modified flag when the operator edits and setText clears it on an entry, so here
// it means text not yet sent. Other widgets hold none.
bool typedInto(QWidget* w) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->isModified();
  if (auto* t = qobject_cast<QPlainTextEdit*>(w)) return t->document()->isModified();
  return false;
}

}  // namespace

WindowView::WindowView(const ui::WindowSnapshot& snapshot, Send send, QWidget* parent, QSize room)
    : QWidget(parent), snapshot_(snapshot), send_(std::move(send)), room_(room) {
  // The window filters its own events as well as its controls', so keys that arrive at the window
  // itself are seen too.
  installEventFilter(this);
  build();
}

// Needs a finished build, which sets toolbarHeight_. A width or height of zero or less makes the
// whole size undeclared.
QSize WindowView::declaredSize() const {
  if (snapshot_.at.width <= 0 || snapshot_.at.height <= 0) return {};
  return QSize(toPixels(snapshot_.at.width), toPixels(snapshot_.at.height) + toolbarHeight_);
}

QSize WindowView::leastSize() const {
  // The toolbar row is added only to a minimum height that is set, so that 0 goes on meaning none.
  QSize least(toPixels(std::max(snapshot_.minWidth, 0)),
              snapshot_.minHeight > 0 ? toPixels(snapshot_.minHeight) + toolbarHeight_ : 0);
  // Never more than the screen has room for: the layout has fitted the window into it.
  if (room_.width() > 0) least.setWidth(std::min(least.width(), room_.width()));
  if (room_.height() > 0) least.setHeight(std::min(least.height(), room_.height()));
  return least;
}

void WindowView::sendMoved(QPoint at) {
  ui::Event e;
  e.kind = ui::EventKind::Moved;
  e.at.x = toUnits(at.x());
  e.at.y = toUnits(at.y());
  send(std::move(e));
}

// Counts whole rows: a 205 pixel viewport with 20 pixel rows gives 10. A shown list counts at
// least 1 however low it is, which leaves 0 to mean not shown.
int WindowView::rowsShown(const ListTable* table) const {
  if (!table || !table->isVisible()) return 0;
  const int rowHeight = std::max(1, table->verticalHeader()->defaultSectionSize());
  return std::max(1, table->viewport()->height() / rowHeight);
}

void WindowView::fitLists() {
  // The layout must have run before the viewports are measured, or the heights would be those from
  // before it.
  if (layout()) layout()->activate();
  for (const auto& c : snapshot_.controls) {
    if (c.kind != K::List) continue;
    const int rows = rowsShown(static_cast<ListTable*>(widget(c.id)));
    const ui::ListSnapshot* list = snapshot_.list(c.name);
    // One list that differs is enough, since sendResized goes through all the lists itself. A list
    // without a page size asks for nothing here.
    if (rows > 0 && list && list->pageRows > 0 && list->pageRows != rows) return sendResized();
  }
}

void WindowView::sendResized(bool arranged) {
  // A list tells how many rows it now shows when that is not what the runtime pages by.
  for (const auto& c : snapshot_.controls) {
    auto* table = c.kind == K::List ? static_cast<ListTable*>(widget(c.id)) : nullptr;
    const int rows = rowsShown(table);
    if (rows == 0) continue;
    const ui::ListSnapshot* list = snapshot_.list(c.name);
    // A list the snapshot holds no rows for has no page size to compare with, so its count is sent
    // anyway.
    if (list && list->pageRows == rows) continue;
    ui::Event e;
    e.kind = ui::EventKind::Resized;
    e.control = c.id;
    e.row = rows;
    send(std::move(e));
  }
  // The window's own size leaves out the toolbar row, which its declared size does not count.
  ui::Event e;
  e.kind = ui::EventKind::Resized;
  e.at.width = toUnits(width());
  // A view lower than its toolbar row, say 20 pixels against 32, reports 0 and not a negative
  // height.
  e.at.height = toUnits(std::max(0, height() - toolbarHeight_));
  if (arranged) e.code = ui::kArrangedSize;
  send(std::move(e));
}

void WindowView::build() {
  // A window laid out in rows that does not fit the room is built again in smaller type
  // (its fields as much narrower), down to four fifths of the usual size.
  const bool rows = !declaresGeometry(snapshot_) && room_.isValid();
  for (int percent : {100, 94, 87, 80}) {
    // The widgets of the try that ends the loop stay. With a fit at 87, those of 100 and 94 are
    // torn down; at 80 the result stands even if it is too large, and a window with declared
    // geometry or no room is built once.
    if (buildAt(percent) || !rows || percent == 80) break;
    tearDown();
  }
}

bool WindowView::buildAt(int percent) {
  QFont type;  // the inherited type, or smaller
  // Each try starts from a fresh font, so the percentages do not compound: 10 points at 87 gives
  // 8.7. A font sized in pixels reports -1 points and is left as it is.
  if (percent < 100 && type.pointSizeF() > 0) type.setPointSizeF(type.pointSizeF() * percent / 100);
  setFont(type);
  widgets_.clear();
  // Children from the start, so they are measured in the window's type.
  for (const auto& c : snapshot_.controls) {
    // Pushed in snapshot order, which gives widgets_[id - 1] only because ids run from 1 in that
    // order.
    widgets_.push_back(makeControlWidget(c, this));
    applyTexts(widgets_.back(), c);
  }
  // Runs after the texts are in, so that the widgets are measured with their captions.
  toolbarHeight_ = layOutWindow(this, snapshot_, widgets_, room_);
  for (const auto& c : snapshot_.controls) wire(c, widgets_[static_cast<std::size_t>(c.id - 1)]);
  // Radios of one option exclude each other, whatever widget holds them.
  for (const auto& c : snapshot_.controls) {
    if (c.kind != K::Option) continue;
    // Qt by itself excludes only radios with the same parent widget. The group is a child of the
    // view so that tearDown finds it.
    auto* group = new QButtonGroup(this);
    for (const auto& r : snapshot_.controls)
      if (r.parent == c.id && r.kind == K::Radio)
        group->addButton(static_cast<QRadioButton*>(widgets_[static_cast<std::size_t>(r.id - 1)]));
  }
  // The new widgets have no focus yet; 0 makes apply see any focus the snapshot names as a change
  // and set it.
  focus_ = 0;
  apply();
  if (!room_.isValid() || !layout()) return true;
  layout()->activate();
  // The least size the layout can shrink to decides the fit, not the size it would like.
  const QSize least = layout()->minimumSize();
  return least.width() <= room_.width() && least.height() <= room_.height();
}

void WindowView::tearDown() {
  // Works on a copy, since each delete takes the object out of children(). Children of other sorts
  // are left alone.
  const QObjectList made = children();
  for (QObject* o : made)
    if (o->isWidgetType() || qobject_cast<QButtonGroup*>(o)) delete o;
  // Qt does not replace a layout that is already set, so the old one must go before the next
  // build.
  delete layout();
  widgets_.clear();
}

void WindowView::update(const ui::WindowSnapshot& snapshot) {
  // wire() captured ids and widgets of the old shape, so a new shape needs new widgets.
  if (!sameShape(snapshot_, snapshot)) {
    snapshot_ = snapshot;
    tearDown();
    build();
    return;
  }
  snapshot_ = snapshot;
  apply();
}

// Null for ids out of range, among them 0, which apply relies on for controls without a parent and
// for no focus.
QWidget* WindowView::widget(int id) const {
  if (id < 1 || id > static_cast<int>(widgets_.size())) return nullptr;
  return widgets_[static_cast<std::size_t>(id - 1)];
}

QWidget* WindowView::widget(std::string_view nameOrText) const {
  const ui::ControlSnapshot* c = snapshot_.control(nameOrText);
  return c ? widget(c->id) : nullptr;
}

ListTable* WindowView::list(std::string_view name) const { return dynamic_cast<ListTable*>(widget(name)); }

// Climbs from the control to the window and stops at the first hidden one. A tab page's own flag
// does not count, either for the page or for what it holds. The guard ends the climb after 64
// steps should parents form a ring.
bool WindowView::hiddenThroughParents(const ui::ControlSnapshot& c) const {
  const ui::ControlSnapshot* at = &c;
  for (int guard = 0; at && guard < 64; ++guard) {
    if (at->hidden && at->kind != K::Tab) return true;
    if (at->parent < 1 || at->parent > static_cast<int>(snapshot_.controls.size())) break;
    at = &snapshot_.controls[static_cast<std::size_t>(at->parent - 1)];
  }
  return false;
}

void WindowView::apply() {
  applying_ = true;
  for (const auto& c : snapshot_.controls) {
    QWidget* w = widget(c.id);
    ControlContext context;
    context.parent = widget(c.parent);
    context.hidden = hiddenThroughParents(c);
    // Both are needed: text typed but left behind, or focus without typing, does not count as
    // editing.
    context.editing = w->hasFocus() && typedInto(w);
    applyControl(w, c, context);
    if (c.kind == K::List) {
      if (const ui::ListSnapshot* rows = snapshot_.list(c.name)) static_cast<ListTable*>(w)->showList(*rows);
    } else if (c.kind == K::Radio && context.parent) {
      const auto& option = snapshot_.controls[static_cast<std::size_t>(c.parent - 1)];
      // Compared without surrounding spaces, so an option value of "A " switches on the radio
      // whose first choice is "A". A radio without choices is not switched on here.
      bool on = !c.choices.empty() && QString::fromStdString(option.value).trimmed() ==
                                          QString::fromStdString(c.choices.front()).trimmed();
      if (on) static_cast<QRadioButton*>(w)->setChecked(true);
    }
  }
  // Text the runtime's values replaced is no longer typed.
  for (int id : std::set<int>(typingNoted_)) noteTyping(id);
  // For example, the operator tabs from 3 to 4, which sets focus_ to 4; if the runtime refuses the
  // move its snapshot still says 3, and the focus goes back. An unchanged focus leaves the
  // operator where he is.
  if (snapshot_.focus != focus_) {
    // The runtime put the focus elsewhere than where the operator's move took it (an
    // entry refused as it was left keeps it): the entry reached shows no selection, so
    // that only the one the next key goes to looks focused.
    if (auto* reached = qobject_cast<QLineEdit*>(widget(focus_))) reached->deselect();
    // Noted even when the focus cannot be given below, so the same snapshot focus is not tried
    // again here; focusAsShown goes by the snapshot instead.
    focus_ = snapshot_.focus;
    // Only in the window in front: focus set in a window behind would bring it over the
    // window the operator works in (a window of another thread whose program moves on).
    auto* child = qobject_cast<QMdiSubWindow*>(parentWidget());
    const bool inFront = !child || !child->mdiArea() || child->mdiArea()->activeSubWindow() == child;
    if (QWidget* w = widget(focus_); w && w->isEnabled() && inFront) w->setFocus(Qt::OtherFocusReason);
  }
  applying_ = false;
}

void WindowView::focusAsShown() {
  QWidget* w = widget(snapshot_.focus);
  if (!w || !w->isEnabled() || !w->isVisible()) return;
  applying_ = true;  // the runtime put it there: not news for the procedure
  w->setFocus(Qt::OtherFocusReason);
  applying_ = false;
}

// The handlers capture ids and copied values, never `c`, which refers into snapshot_ and would not
// outlive an update.
void WindowView::wire(const ui::ControlSnapshot& c, QWidget* w) {
  const int id = c.id;
  w->installEventFilter(this);
  switch (c.kind) {
    case K::Entry: {
      auto* edit = static_cast<QLineEdit*>(w);
      connect(edit, &QLineEdit::editingFinished, this, [this, id, edit] {
        // editingFinished also comes when an entry is left unchanged. The flag is cleared before
        // accepted, because send flushes typed text first and would otherwise send this text
        // twice.
        if (applying_ || !edit->isModified()) return;
        edit->setModified(false);
        noteTyping(id);
        accepted(id, edit->text().toStdString());
      });
      // textEdited comes from the operator's edits alone, so it needs no applying_ check, unlike
      // textChanged below.
      connect(edit, &QLineEdit::textEdited, this, [this, id] { noteTyping(id); });
      break;
    }
    case K::Text: {
      auto* text = static_cast<QPlainTextEdit*>(w);
      connect(text, &QPlainTextEdit::textChanged, this, [this, id] {
        if (!applying_) noteTyping(id);
      });
      break;
    }
    case K::Check:
      // An unticked box sends an empty value, which still counts as a value, unlike a button's
      // Accepted.
      connect(static_cast<QCheckBox*>(w), &QCheckBox::clicked, this,
              [this, id](bool on) { accepted(id, on ? "Y" : ""); });
      break;
    case K::Radio: {
      // The choice is reported as the option's, with the radio's first choice as the value; the
      // radio's own id is not sent.
      const int option = c.parent;
      const std::string value = c.choices.empty() ? std::string() : c.choices.front();
      connect(static_cast<QRadioButton*>(w), &QRadioButton::clicked, this,
              [this, option, value] { accepted(option, value); });
      break;
    }
    case K::DropList: {
      auto* box = static_cast<QComboBox*>(w);
      connect(box, &QComboBox::activated, this,
              [this, id, box](int index) { accepted(id, box->itemText(index).toStdString()); });
      break;
    }
    case K::Button:
      connect(static_cast<QPushButton*>(w), &QPushButton::clicked, this, [this, id] { accepted(id); });
      break;
    case K::Sheet:
      connect(static_cast<QTabWidget*>(w), &QTabWidget::currentChanged, this, [this, id](int index) {
        // currentChanged also fires when the page is switched by code, as while a snapshot is
        // applied.
        if (applying_) return;
        ui::Event e;
        e.kind = ui::EventKind::NewSelection;
        e.control = id;
        e.row = index;
        send(std::move(e));
      });
      break;
    case K::List: {
      ListTable::Handlers h;
      auto event = [this, id](ui::EventKind kind) {
        ui::Event e;
        e.kind = kind;
        e.control = id;
        return e;
      };
      h.selected = [this, event](int row) {
        ui::Event e = event(ui::EventKind::NewSelection);
        e.row = row;
        send(std::move(e));
      };
      // The row is selected first, so that the mouse key that follows acts on the row clicked.
      h.doubleClicked = [this, id, event](int row) {
        ui::Event e = event(ui::EventKind::NewSelection);
        e.row = row;
        send(std::move(e));
        key(ui::Key::MouseLeft2, id);
      };
      h.key = [this, id](ui::Key k) { key(k, id); };
      h.page = [this, event](bool down) {
        send(event(down ? ui::EventKind::ScrollDown : ui::EventKind::ScrollUp));
      };
      h.header = [this, event](int column) {
        ui::Event e = event(ui::EventKind::HeaderClicked);
        e.column = column;
        send(std::move(e));
      };
      static_cast<ListTable*>(w)->setHandlers(std::move(h));
      break;
    }
    default:
      break;
  }
}

// Hands the events straight to send_, because send calls this first and would call itself without
// end. Each modified flag is cleared before its event goes out, so a call made meanwhile does not
// send the same text again.
void WindowView::flushTyped() {
  for (const auto& c : snapshot_.controls) {
    QWidget* w = widget(c.id);
    if (auto* e = qobject_cast<QLineEdit*>(w); e && e->isModified()) {
      e->setModified(false);
      noteTyping(c.id);
      ui::Event ev;
      ev.kind = ui::EventKind::Accepted;
      ev.control = c.id;
      ev.hasValue = true;
      ev.value = e->text().toStdString();
      send_(std::move(ev));
    } else if (auto* t = qobject_cast<QPlainTextEdit*>(w); t && t->document()->isModified()) {
      t->document()->setModified(false);
      noteTyping(c.id);
      ui::Event ev;
      ev.kind = ui::EventKind::Accepted;
      ev.control = c.id;
      ev.hasValue = true;
      ev.value = t->toPlainText().toStdString();
      send_(std::move(ev));
    }
  }
}

// Call it after the modified flag has changed, since the flag decides: typed text is passed on,
// and a control noted earlier that holds none now is reported once with nullopt. It erases from
// typingNoted_, which is why apply walks a copy.
void WindowView::noteTyping(int id) {
  if (!typing_) return;
  QWidget* w = widget(id);
  if (w && typedInto(w)) {
    auto* e = qobject_cast<QLineEdit*>(w);
    typing_(id, (e ? e->text() : static_cast<QPlainTextEdit*>(w)->toPlainText()).toStdString());
    typingNoted_.insert(id);
  } else if (typingNoted_.erase(id)) {
    typing_(id, std::nullopt);
  }
}

// With "AB" typed into entry 2 and button 5 clicked, the runtime gets the text of 2 before the
// press of 5. While the window's coming to the front is untold, events other than Selected queue
// up in held_.
void WindowView::send(ui::Event e) {
  flushTyped();
  if (frontUntold_ && e.kind != ui::EventKind::Selected) {
    held_.push_back(std::move(e));
    return;
  }
  send_(std::move(e));
}

void WindowView::cameToFront(std::function<void()> tell) {
  frontUntold_ = true;
  // Runs on a later turn of the event loop, and not at all if the view is gone by then.
  QTimer::singleShot(0, this, [this, tell = std::move(tell)] {
    tell();
    // Lowered only after tell, so events raised while it runs are held as well and go out behind
    // it in order. They use send_ because typed text was flushed when they were queued.
    frontUntold_ = false;
    std::vector<ui::Event> held;
    held.swap(held_);
    for (auto& e : held) send_(std::move(e));
  });
}

void WindowView::accepted(int control, std::optional<std::string> value) {
  ui::Event e;
  e.kind = ui::EventKind::Accepted;
  e.control = control;
  if (value) {
    e.hasValue = true;
    e.value = std::move(*value);
  }
  send(std::move(e));
}

void WindowView::key(ui::Key k, int control) {
  ui::Event e;
  e.kind = ui::EventKind::AlertKey;
  e.key = k;
  e.control = control;
  send(std::move(e));
}

// Returning true keeps a key from the widget; focus events are only watched and pass on.
bool WindowView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    // A text box has no editingFinished signal, so its text is sent when it loses the focus.
    if (auto* t = qobject_cast<QPlainTextEdit*>(watched); t && t->document()->isModified()) flushTyped();
    return false;
  }
  if (event->type() == QEvent::FocusIn) {
    // The operator tabbed or clicked into a control: its procedure hears of it. Focus the
    // renderer sets from a snapshot, or that comes back with the window, is not news.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    const bool operatorMoved = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                               reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason;
    const int id = controlIdOf(watched);
    if (operatorMoved && !applying_ && id > 0) {
      // Set before the event goes out, so that the snapshot answering it is compared with where
      // the operator now is.
      focus_ = id;
      ui::Event e;
      e.kind = ui::EventKind::Selected;
      e.control = id;
      send(std::move(e));
    }
    return false;
  }
  if (event->type() != QEvent::KeyPress) return false;
  const ui::Key k = runtimeKey(*static_cast<QKeyEvent*>(event));
  const int id = controlIdOf(watched);
  const ui::ControlSnapshot* c = id > 0 && id <= static_cast<int>(snapshot_.controls.size())
                                     ? &snapshot_.controls[static_cast<std::size_t>(id - 1)]
                                     : nullptr;
  switch (k) {
    // These go to the runtime whichever control has the focus, and the widget does not act on
    // them.
    case ui::Key::Esc:
    case ui::Key::CtrlF8:
    case ui::Key::CtrlH:
    case ui::Key::CtrlApostrophe:
    case ui::Key::F2:
      key(k, id);
      return true;
    case ui::Key::Enter:
      if (!c || c->kind == K::List || c->kind == K::Text) return false;  // the list and text boxes own Enter
      if (c->kind == K::Button) {
        accepted(id);
        return true;
      }
      // An entry never sees this Enter, so its editingFinished does not fire; the typed text goes
      // out through the flush in send, ahead of the key.
      key(k, id);
      return true;
    default:
      return false;
  }
}

}  // namespace vok::qt
