/*
 * Plays a queue of scripted steps as operator input and records what the windows showed. The
 * builder methods append steps; next(), message() and fileDialog() take them from the front, so
 * the queue order decides which of the three a step must meet, and a mismatch becomes an entry in
 * the problem list instead of stopping the run. mutex_ guards one source's script and records,
 * shownMutex the screen order that all sources share. Where both are held at once, mutex_ is taken
 * first.
 */
#include "platform/ui/scripted_event_source.h"

#include <algorithm>
#include <cstdint>
#include <thread>

#include "platform/db/connection.h"
#include "platform/ui/thread_context.h"
#include "platform/ui/window.h"
#include "platform/ui/window_manager.h"

namespace vok::ui {

namespace {
std::string procedureOfActive() {
  WindowManager* w = ThreadContext::current().active();
  return w ? w->procedure() : std::string();
}

// The headless screen: the open windows of every scripted source, the front one last.
// Titles are kept as each window's own thread last told them.
struct ShownWindow {
  const Window* window;
  int thread;
  // Rises with each window opened on any thread, so the larger number is the newer window whatever
  // its place in the vector.
  std::uint64_t opened;
  // Decided once, by the window having a menu when it opened.
  bool frame;
  std::string title;
};
std::mutex shownMutex;
std::vector<ShownWindow> shownWindows;  // guarded by shownMutex
std::uint64_t windowsOpened = 0;

// Moves one entry to the back of the vector, which is the front of the screen: [A, B, C, D] with
// it at B becomes [A, C, D, B]. The iterator must not be end(), and the caller holds shownMutex.
void putInFront(std::vector<ShownWindow>::iterator it) { std::rotate(it, it + 1, shownWindows.end()); }

// Gives end() for a window not on the screen. The caller holds shownMutex for as long as it uses
// the iterator, since an open or close on another thread moves the entries.
std::vector<ShownWindow>::iterator shownEntry(const Window* w) {
  return std::find_if(shownWindows.begin(), shownWindows.end(),
                      [w](const ShownWindow& s) { return s.window == w; });
}

// Searches from the back and skips frames: [Orders, List, Main] with Main a frame gives "List". A
// frame's title counts only when nothing but frames is open. The caller holds shownMutex.
std::string titleInFront() {
  for (auto it = shownWindows.rbegin(); it != shownWindows.rend(); ++it)
    if (!it->frame) return it->title;
  return shownWindows.empty() ? std::string() : shownWindows.back().title;
}
}  // namespace

std::string ScriptedEventSource::frontWindow() {
  std::lock_guard lock(shownMutex);
  return titleInFront();
}

ScriptedEventSource& ScriptedEventSource::add(Step step) {
  std::lock_guard lock(mutex_);
  steps_.push_back(std::move(step));
  return *this;
}

ScriptedEventSource& ScriptedEventSource::type(std::string control, std::string text) {
  return add({.kind = StepKind::Type, .control = std::move(control), .text = std::move(text)});
}
ScriptedEventSource& ScriptedEventSource::typeWithoutLeaving(std::string control, std::string text) {
  return add({.kind = StepKind::TypeWithoutLeaving, .control = std::move(control), .text = std::move(text)});
}
ScriptedEventSource& ScriptedEventSource::press(std::string control) {
  return add({.kind = StepKind::Press, .control = std::move(control)});
}
ScriptedEventSource& ScriptedEventSource::focus(std::string control) {
  return add({.kind = StepKind::Focus, .control = std::move(control)});
}
ScriptedEventSource& ScriptedEventSource::choose(std::string list, int row) {
  return add({.kind = StepKind::Choose, .control = std::move(list), .number = row});
}
ScriptedEventSource& ScriptedEventSource::chooseText(std::string list, std::string cellText) {
  return add({.kind = StepKind::ChooseText, .control = std::move(list), .text = std::move(cellText)});
}
ScriptedEventSource& ScriptedEventSource::doubleClick(std::string list, int row) {
  return add({.kind = StepKind::DoubleClick, .control = std::move(list), .number = row});
}
ScriptedEventSource& ScriptedEventSource::clickHeader(std::string list, int column) {
  return add({.kind = StepKind::Header, .control = std::move(list), .number = column});
}
ScriptedEventSource& ScriptedEventSource::scrollDown(std::string list) {
  return add({.kind = StepKind::ScrollDown, .control = std::move(list)});
}
ScriptedEventSource& ScriptedEventSource::key(Key k, std::string control) {
  return add({.kind = StepKind::Key, .control = std::move(control), .key = k});
}
ScriptedEventSource& ScriptedEventSource::answer(std::string captionOrText, unsigned button) {
  return add({.kind = StepKind::Answer, .text = std::move(captionOrText), .button = button});
}
ScriptedEventSource& ScriptedEventSource::answerFile(std::optional<std::string> path) {
  return add({.kind = StepKind::AnswerFile, .file = std::move(path)});
}
ScriptedEventSource& ScriptedEventSource::close() { return add({.kind = StepKind::Close}); }
ScriptedEventSource& ScriptedEventSource::move(int x, int y) {
  // y travels in the unsigned button field and is cast back in next(), so -5 comes out as -5
  // again.
  return add({.kind = StepKind::Move, .number = x, .button = static_cast<unsigned>(y)});
}
ScriptedEventSource& ScriptedEventSource::resize(int width, int height) {
  return add({.kind = StepKind::Resize, .number = width, .button = static_cast<unsigned>(height)});
}
ScriptedEventSource& ScriptedEventSource::listRows(std::string list, int rows) {
  return add({.kind = StepKind::ListRows, .control = std::move(list), .number = rows});
}
ScriptedEventSource& ScriptedEventSource::waitForWindow(std::string title,
                                                        std::chrono::milliseconds timeout) {
  return add({.kind = StepKind::WaitForWindow, .text = std::move(title), .time = timeout});
}
ScriptedEventSource& ScriptedEventSource::waitUntil(std::string what,
                                                    std::function<bool(const Window&)> condition,
                                                    std::chrono::milliseconds timeout) {
  return add({.kind = StepKind::WaitUntil,
              .text = std::move(what),
              .time = timeout,
              .condition = std::move(condition)});
}
ScriptedEventSource& ScriptedEventSource::idle(std::chrono::milliseconds time) {
  return add({.kind = StepKind::Idle, .time = time});
}
ScriptedEventSource& ScriptedEventSource::waitPosted(std::chrono::milliseconds timeout) {
  return add({.kind = StepKind::WaitPosted, .time = timeout});
}
ScriptedEventSource& ScriptedEventSource::check(Check c) {
  return add({.kind = StepKind::Check, .check = std::move(c)});
}
ScriptedEventSource& ScriptedEventSource::expectWindow(std::string title) {
  return add({.kind = StepKind::ExpectWindow, .text = std::move(title)});
}
ScriptedEventSource& ScriptedEventSource::clickWindow(std::string title) {
  return add({.kind = StepKind::ClickWindow, .text = std::move(title)});
}
ScriptedEventSource& ScriptedEventSource::dismissAlways(std::function<bool(const Window&)> which) {
  std::lock_guard lock(mutex_);
  // next() runs these predicates with mutex_ held, so they must not call methods of this source
  // that lock it.
  dismissed_.push_back(std::move(which));
  return *this;
}

ScriptedEventSource& ScriptedEventSource::answerAlways(std::string captionOrText, unsigned button) {
  std::lock_guard lock(mutex_);
  standing_.emplace_back(std::move(captionOrText), button);
  return *this;
}

std::vector<WindowSnapshot> ScriptedEventSource::opened() const {
  std::lock_guard lock(mutex_);
  return opened_;
}
std::vector<WindowSnapshot> ScriptedEventSource::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}
std::vector<MessageRecord> ScriptedEventSource::messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}
std::vector<std::string> ScriptedEventSource::problems() const {
  std::lock_guard lock(mutex_);
  return problems_;
}
std::vector<std::string> ScriptedEventSource::titles() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& s : opened_) out.push_back(s.title);
  return out;
}
bool ScriptedEventSource::finished() const {
  std::lock_guard lock(mutex_);
  // A step leaves the queue as its event is handed out, so this can be true while the window still
  // works on the last one.
  return steps_.empty();
}

