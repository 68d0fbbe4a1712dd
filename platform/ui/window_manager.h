#pragma once
// The window manager: runs one declared window through its life. A procedure makes a
// local object of a class derived from it and puts its logic in the overridable steps;
// run() opens the window, runs the accept loop and closes it.
//
// Steps return a level (vok::Level): Benign goes on; Notify means "handled, go no
// further with this event"; Fatal ends the accept loop.
//
// The accept loop takes events in this order: events the window posted to itself, then
// events posted to its thread by other threads, then its timer when due, then the
// thread's event source. Only the innermost window of a thread runs its loop: a window
// called directly runs nested, and its caller takes no events or timer ticks meanwhile;
// when the nested window ends, its caller receives GainFocus.
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/error_messages.h"
#include "platform/table/relation_access.h"
#include "platform/ui/event.h"
#include "platform/ui/event_source.h"
#include "platform/ui/window.h"

namespace vok::ui {

class WindowManager {
 public:
  WindowManager(std::string procedure, Window& window);
  virtual ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  // The window's whole life. Returns the response (1 completed, 2 cancelled).
  int run();

  Window& window() { return window_; }
  const Window& window() const { return window_; }
  const std::string& procedure() const { return procedure_; }
  int request() const { return request_; }
  void setRequest(int request) { request_ = request; }
  int response() const { return response_; }
  void setResponse(int response) { response_ = response; }
  bool opened() const { return opened_; }
  bool acceptingAll() const { return acceptingAll_; }
  bool closing() const { return closing_; }
  // The window is answering the program's request to close it (kProgramClosing): it
  // closes, or stays open and so calls the program's close off.
  bool closingWithProgram() const { return closingWithProgram_; }
  // The event that asks a window to close because the program closes.
  static Event programClosing();

  // Queues an event for this window (taken before anything else).
  void post(EventKind kind, int control = 0);
  void post(Event e);
  // The window's next timer tick is due at once (the first step of a process), still
  // after any input that is waiting.
  void tickNow() { nextTick_ = Clock::now(); }
  // Ends the accept loop after the current event, with `response` (0 keeps it).
  void closeWindow(int response = 0);
  void select(Control& c) {
    window_.focus = c.id;
    selectedByCode_ = c.id;
  }
  void selectFirstField();
  // Refuses what the control holds: the operator is told `why` ("Invalid Entry"), the
  // control keeps what was typed and the focus, and OK refuses it again until the
  // operator mends it (see Control::refused). Always Level::Notify.
  int refuseEntry(Control& c, const std::string& why);
  // A blank entry that must be filled in, refused with its label.
  int refuseBlank(Control& c);
  // Puts text the window's own code made of what was typed (capitals, a chosen code)
  // into the control, as though typed: a value the field cannot take is refused as a
  // typed one is. False when refused.
  bool retype(Control& c, std::string_view text);
  // The entries into their variables, as a button's code takes them before it saves,
  // prints, sends, works out or selects by what they hold. While an entry holds text the
  // window refused, its variable still holds the old value: the refusal is told again,
  // the entry gets the focus and the answer is false, so the code goes no further. A
  // button that reads no entry (a look-up, a clear, an enquiry, a list's own buttons, one
  // that leaves the window) does not ask, and goes through.
  bool takeEntries();

  // Buttons the manager itself handles: OK runs the completion pass, Cancel asks to
  // close as cancelled. Null (the default) when the window has none.
  void setOkControl(Control* c) { ok_ = c; }
  void setCancelControl(Control* c) { cancel_ = c; }
  Control* okControl() const { return ok_; }
  Control* cancelControl() const { return cancel_; }
  void setFirstField(Control* c) { firstField_ = c; }

  // Rights. A protected window asks the rights provider for its procedure's mask before
  // it opens (no "Access": the message "AccessRestricted", response cancelled, no
  // window), reads it again when it gains the focus, applies it to its controls after
  // every event, and opens the rights editor on Ctrl+F8.
  void protect(std::string rightNames);
  bool isProtected() const { return !rightNames_.empty(); }
  // Without right `bit`, `control` is hidden (or disabled).
  void restrictControl(int bit, Control& control, bool hide);
  std::uint32_t rights() const { return rights_; }
  bool allowed(int bit) const { return (rights_ >> bit) & 1u; }
  // The reason a control restricted by right `bit` shows while the right is missing.
  std::string rightMissing(int bit) const;
  void getAllowed();
  void restrictAccess();

