#pragma once
// The scripted event source: drives windows from a script of steps (type into a
// control, press a button, choose a list row, press a key, answer a message window, let
// time pass) and records what was shown: every window opened and closed, with its
// controls and list rows, and every message window with the answer given. Tests and
// headless runs use it in place of a person.
//
// Steps run in order on the windows of the thread that uses the source; each step acts
// on the window that is active when the step's turn comes. A message window takes the
// next step when that step is an answer matching its caption or text; otherwise a
// standing answer, else its default button, and the surprise is recorded as a problem.
// When the script runs out with a window open, that window is asked to close, then
// abandoned (and that is recorded as a problem too).
//
// Every scripted source shows its windows on one headless screen, as a renderer shows
// those of all threads in one frame: a window that opens or is brought to the front
// comes in front of the others, one that closes gives the front to its thread's newest
// window, and each message window records the window it showed over.
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/event_source.h"
#include "platform/ui/window_snapshot.h"

namespace vok::ui {

struct MessageRecord {
  std::string caption;
  std::string text;
  Icon icon = Icon::None;
  unsigned buttons = 0;
  unsigned answer = 0;
  std::string over;  // the title of the window in front while it showed
};

class ScriptedEventSource : public EventSource {
 public:
  using Check = std::function<void(Window&)>;

  // Steps.
  ScriptedEventSource& type(std::string control, std::string text);
  // The operator types into the control and stays in it: the window hears of the text
  // only when it is asked to close (typing()) or, as a renderer sends it, before the
  // script's next step on one of its controls.
  ScriptedEventSource& typeWithoutLeaving(std::string control, std::string text);
  ScriptedEventSource& press(std::string control);
  // The operator moves the focus into the control (tab or click) without changing it.
  ScriptedEventSource& focus(std::string control);
  ScriptedEventSource& choose(std::string list, int row);                   // 0-based loaded row
  ScriptedEventSource& chooseText(std::string list, std::string cellText);  // first row showing it
  ScriptedEventSource& doubleClick(std::string list, int row);
  ScriptedEventSource& clickHeader(std::string list, int column);
  ScriptedEventSource& scrollDown(std::string list);
  ScriptedEventSource& key(Key key, std::string control = {});
  ScriptedEventSource& answer(std::string captionOrText, unsigned button);
  ScriptedEventSource& answerFile(std::optional<std::string> path);
  ScriptedEventSource& close();
  // The operator moved the window, or gave it a new size (dialog units).
  ScriptedEventSource& move(int x, int y);
  ScriptedEventSource& resize(int width, int height);
  // A list now shows `rows` rows (sent by a renderer before the window's resize).
  ScriptedEventSource& listRows(std::string list, int rows);
  ScriptedEventSource& idle(std::chrono::milliseconds time);
  ScriptedEventSource& waitPosted(std::chrono::milliseconds timeout);
  ScriptedEventSource& check(Check check);
  ScriptedEventSource& expectWindow(std::string title);
  // The operator clicks the open window `title` (of any thread; the newest of that
  // title): it comes to the front, whether or not it takes input.
  ScriptedEventSource& clickWindow(std::string title);
  // Lets the windows run (timers tick) until the window `title` asks for an event, at
  // most `timeout`; a problem when it never comes.
  ScriptedEventSource& waitForWindow(std::string title, std::chrono::milliseconds timeout);
  // Lets the windows run (timers tick) until `condition` holds for the window that asks
  // for an event, at most `timeout`; a problem naming `what` when it never does.
  ScriptedEventSource& waitUntil(std::string what, std::function<bool(const Window&)> condition,
                                 std::chrono::milliseconds timeout);
  // Answers every message whose caption or text matches, whenever it shows.
  ScriptedEventSource& answerAlways(std::string captionOrText, unsigned button);
  // Every window `which` picks is cancelled as soon as it asks for an event, whatever
  // the script says (a selection list a field opens while values are tried on a form).
  ScriptedEventSource& dismissAlways(std::function<bool(const Window&)> which);

  // What was shown.
  std::vector<WindowSnapshot> opened() const;
  std::vector<WindowSnapshot> closed() const;
  std::vector<MessageRecord> messages() const;
  std::vector<std::string> problems() const;
  std::vector<std::string> titles() const;  // of the windows opened, in order
  bool finished() const;                    // every step was taken
  // The title of the window in front on the screen now (a frame, having a menu, stays
  // behind the windows it holds); empty when none is open.
  static std::string frontWindow();

  // EventSource
  void windowOpened(Window& w) override;
  void windowChanged(Window& w) override;
  void windowClosed(Window& w) override;
  void bringToFront(Window& w) override;
  std::optional<Event> next(Window& window, Clock::time_point deadline, Mailbox& mailbox) override;
  unsigned message(const MessageRequest& request) override;
  std::optional<std::string> fileDialog(const FileDialogRequest& request) override;
  std::vector<Typed> typing(const Window& window) override;

 private:
  enum class StepKind {
    WaitForWindow,
    WaitUntil,
    Type,
    TypeWithoutLeaving,
    Press,
    Focus,
    Choose,
    ChooseText,
    DoubleClick,
    Header,
    ScrollDown,
    Key,
    Answer,
    AnswerFile,
    Close,
    Move,
    Resize,
    ListRows,
    Idle,
    WaitPosted,
    Check,
    ExpectWindow,
    ClickWindow
  };
  struct Step {
    StepKind kind;
    std::string control;
    std::string text;
    int number = 0;
    Key key = Key::None;
    unsigned button = 0;
    std::optional<std::string> file;
    std::chrono::milliseconds time{0};
    std::optional<Clock::time_point> until;
    Check check;
    std::function<bool(const Window&)> condition;
    bool pressSecond = false;  // a double click's second half is pending
  };
  ScriptedEventSource& add(Step step);
  void problem(std::string text);
  static bool matches(const std::string& pattern, const MessageRequest& r);

  mutable std::mutex mutex_;
  std::deque<Step> steps_;
  std::vector<std::pair<std::string, unsigned>> standing_;
  std::vector<std::function<bool(const Window&)>> dismissed_;
  std::vector<WindowSnapshot> opened_, closed_;
  std::vector<MessageRecord> messages_;
  std::vector<std::string> problems_;
  const Window* exhaustedOn_ = nullptr;
  std::map<const Window*, std::vector<Typed>> typed_;  // typed, the entry not left yet
};

}  // namespace vok::ui