// Does not lock: callers already hold mutex_, and a std::mutex may not be locked twice by one
// thread.
void ScriptedEventSource::problem(std::string text) { problems_.push_back(std::move(text)); }

namespace {
// A window, a question or a file dialog waits for a person: opened while the thread's
// transaction is open it would hold the work's locks, and every road waiting for them,
// until someone answers.
bool insideWork() {
  const db::Connection& connection = db::Connection::forThread();
  return connection.inTransaction() && !connection.transactionLost();
}
}  // namespace

void ScriptedEventSource::windowOpened(Window& w) {
  std::string procedure = procedureOfActive();
  const bool inside = insideWork();
  {
    std::lock_guard lock(shownMutex);
    shownWindows.push_back({&w, currentThreadNo(), ++windowsOpened, !w.menu.empty(), w.title});
  }
  // shownMutex is released by now. Holding it here would reverse the lock order of the ClickWindow
  // step and could deadlock.
  std::lock_guard lock(mutex_);
  if (inside) problem("window opened inside a database transaction \"" + w.title + "\"");
  opened_.push_back(snapshot(w, procedure));
}

void ScriptedEventSource::windowChanged(Window& w) {
  std::lock_guard lock(shownMutex);
  if (auto it = shownEntry(&w); it != shownWindows.end() && it->title != w.title) it->title = w.title;
}