  // Window positions kept in the INI object under the procedure name.
  void setRememberPosition(bool on) { rememberPosition_ = on; }

  // The resizer. The window follows the size the operator gives it (the renderer lays
  // its controls out again); with this call it cannot be made smaller than designed.
  // A window opened at a kept size other than its design re-reads its lists once open,
  // and every later resize re-reads them with force, so that a page fills the list.
  void useDesignAsMinimum();

  // The form toolbar: when the list that called this form offered record navigation
  // and the request is change or view, a toolbar row of record buttons (first, prior,
  // next, last), each enabled when the list has a row that way. Call once the request
  // is known, before the window opens.
  void addFormToolbar();

  // Tables the window keeps open for its life, besides those its pattern opens: opened
  // before INIT and closed after KILL; one that cannot open ends the procedure as
  // cancelled before its window opens.
  void openTables(std::span<table::RelationAccess* const> relations) {
    tables_.assign(relations.begin(), relations.end());
  }

  // Something of the window that reads again with it (a drop list filled from a table):
  // called by every reset, before the controls show their variables again.
  void addResetHandler(std::function<void(bool force)> handler) {
    resetHandlers_.push_back(std::move(handler));
  }

 protected:
  // INIT: everything before the window opens, then open(). Anything but Benign ends
  // the procedure without a window, with the response it left.
  virtual int init();
  virtual int open();
  virtual int kill();

  virtual int takeEvent(const Event& e);
  virtual int takeWindowEvent(const Event& e);
  virtual int takeFieldEvent(const Event& e);
  virtual int takeAccepted(Control& c);
  virtual int takeNewSelection(Control& c, const Event& e);
  // The operator moved the focus into `c` (it is already the window's focus).
  virtual int takeSelected(Control& c);
  virtual int takeAlertKey(Key key, Control* focus);
  virtual int takeTimer();
  virtual int takeCompleted();
  // The window was asked to close: Benign closes it, Notify keeps it open.
  virtual int takeCloseEvent();
  // The window holds changes the operator has not saved (noted in the program's list of
  // unsaved windows after every event; see unsaved_windows.h).
  virtual bool holdsChanges() const { return false; }
  // The window's lists and drop lists read again (force: even when nothing changed).
  virtual void reset(bool force);

  // The completion pass: every editable control shown and enabled is updated and
  // accepted again, in order; a control whose step does not return Benign gets the
  // focus and completion stops. True when all passed.
  bool acceptAll();
  // The first entry shown whose typed text the window refused and that still holds it.
  Control* refusedEntry();

 private:
  Event nextEvent();
  int dispatch(const Event& e);
  // The operator's own input (typing, choosing, moving, keys), not the window's or the
  // program's events.
  static bool operatorEvent(const Event& e);
  int dispatchGuarded(const Event& e);
  void reportFault(std::string_view what);
  // Asked to close: the text the operator is typing and has not left yet goes into the
  // entries first (EventSource::typing), so that it counts as a change.
  void takeTyping();

  std::string procedure_;
  Window& window_;
  int request_ = 0;
  int response_ = 2;
  bool opened_ = false;
  bool closing_ = false;
  bool acceptingAll_ = false;
  bool closingWithProgram_ = false;
  bool rememberPosition_ = true;
  int selectedByCode_ = 0;  // the control the window's code last gave the focus
  int keptFocus_ = 0;       // the entry refused as it was left: it keeps the focus
  Control* ok_ = nullptr;
  Control* cancel_ = nullptr;
  Control* firstField_ = nullptr;
  std::deque<Event> own_;
  Clock::time_point nextTick_{};
  std::string rightNames_;
  std::uint32_t rights_ = 0xFFFFFFFFu;
  struct Restriction {
    int bit;
    int control;
    bool hide;
  };
  std::vector<Restriction> restrictions_;
  std::vector<std::function<void(bool)>> resetHandlers_;
  std::vector<table::RelationAccess*> tables_;
  class RecordNavigator* navigator_ = nullptr;  // the calling list's offer, taken as the window starts
  int firstRecordButton_ = 0;                   // the form toolbar's first button, 0 = no toolbar
  int pendingVcr_ = 0;                          // the record button whose save is under way
};

}  // namespace vok::ui
