#include "platform/ui/window_manager.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "platform/base/error_object.h"
#include "platform/db/connection.h"
#include "platform/table/open_relations.h"
#include "platform/table/shown_field_names.h"
#include "platform/ui/message_window.h"
#include "platform/ui/operator_activity.h"
#include "platform/ui/record_navigation.h"
#include "platform/ui/request.h"
#include "platform/ui/rights.h"
#include "platform/ui/thread_context.h"
#include "platform/ui/unsaved_windows.h"
#include "platform/ui/window_position.h"

namespace vok::ui {

WindowManager::WindowManager(std::string procedure, Window& window)
    : procedure_(std::move(procedure)), window_(window) {}

WindowManager::~WindowManager() = default;

void WindowManager::post(EventKind kind, int control) {
  Event e;
  e.kind = kind;
  e.control = control;
  own_.push_back(std::move(e));
}

void WindowManager::post(Event e) { own_.push_back(std::move(e)); }

void WindowManager::closeWindow(int response) {
  if (response) response_ = response;
  closing_ = true;
}

void WindowManager::selectFirstField() {
  if (firstField_) {
    window_.focus = firstField_->id;
    return;
  }
  // The first field the operator may type into; a read-only or skipped one only when
  // the window has no other.
  Control* fallback = nullptr;
  for (auto& c : window_.controls())
    if (c.editable() && c.usable()) {
      if (!c.readOnly && !c.skip) {
        window_.focus = c.id;
        return;
      }
      if (!fallback) fallback = &c;
    }
  if (fallback) window_.focus = fallback->id;
}

void WindowManager::protect(std::string rightNames) { rightNames_ = std::move(rightNames); }

void WindowManager::restrictControl(int bit, Control& control, bool hide) {
  restrictions_.push_back({bit, control.id, hide});
}

void WindowManager::getAllowed() {
  rights_ = isProtected() ? rightsProvider().allowed(procedure_) : kAllRights;
}

void WindowManager::restrictAccess() {
  for (const auto& r : restrictions_) {
    if (allowed(r.bit)) continue;
    Control& c = window_.control(r.control);
    if (r.hide)
      c.hidden = true;
    else
      window_.disable(c, rightMissing(r.bit));
  }
}

std::string WindowManager::rightMissing(int bit) const {
  // The names stand in bit order, '|' between them ("Access|Insert|Change|...").
  std::string_view names = rightNames_;
  for (int i = 0; i < bit && !names.empty(); ++i) {
    const auto bar = names.find('|');
    names = bar == std::string_view::npos ? std::string_view() : names.substr(bar + 1);
  }
  const std::string_view name = names.substr(0, names.find('|'));
  if (name.empty()) return "Your login does not have the right to use this.";
  return "Your login does not have the right \"" + std::string(name) + "\".";
}

int WindowManager::run() {
  auto& context = ThreadContext::current();
  if (isProtected()) {
    getAllowed();
    if (!allowed(0)) {
      showAccessRestricted(procedure_);
      GLOBALRESPONSE = response::Cancelled;
      response_ = response::Cancelled;
      return response_;
    }
  }
  std::optional<table::OpenRelations> tables;  // closed after KILL, however run() ends
  if (!tables_.empty() && !tables.emplace(tables_).ok()) {
    GLOBALRESPONSE = response::Cancelled;
    response_ = response::Cancelled;
    return response_;
  }
  navigator_ = takeNavigator();  // only the window the list called may navigate its rows
  // The error object names this procedure while its window runs, then the caller again.
  struct ProcedureName {
    std::string previous;
    ~ProcedureName() { ErrorManager::current()->setProcedureName(previous); }
  } name{ErrorManager::current()->setProcedureName(procedure_)};
  // A field rule refused while the window works names the field as the window shows it.
  table::ShownFieldNames shownNames(
      [this](const table::TableMeta& t, int field) { return window_.shownName(t, field); });
  context.windows().push_back(this);
  // The window leaves the thread's stack however the loop ends (an exception of the
  // procedure's logic included), so that its callers never see it again.
  struct Pop {
    std::vector<WindowManager*>& stack;
    ~Pop() { stack.pop_back(); }
  } pop{context.windows()};
  // A procedure that ends in INIT without a window answers cancelled, unless it said
  // otherwise (GLOBALRESPONSE set, or a response other than the default).
  GLOBALRESPONSE = 0;
  int level = Level::Fatal;
  try {
    level = init();
  } catch (const std::exception& x) {
    reportFault(x.what());
    response_ = response::Cancelled;
  } catch (...) {
    reportFault("an unknown error");
    response_ = response::Cancelled;
  }
  if (level != Level::Benign) {
    if (!opened_ && GLOBALRESPONSE == 0)
      GLOBALRESPONSE = static_cast<std::uint8_t>(response_ ? response_ : response::Cancelled);
    return response_;
  }
  EventSource& source = context.source();
  source.windowOpened(window_);
  context.noteShowing(&window_);
  // The program asked the thread's windows to close while none was open: this one closes.
  if (context.takeProgramCloseWaiting()) post(programClosing());
  while (!closing_) {
    Event e = nextEvent();
    if (e.kind == EventKind::Abort) {
      response_ = response::Cancelled;
      break;
    }
    if (e.kind == EventKind::CloseWindow && e.code == kProgramClosing) {
      if (!context.takeCloseRequest()) continue;  // the program gave it up while this window was busy
      closingWithProgram_ = true;
      // Whatever it asks, the operator sees which window asks it, and keeps it in front.
      source.bringToFront(window_);
    }
    if (e.kind == EventKind::CloseWindow) takeTyping();
    if (dispatchGuarded(e) == Level::Fatal) break;
    if (isProtected()) restrictAccess();
    noteUnsaved(this, window_.title, !closing_ && holdsChanges());
    // Answered and still open (a save asked for on the way has run): the operator
    // called the program's close off.
    if (closingWithProgram_ && !closing_ && own_.empty()) {
      closingWithProgram_ = false;
      context.closeCalledOff();
    }
    if (!closing_) source.windowChanged(window_);
  }
  noteUnsaved(this, window_.title, false);
  try {
    kill();
  } catch (const std::exception& x) {
    reportFault(x.what());
  } catch (...) {
    reportFault("an unknown error");
  }
  GLOBALRESPONSE = static_cast<std::uint8_t>(response_);
  source.windowClosed(window_);
  WindowManager* caller =
      context.windows().size() > 1 ? context.windows()[context.windows().size() - 2] : nullptr;
  // Closed for the program: the request passes to the window below, or waits for the
  // thread's next window, unless the program gave it up while this window answered it.
  if (closingWithProgram_ && context.passCloseRequestOn()) {
    if (caller)
      caller->post(programClosing());
    else
      context.setProgramCloseWaiting(true);
  }
  if (caller) caller->post(EventKind::GainFocus);
  context.noteShowing(caller ? &caller->window() : nullptr);
  return response_;
}

void WindowManager::takeTyping() {
  for (const EventSource::Typed& t : ThreadContext::current().source().typing(window_)) {
    if (t.control < 1 || t.control > window_.count()) continue;
    Control& c = window_.control(t.control);
    if (!c.editable() || !c.usable() || c.readOnly || c.value == t.text) continue;
    // As if the entry were left, without its field's events: what the variable cannot
    // take stays typed in the entry, refused, as an entry refused when it is left.
    const std::string held = c.binding.display(c.picture);
    c.value = t.text;
    if (!window_.update(c) && c.binding.bound() && c.value != held) {
      c.refused = true;
      c.refusedOver = held;
    }
  }
}

Event WindowManager::programClosing() {
  Event e;
  e.kind = EventKind::CloseWindow;
  e.code = kProgramClosing;
  return e;
}

Event WindowManager::nextEvent() {
  auto& context = ThreadContext::current();
  // A new event is a new operation: a lost connection may be put to the operator again.
  db::Connection::forThread().forgetOperatorAnswer();
  for (;;) {
    if (!own_.empty()) {
      Event e = std::move(own_.front());
      own_.pop_front();
      return e;
    }
    if (auto posted = context.mailbox().take()) return *posted;
    auto now = Clock::now();
    Clock::time_point deadline = Clock::time_point::max();
    const auto period = std::chrono::milliseconds(window_.timer * 10);
    bool tickDue = false;
    if (window_.timer > 0) {
      if (nextTick_ == Clock::time_point{}) nextTick_ = now + period;
      // A due tick waits for input already there, as a timer does on screen.
      tickDue = now >= nextTick_;
      deadline = tickDue ? now : nextTick_;
    }
    if (auto e = context.source().next(window_, deadline, context.mailbox())) {
      if (e->kind != EventKind::Abort) noteOperatorActivity();
      return *e;
    }
    if (tickDue) {
      nextTick_ = Clock::now() + period;  // a late window gets one tick, not a burst
      Event e;
      e.kind = EventKind::Timer;
      return e;
    }
  }
}

// No input ends the program: whatever a procedure's logic lets out while it takes an
// event is reported and the window goes on with the next event.
int WindowManager::dispatchGuarded(const Event& e) {
  try {
    return dispatch(e);
  } catch (const std::exception& x) {
    reportFault(x.what());
  } catch (...) {
    reportFault("an unknown error");
  }
  acceptingAll_ = false;
  return Level::Notify;
}

void WindowManager::reportFault(std::string_view what) {
  try {
    window_.display();
  } catch (...) {
  }
  try {
    ErrorManager::current()->setErrorText(std::string(what));
    message("The action could not be completed: " + std::string(what) +
                "|Nothing of it was saved; the window stays open.",
            procedure_, Icon::Error);
  } catch (...) {
  }
}

int WindowManager::dispatch(const Event& e) {
  if (keptFocus_ && operatorEvent(e)) {
    // The operator left an entry and the window refused what was typed: the move that
    // left it, already on its way, does not take the focus from it.
    const int kept = std::exchange(keptFocus_, 0);
    if (e.kind == EventKind::Selected && e.control != kept) {
      window_.focus = kept;
      return Level::Notify;
    }
  }
  if (e.control > 0 && e.control <= window_.count()) {
    Control& c = window_.control(e.control);
    if (e.kind == EventKind::Accepted && (c.disabled || c.hidden)) return Level::Notify;  // dropped
    if (e.kind == EventKind::Accepted || e.kind == EventKind::AlertKey || e.kind == EventKind::NewSelection ||
        e.kind == EventKind::Selected)
      window_.focus = c.id;
  }
  return takeEvent(e);
}

int WindowManager::init() {
  request_ = GLOBALREQUEST;
  GLOBALREQUEST = 0;
  GLOBALRESPONSE = 0;
  return open();
}

void WindowManager::addFormToolbar() {
  RecordNavigator* navigator = navigator_;
  if (!navigator || firstRecordButton_ || (request_ != request::Change && request_ != request::View)) return;
  struct Button {
    int direction;
    const char* name;
    const char* text;
    const char* tip;
  };
  static constexpr Button buttons[] = {{vcr::First, "FirstRecord", "|<", "Go to the first record"},
                                       {vcr::Prior, "PriorRecord", "<", "Go to the previous record"},
                                       {vcr::Next, "NextRecord", ">", "Go to the next record"},
                                       {vcr::Last, "LastRecord", ">|", "Go to the last record"}};
  for (const auto& b : buttons) {
    Control& c = window_.button(b.name, b.text);
    c.tip = b.tip;
    c.toolbar = true;
    c.skip = true;
    const bool back = b.direction == vcr::First || b.direction == vcr::Prior;
    window_.disable(c, !navigator->canMove(b.direction),
                    back ? "This is the first record." : "This is the last record.");
    if (!firstRecordButton_) firstRecordButton_ = c.id;
  }
}

void WindowManager::useDesignAsMinimum() {
  window_.minWidth = window_.designedWidth;
  window_.minHeight = window_.designedHeight;
}

int WindowManager::open() {
  if (rememberPosition_ && restorePosition(procedure_, window_) && window_.designedHeight > 0 &&
      window_.at.height != window_.designedHeight)
    post(EventKind::Resized);  // opened at a kept size: the lists read a page of that height
  window_.display();
  opened_ = true;
  selectFirstField();
  if (isProtected()) {
    window_.alerts.insert(Key::CtrlF8);
    restrictAccess();
  }
  return Level::Benign;
}

int WindowManager::kill() {
  if (opened_ && rememberPosition_) storePosition(procedure_, window_);
  return Level::Benign;
}

namespace {

// What the operator does to the window's controls: types, chooses, moves, keys, scrolls.
bool controlEvent(EventKind kind) {
  switch (kind) {
    case EventKind::Accepted:
    case EventKind::NewSelection:
    case EventKind::Selected:
    case EventKind::AlertKey:
    case EventKind::ScrollDown:
    case EventKind::ScrollUp:
    case EventKind::HeaderClicked:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool WindowManager::operatorEvent(const Event& e) {
  return controlEvent(e.kind) || e.kind == EventKind::CloseWindow;
}

int WindowManager::takeEvent(const Event& e) {
  if (!controlEvent(e.kind)) return takeWindowEvent(e);
  if (e.control > 0 || e.kind == EventKind::AlertKey) return takeFieldEvent(e);
  return Level::Benign;
}

int WindowManager::takeFieldEvent(const Event& e) {
  Control* c = e.control > 0 ? &window_.control(e.control) : nullptr;
  switch (e.kind) {
    case EventKind::Accepted: {
      const bool typed = c->kind == ControlKind::Entry || c->kind == ControlKind::Text;
      selectedByCode_ = 0;
      const int level = e.hasValue && !retype(*c, e.value) ? Level::Notify : takeAccepted(*c);
      // Refused (by the runtime or the window's code, which keeps the operator there).
      if (typed && selectedByCode_ == c->id && window_.focus == c->id) keptFocus_ = c->id;
      return level;
    }
    case EventKind::NewSelection:
      return takeNewSelection(*c, e);
    case EventKind::Selected:
      return takeSelected(*c);
    case EventKind::AlertKey:
      return takeAlertKey(e.key, c);
    default:
      return Level::Benign;
  }
}

int WindowManager::refuseEntry(Control& c, const std::string& why) {
  // What was typed stays in the entry (its variable keeps its value), so that the
  // operator can mend it and OK cannot pass over it: OK refuses it again.
  if (c.binding.bound() && c.kind != ControlKind::Check) {
    const std::string held = c.binding.display(c.picture);
    if (c.value != held) {
      c.refused = true;
      c.refusedOver = held;
    }
  }
  message(why, "Invalid Entry", Icon::Exclamation);
  select(c);
  return Level::Notify;
}

int WindowManager::refuseBlank(Control& c) {
  return refuseEntry(c, window_.label(c) + " cannot be left blank.");
}

bool WindowManager::retype(Control& c, std::string_view text) {
  std::string why;
  if (window_.setValue(c, text, &why)) return true;
  // Text that the picture cannot read or the field cannot hold: the operator is told
  // why, the variable keeps its value and the control keeps the text as typed.
  refuseEntry(c, why);
  return false;
}

int WindowManager::takeAccepted(Control& c) {
  if (firstRecordButton_ && c.id >= firstRecordButton_ && c.id < firstRecordButton_ + 4) {
    const int direction = vcr::First + (c.id - firstRecordButton_);
    if (request_ == request::View) {
      VCRREQUEST = static_cast<std::uint8_t>(direction);
      closeWindow(response::Cancelled);
    } else {
      pendingVcr_ = direction;  // saved as OK saves; the list moves once the form has closed
      post(EventKind::Completed);
    }
    return Level::Notify;
  }
  if (ok_ && c.id == ok_->id) {
    post(EventKind::Completed);
    return Level::Benign;
  }
  if (cancel_ && c.id == cancel_->id) {
    post(EventKind::CloseWindow);
    return Level::Benign;
  }
  return Level::Benign;
}

int WindowManager::takeSelected(Control&) { return Level::Benign; }

int WindowManager::takeNewSelection(Control& c, const Event& e) {
  if (c.kind == ControlKind::List) {
    ListModel& m = window_.listOf(c);
    if (e.row >= 0 && e.row < static_cast<int>(m.rows.size())) m.selected = e.row;
  } else if (e.hasValue) {
    window_.setValue(c, e.value);
  }
  return Level::Benign;
}

int WindowManager::takeAlertKey(Key key, Control* focus) {
  (void)focus;
  if (key == Key::CtrlF8 && isProtected()) {
    rightsProvider().editRights(procedure_, rightNames_);
    getAllowed();
    restrictAccess();
    return Level::Notify;
  }
  if (key == Key::Esc && cancel_ && cancel_->usable()) {
    post(EventKind::CloseWindow);
    return Level::Notify;
  }
  if (key == Key::Enter) {
    for (auto& c : window_.controls())
      if (c.isDefault && c.kind == ControlKind::Button && c.usable()) {
        Event e;
        e.kind = EventKind::Accepted;
        e.control = c.id;
        post(std::move(e));
        return Level::Notify;
      }
  }
  return Level::Benign;
}

int WindowManager::takeWindowEvent(const Event& e) {
  switch (e.kind) {
    case EventKind::Completed: {
      const int direction = std::exchange(pendingVcr_, 0);
      if (!acceptAll()) return Level::Notify;
      const int level = takeCompleted();
      if (direction && closing_) VCRREQUEST = static_cast<std::uint8_t>(direction);
      return level;
    }
    case EventKind::CloseWindow:
      if (takeCloseEvent() == Level::Benign) closeWindow();
      return Level::Benign;
    case EventKind::Timer:
      return takeTimer();
    case EventKind::GainFocus:
      if (isProtected()) {
        getAllowed();
        restrictAccess();
      }
      return Level::Benign;
    case EventKind::Moved:
      window_.at.x = e.at.x;
      window_.at.y = e.at.y;
      return Level::Benign;
    case EventKind::Resized:
      if (e.control > 0 && e.control <= window_.count()) {
        // A list's new height in rows: the window's own Resized that follows reads it.
        Control& c = window_.control(e.control);
        if (c.kind == ControlKind::List && e.row > 0) window_.listOf(c).pageRows = e.row;
        return Level::Benign;
      }
      if (e.at.width > 0 && e.at.height > 0 && e.code != kArrangedSize) {
        window_.at.width = std::max(e.at.width, window_.minWidth);
        window_.at.height = std::max(e.at.height, window_.minHeight);
      }
      reset(true);
      return Level::Benign;
    default:
      return Level::Benign;
  }
}

int WindowManager::takeTimer() { return Level::Benign; }

int WindowManager::takeCompleted() {
  response_ = response::Completed;
  closeWindow();
  return Level::Benign;
}

int WindowManager::takeCloseEvent() { return Level::Benign; }

void WindowManager::reset(bool force) {
  for (auto& handler : resetHandlers_) handler(force);
  window_.display();
}

Control* WindowManager::refusedEntry() {
  for (auto& c : window_.controls())
    if (c.refused && c.editable() && c.usable() && !c.readOnly) return &c;
  return nullptr;
}

bool WindowManager::takeEntries() {
  if (Control* held = refusedEntry()) {
    std::string why;
    if (!window_.update(*held, &why)) {
      refuseEntry(*held, why);
      return false;
    }
  }
  window_.updateAll();
  return true;
}

bool WindowManager::acceptAll() {
  acceptingAll_ = true;
  for (auto& c : window_.controls()) {
    if (!c.editable() || !c.usable() || c.readOnly) continue;
    std::string why;
    if (!window_.update(c, &why)) {
      // A refused OK always says why.
      acceptingAll_ = false;
      refuseEntry(c, why);
      return false;
    }
    if (takeAccepted(c) != Level::Benign) {
      acceptingAll_ = false;
      select(c);
      return false;
    }
  }
  acceptingAll_ = false;
  return true;
}

}  // namespace vok::ui