void ScriptedEventSource::windowClosed(Window& w) {
  std::string procedure = procedureOfActive();
  {
    std::lock_guard lock(shownMutex);
    if (auto it = shownEntry(&w); it != shownWindows.end()) {
      const int thread = it->thread;
      shownWindows.erase(it);
      // The thread's newest window left takes the front, as its input goes there.
      auto newest = shownWindows.end();
      // Say List(4) of thread 1 closes and Main(1) and Orders(2) of thread 1 and Stock(3) of
      // thread 2 remain: Orders is its thread's newest and moves past Stock. If the thread has no
      // window left, the order stays.
      for (auto s = shownWindows.begin(); s != shownWindows.end(); ++s)
        if (s->thread == thread && (newest == shownWindows.end() || s->opened > newest->opened)) newest = s;
      if (newest != shownWindows.end()) putInFront(newest);
    }
  }
  std::lock_guard lock(mutex_);
  // The map is keyed by address, so a leftover entry could be taken for that of a later window at
  // the same address.
  typed_.erase(&w);
  closed_.push_back(snapshot(w, procedure));
}

// Returns a copy and leaves the entries held, so next() can still send them afterwards.
std::vector<EventSource::Typed> ScriptedEventSource::typing(const Window& window) {
  std::lock_guard lock(mutex_);
  auto held = typed_.find(&window);
  return held == typed_.end() ? std::vector<Typed>{} : held->second;
}

void ScriptedEventSource::bringToFront(Window& w) {
  std::lock_guard lock(shownMutex);
  if (auto it = shownEntry(&w); it != shownWindows.end()) putInFront(it);
}

