/*
 * Lets an operator mark running desktop copies and send them a warning or a close-down command
 * through the close-down client. Opening loads the two texts from the INI file and posts a press
 * of "&Refresh", which fills copies_. Selecting a row flips its NetName in marked_, and show()
 * rebuilds the list from copies_ and marked_ after either changes. The send buttons walk the same
 * two members, and closing writes the warning text back to the INI file.
 */
#include "desktop/windows/close_app_window.h"

#include <mutex>
#include <set>
#include <stdexcept>

#include "desktop/windows/kit_rights.h"
#include "desktop/windows/simple_list.h"
#include "platform/base/ini_file.h"
#include "platform/net/close_down_client.h"
#include "platform/ui/message_window.h"
#include "platform/ui/request.h"
#include "platform/ui/rights.h"
#include "platform/ui/window_manager.h"
#include "services/settings/current_dir.h"

namespace vok::desktop {

namespace {
// Guards iniPath, because CloseApp runs on a thread of its own while the path may be set from
// another.
std::mutex pathMutex;
std::string iniPath;

constexpr const char* kWarningDefault =
    "For maintenance reasons this program needs to be closed down. Please immediately save what you are "
    "doing "
    "and exit the program.";
constexpr const char* kShutdownDefault = "For maintenance reasons this program needs to be closed down.";
constexpr const char* kCaption = "Close Down Applications";

// Cuts blanks and zero bytes off the end only: "Save now  " becomes "Save now", and a text of
// nothing but blanks becomes empty.
std::string clipped(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}
}  // namespace

// Returns a copy made under the lock, so a later setCloseAppIniPath() cannot change the string
// while the caller uses it.
std::string closeAppIniPath() {
  std::lock_guard lock(pathMutex);
  return iniPath.empty() ? services::fileInCurrentDirectory("NetTalk.Ini") : iniPath;
}

void setCloseAppIniPath(std::string path) {
  std::lock_guard lock(pathMutex);
  iniPath = std::move(path);
}

namespace {

using namespace vok::ui;

class CloseAppWindow : public WindowManager {
 public:
  // The INI path is asked for once, here; a path set later counts for the next window, not for
  // this one.
  explicit CloseAppWindow(Window& w) : WindowManager("CloseApp", w), ini_(closeAppIniPath()) {
    w.group("ApplicationGroup", " &Application list ");
    list_ = &w.list("List", {{"", 8, 'C'},
                             {"Description", 120},
                             {"NetName", 90},
                             {"IP Address", 70},
                             {"Speed", 0},
                             {"Service Name", 60}});
    w.group("WarningGroup", " Warning message ");
    // The entry works directly on warning_, so open() has to load the text first and the buttons
    // send whatever the member holds.
    w.text("Warning", Binding::local(warning_));
    warnSelection_ = &w.button("WarnSelection", "&Selection");
    warnSelection_->tip = "Send a warning to the people you have selected";
    warnAll_ = &w.button("WarnAll", "&Warn All");
    warnAll_->tip = "Sends this warning message to ALL the machines";
    w.group("ShutdownGroup", " Shutdown ");
    w.string("ShutdownPrompt", "Important! This will close down these applications !!");
    closeSelection_ = &w.button("CloseSelection", "Selec&tion");
    closeSelection_->tip = "Send the SHUTDOWN command to the applications you have selected on the left";
    closeAll_ = &w.button("CloseAll", "&All");
    refresh_ = &w.button("Refresh", "&Refresh");
    refresh_->tip = "Refresh the list of applications";
    close_ = &w.button("Close", "Close");
    close_->tip = "Close this window only";
    protect(rightNameList({"Access"}));
  }

 protected:
  // Both texts are fetched before the base class opens the window, so the warning entry has its
  // text from the start. A missing INI value falls back to the default wording.
  int open() override {
    warning_ = ini_.fetch(kCloseAppIniSection, "Warning Message", kWarningDefault);
    shutdown_ = ini_.fetch(kCloseAppIniSection, "Shutdown Message", kShutdownDefault);
    int level = WindowManager::open();
    // The first filling of the list goes through the same branch as a press of "&Refresh", so
    // there is one place that reads the running copies.
    post(Event{.kind = EventKind::Accepted, .control = refresh_->id});
    return level;
  }