// Turns the front step into an event for the window that asks. Steps that yield no event, such as
// expectations and checks, are dealt with in the loop, which then goes on to the next step.
// Waiting steps return nullopt after one bounded wait and stay queued until they are met or run
// out of time, so the caller gets control back between waits.
std::optional<Event> ScriptedEventSource::next(Window& window, Clock::time_point deadline, Mailbox& mailbox) {
  std::unique_lock lock(mutex_);
  for (const auto& which : dismissed_)
    if (which(window)) {
      Event e;
      e.kind = EventKind::Abort;
      return e;
    }
  for (;;) {
    if (steps_.empty()) {
      // After the script's end a window is first asked to close; if the same window asks again
      // next, it gets an abort, so one that declines to close cannot keep the run going.
      if (exhaustedOn_ == &window) {
        Event e;
        e.kind = EventKind::Abort;
        return e;
      }
      exhaustedOn_ = &window;
      problem("the script ended while \"" + window.title + "\" was open");
      Event e;
      e.kind = EventKind::CloseWindow;
      return e;
    }
    // Appending to a deque leaves references to its elements valid, so s survives the unlocks
    // below. It does not survive pop_front(), so reports that use its text come first.
    Step& s = steps_.front();
    Control* c = nullptr;
    if (!s.control.empty()) {
      c = window.find(s.control);
      if (!c) {
        // A step that cannot be carried out is reported and dropped, so the rest of the script
        // still runs.
        problem("no control \"" + s.control + "\" on \"" + window.title + "\"");
        steps_.pop_front();
        continue;
      }
    }
    if (s.kind == StepKind::TypeWithoutLeaving) {
      auto& typed = typed_[&window];
      // Typing again into the same control replaces its held text and moves it to the end of the
      // sending order.
      std::erase_if(typed, [&](const Typed& t) { return t.control == c->id; });
      typed.push_back({c->id, s.text});
      steps_.pop_front();
      continue;
    }
    // Using a control of the window sends what is typed and not left first, as a
    // renderer does.
    if (auto held = typed_.find(&window); held != typed_.end() && !held->second.empty() &&
                                          (c || s.kind == StepKind::Key) && s.kind != StepKind::Close) {
      // Takes one held entry and leaves the step in the queue: with A and B typed and a press
      // next, three calls return A, B and then the press.
      Event typedFirst;
      typedFirst.kind = EventKind::Accepted;
      typedFirst.control = held->second.front().control;
      typedFirst.hasValue = true;
      typedFirst.value = held->second.front().text;
      held->second.erase(held->second.begin());
      return typedFirst;
    }
    Event e;
    e.control = c ? c->id : 0;
    switch (s.kind) {
      case StepKind::TypeWithoutLeaving:
        break;  // taken above
      case StepKind::Type:
        e.kind = EventKind::Accepted;
        e.hasValue = true;
        e.value = s.text;
        break;
      case StepKind::Press:
        e.kind = EventKind::Accepted;
        if (c->kind == ControlKind::Check) {  // pressing a tick box flips it
          e.hasValue = true;
          e.value = c->value == c->trueValue ? c->falseValue : c->trueValue;
        } else if (c->kind == ControlKind::Radio) {
          // The event is addressed to the parent control and carries this button's first choice as
          // the new value.
          e.control = c->parent;
          e.hasValue = true;
          e.value = c->choices.empty() ? std::string() : c->choices.front();
        }
        break;
      case StepKind::Focus:
        e.kind = EventKind::Selected;
        break;
      case StepKind::Choose:
      case StepKind::ChooseText: {
        if (c->kind == ControlKind::DropList) {  // an entry of a drop list is accepted as chosen
          // For Choose the result of this search is replaced by the row number, valid from 0 to
          // size - 1: with three entries, 3 is refused.
          auto at = std::find(c->choices.begin(), c->choices.end(), s.text);
          if (s.kind == StepKind::Choose)
            at = s.number >= 0 && s.number < static_cast<int>(c->choices.size())
                     ? c->choices.begin() + s.number
                     : c->choices.end();
          if (at == c->choices.end()) {
            problem("no entry \"" + (s.kind == StepKind::Choose ? std::to_string(s.number) : s.text) +
                    "\" in \"" + s.control + "\"");
            steps_.pop_front();
            continue;
          }
          e.kind = EventKind::Accepted;
          e.hasValue = true;
          e.value = *at;
          break;
        }
        if (c->kind != ControlKind::List) {
          problem("\"" + s.control + "\" is not a list");
          steps_.pop_front();
          continue;
        }
        e.kind = EventKind::NewSelection;
        e.row = s.number;
        if (s.kind == StepKind::ChooseText) {
          e.row = -1;
          const ListModel& m = window.listOf(*c);
          // Columns are tried from the first on, and the first one holding the text settles the
          // row: text at row 7 of column 0 and row 2 of column 1 gives row 7.
          for (int col = 0; e.row < 0 && col < static_cast<int>(m.columns.size()); ++col)
            e.row = m.find(col, s.text);
          if (e.row < 0) {
            problem("no row showing \"" + s.text + "\" in \"" + s.control + "\"");
            steps_.pop_front();
            continue;
          }
        }
        break;
      }
      case StepKind::DoubleClick:
        // A double click takes two calls: the first selects the row and keeps the step with
        // pressSecond set, the second sends the mouse key and lets the step go.
        if (!s.pressSecond) {
          s.pressSecond = true;
          e.kind = EventKind::NewSelection;
          e.row = s.number;
          return e;
        }
        e.kind = EventKind::AlertKey;
        e.key = Key::MouseLeft2;
        break;
      case StepKind::Header:
        e.kind = EventKind::HeaderClicked;
        e.column = s.number;
        break;
      case StepKind::ScrollDown:
        e.kind = EventKind::ScrollDown;
        break;
      case StepKind::Key:
        e.kind = EventKind::AlertKey;
        e.key = s.key;
        if (!c) e.control = window.focus;
        break;
      case StepKind::Close:
        e.kind = EventKind::CloseWindow;
        break;
      case StepKind::Move:
        e.kind = EventKind::Moved;
        e.at = {s.number, static_cast<int>(s.button), window.at.width, window.at.height};
        break;
      case StepKind::Resize:
        e.kind = EventKind::Resized;
        e.at = {window.at.x, window.at.y, s.number, static_cast<int>(s.button)};
        break;
      case StepKind::ListRows:
        // Same event kind as Resize, but with the list's control id and a row count instead of a
        // rectangle.
        e.kind = EventKind::Resized;
        e.row = s.number;
        break;
      case StepKind::Answer:
        // A window asking for input means the expected message did not come. Left at the front,
        // the step would hold back everything after it.
        problem("message \"" + s.text + "\" was expected but \"" + window.title + "\" asked for an event");
        steps_.pop_front();
        continue;
      case StepKind::AnswerFile:
        problem("a file dialog was expected but \"" + window.title + "\" asked for an event");
        steps_.pop_front();
        continue;
      case StepKind::ExpectWindow:
        if (window.title != s.text)
          problem("expected window \"" + s.text + "\", found \"" + window.title + "\"");
        steps_.pop_front();
        continue;
      case StepKind::ClickWindow: {
        // The one place that holds both locks. Among windows with the same title the newest is
        // taken; only the screen order changes, and the asking window gets no event from this
        // step.
        std::lock_guard screenLock(shownMutex);
        auto clicked = shownWindows.end();
        for (auto it = shownWindows.begin(); it != shownWindows.end(); ++it)
          if (it->title == s.text && (clicked == shownWindows.end() || it->opened > clicked->opened))
            clicked = it;
        if (clicked == shownWindows.end())
          problem("no open window \"" + s.text + "\" to click");
        else
          putInFront(clicked);
        steps_.pop_front();
        continue;
      }
      case StepKind::Check: {
        // Moved out and popped first, then run without the lock, because a check may add steps or
        // read the records, and those methods lock mutex_ themselves.
        Check check = std::move(s.check);
        steps_.pop_front();
        lock.unlock();
        check(window);
        lock.lock();
        continue;
      }
      case StepKind::WaitForWindow: {
        if (window.title == s.text) {
          steps_.pop_front();
          continue;
        }
        // The end time is fixed on the first visit and kept in the step, so returning to the
        // caller does not extend it: with 2000 ms and a caller deadline every 500 ms, the step
        // gives up after about four waits.
        if (!s.until) s.until = Clock::now() + s.time;
        auto until = *s.until;
        if (Clock::now() >= until) {
          problem("window \"" + s.text + "\" did not come in time");
          steps_.pop_front();
          continue;
        }
        lock.unlock();
        mailbox.waitUntil(std::min(until, deadline));
        return std::nullopt;
      }
      case StepKind::WaitUntil: {
        if (!s.until) s.until = Clock::now() + s.time;
        const auto until = *s.until;
        // Asked without the lock: the condition may look at what other threads change.
        auto condition = s.condition;
        lock.unlock();
        // Asked once more even when the time is up, so a condition that holds by then still counts
        // as met.
        const bool met = condition(window);
        if (!met && Clock::now() < until) {
          mailbox.waitUntil(std::min(until, deadline));
          return std::nullopt;
        }
        lock.lock();
        if (!met) problem("\"" + s.text + "\" did not come about on \"" + window.title + "\" in time");
        steps_.pop_front();
        continue;
      }
      case StepKind::Idle: {
        if (!s.until) s.until = Clock::now() + s.time;
        auto until = *s.until;
        // A posted event can end a single wait early but not the step, which stays until its own
        // time is over.
        if (Clock::now() >= until) {
          steps_.pop_front();
          continue;
        }
        lock.unlock();
        mailbox.waitUntil(std::min(until, deadline));
        return std::nullopt;
      }
      case StepKind::WaitPosted: {
        if (!s.until) s.until = Clock::now() + s.time;
        auto until = *s.until;
        lock.unlock();
        // True when the mailbox holds an event, which is left there for the caller to take. A bare
        // wake() gives false, and the step then stays while time is left.
        bool got = mailbox.waitUntil(std::min(until, deadline));
        lock.lock();
        if (got) {
          steps_.pop_front();
          return std::nullopt;
        }
        if (Clock::now() >= until) {
          problem("nothing was posted to \"" + window.title + "\" in time");
          steps_.pop_front();
        }
        return std::nullopt;
      }
    }
    steps_.pop_front();
    return e;
  }
}

// The caption must be equal, while the text need only contain the pattern. An empty pattern is
// kept from the text search, where it would be found in every message.
bool ScriptedEventSource::matches(const std::string& pattern, const MessageRequest& r) {
  return r.caption == pattern || (!pattern.empty() && r.text.find(pattern) != std::string::npos);
}

unsigned ScriptedEventSource::message(const MessageRequest& r) {
  // The answer starts as the default button and stays so unless a step or standing answer replaces
  // it. frontWindow() locks shownMutex, so it is called before mutex_ is taken.
  MessageRecord rec{r.caption, r.text, r.icon, r.buttons, r.defaultButton, frontWindow()};
  const bool inside = insideWork();
  std::lock_guard lock(mutex_);
  if (inside) problem("message shown inside a database transaction \"" + r.caption + ": " + r.text + "\"");
  // Only the front step is considered. An answer step that does not match stays queued for a later
  // message, and the standing answers are tried instead.
  if (!steps_.empty() && steps_.front().kind == StepKind::Answer && matches(steps_.front().text, r)) {
    rec.answer = steps_.front().button;
    steps_.pop_front();
  } else {
    bool standing = false;
    for (const auto& [pattern, button] : standing_)
      if (matches(pattern, r)) {
        rec.answer = button;
        standing = true;
        break;
      }
    if (!standing) problem("unanswered message \"" + r.caption + ": " + r.text + "\"");
  }
  messages_.push_back(rec);
  return rec.answer;
}

// nullopt is returned both for a scripted answer without a path and for a dialog the script did
// not foresee; the second also leaves a problem.
std::optional<std::string> ScriptedEventSource::fileDialog(const FileDialogRequest& r) {
  const bool inside = insideWork();
  std::lock_guard lock(mutex_);
  if (inside) problem("file dialog opened inside a database transaction \"" + r.title + "\"");
  if (!steps_.empty() && steps_.front().kind == StepKind::AnswerFile) {
    auto file = steps_.front().file;
    steps_.pop_front();
    return file;
  }
  problem("unanswered file dialog \"" + r.title + "\"");
  return std::nullopt;
}

}  // namespace vok::ui