  // Only the warning is written back, as it is the one text the operator can edit here; the
  // shutdown text is just read.
  int kill() override {
    try {
      ini_.update(kCloseAppIniSection, "Warning Message", clipped(warning_));
    } catch (const std::exception&) {
      // The text is only a convenience for the next time; the window closes anyway.
    }
    return WindowManager::kill();
  }

  int takeNewSelection(Control& c, const Event& e) override {
    int level = WindowManager::takeNewSelection(c, e);
    // The row comes from the event and is checked against copies_ before it serves as an index; a
    // negative row or one past the end changes nothing.
    if (c.id == list_->id && e.row >= 0 && e.row < static_cast<int>(copies_.size())) {
      const std::string& name = copies_[static_cast<std::size_t>(e.row)].netName;
      // erase() returns how many names it removed: 1 means the copy was marked and is now
      // unmarked, 0 means it was not, so it is inserted. Marks go by name, so copies sharing a
      // NetName are marked and unmarked together.
      if (!marked_.erase(name)) marked_.insert(name);
      show();
    }
    return level;
  }

  // When takeEntries() refuses the entries, a warning button returns before anything is sent.
  // Marks are looked up with the NetName exactly as received, while the client gets it without
  // trailing blanks.
  int takeAccepted(Control& c) override {
    // The warnings send the text typed on the window.
    if ((&c == warnSelection_ || &c == warnAll_) && !takeEntries()) return Level::Notify;
    if (&c == warnSelection_) {
      // The loop runs over copies_, not marked_, so a marked name that has left the list since the
      // last refresh is passed over.
      for (const auto& copy : copies_)
        if (marked_.count(copy.netName))
          sent(client_.sendWarning(clipped(copy.netName), false, clipped(warning_)));
    } else if (&c == warnAll_) {
      // An empty name together with true addresses all copies, whatever is marked.
      sent(client_.sendWarning("", true, clipped(warning_)));
    } else if (&c == closeSelection_) {
      if (confirm(" Are you sure you want to close down| these selected applications?"))
        for (const auto& copy : copies_)
          if (marked_.count(copy.netName))
            sent(client_.sendCloseDown(clipped(copy.netName), false, shutdown_));
    } else if (&c == closeAll_) {
      window().updateAll();
      if (confirm(" Are you sure you want to close down| these applications on ALL the machines?"))
        sent(client_.sendCloseDown("", true, shutdown_));
    } else if (&c == refresh_) {
      window().updateAll();
      // marked_ is left alone, so a copy that is still running keeps its mark after a refresh.
      copies_ = client_.runningCopies();
      show();
    } else if (&c == close_) {
      window().updateAll();
      closeWindow(ui::response::Completed);
    }
    return Level::Benign;
  }

 private:
  // "No" is the default button, and any answer other than "Yes" counts as a refusal.
  static bool confirm(const std::string& question) {
    return message(question, kCaption, Icon::Exclamation, Button::Yes | Button::No, Button::No) ==
           Button::Yes;
  }

  // A send refused for want of the shared secret is told once per press.
  static void sent(int reached) {
    // Only a negative result is reported; a send that reached 0 copies passes without a message.
    if (reached < 0)
      message("Nothing was sent: the remote close-down secret is not set.", "Close Application",
              Icon::Exclamation);
  }

  void show() {
    std::vector<Cells> rows;
    for (const auto& copy : copies_)
      rows.push_back({marked_.count(copy.netName) ? "*" : "", copy.description, copy.netName, copy.ipAddress,
                      copy.speed, copy.serviceName});
    fillList(window(), *list_, rows);
  }

  IniFile ini_;
  net::CloseDownClient client_;
  std::string warning_, shutdown_;
  std::vector<net::RunningCopy> copies_;
  // NetNames as the client delivered them, trailing blanks included; clipping them here would
  // break the lookups against copies_.
  std::set<std::string> marked_;
  Control* list_;
  Control *warnSelection_, *warnAll_, *closeSelection_, *closeAll_, *refresh_, *close_;
};

}  // namespace

}  // namespace vok::desktop

void CloseApp() {
  using namespace vok;
  // Checked before any window is built; kitAccess() has already told the operator when it returns
  // false.
  if (!desktop::kitAccess("CloseApp")) return;
  ui::Window w("Close Application", {0, 0, 420, 230});
  desktop::CloseAppWindow window(w);
  window.run();
}
