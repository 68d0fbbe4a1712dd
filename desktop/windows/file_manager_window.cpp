/*
 * Shows the declared tables in a list and runs maintenance actions on those the operator has
 * tagged. rows_ is the shared state: selecting rows changes the tags, the actions write the record
 * counts, and show() redraws the list from it. Each action button passes a step to runAction(),
 * which collects the tagged rows and hands them to fileProgress(). On opening, the window also
 * asks about a damaged file recorded in the desktop INI file.
 */
#include "desktop/windows/file_manager_window.h"

#include <functional>

#include "desktop/windows/file_manager_actions.h"
#include "desktop/windows/file_manager_progress.h"
#include "desktop/windows/kit_rights.h"
#include "desktop/windows/simple_list.h"
#include "platform/base/current_managers.h"
#include "platform/base/ini_file.h"
#include "platform/ui/message_window.h"
#include "platform/ui/rights.h"
#include "platform/ui/window_manager.h"

namespace vok::desktop {

namespace {

using namespace vok::ui;
using files::TableRow;

// These numbers are positions in the name list given to protect(): "Access" is 0, "Create" 1 and
// "Pack" 2. Changing that order without changing these would tie the buttons to the wrong rights.
constexpr int kCreateRight = 1;
constexpr int kPackRight = 2;

class FileManager : public WindowManager {
 public:
  // The rows are read once, when the window is built; tags and counts last as long as the window,
  // and counts start as "?".
  explicit FileManager(Window& w) : WindowManager("RuntimeFileManager", w), rows_(files::declaredTables()) {
    list_ = &w.list("List", {{"", 10, 'C'},
                             {"File", 80},
                             {"Records", 40, 'R'},
                             {"Disk name", 144},
                             {"Driver", 40},
                             {"Encrypted", 30, 'C'}});
    tagAll_ = button("TagAll", "&Tag All", "Tag all the files");
    untagAll_ = button("UntagAll", "&Untag All", "Untag all of the files");
    build_ = button("Build", "&Build", "Build the key files for the tagged data files");
    pack_ = button("Pack", "&Pack", "Pack the tagged data files");
    release_ = button("Release", "&Release", "Release any held records in the tagged files");
    fix_ = button("Fix", "&Fix", "Ask the database server to check the tagged files");
    freshen_ = button("Freshen", "Fre&shen", "Copy the records into a new file");
    info_ = button("Info", "&Info", "Get information about each file");
    create_ = button("Create", "&Create", "Create any non-existent files");
    done_ = button("Done", "&Done", "Close this window");
    setCancelControl(done_);
    w.alerts.insert(Key::Esc);
    protect(rightNameList({"Access", "Create", "Pack"}));
    // Ties the two buttons to their rights; takeAccepted() asks for the same rights again before
    // it runs the action.
    restrictControl(kCreateRight, *create_, false);
    restrictControl(kPackRight, *pack_, false);
  }

 protected:
  // The list and the buttons are set up before the base class opens the window, and the question
  // about a damaged file comes after, since its advice points to this list.
  int open() override {
    show();
    setButtons();
    const int level = WindowManager::open();
    askAboutBadFile();
    return level;
  }

  int takeNewSelection(Control& c, const Event& e) override {
    int level = WindowManager::takeNewSelection(c, e);
    // The event's row is checked against rows_ before it is used as an index, so a selection
    // outside the list changes no tag.
    if (c.id == list_->id && e.row >= 0 && e.row < static_cast<int>(rows_.size())) {
      rows_[static_cast<std::size_t>(e.row)].tagged = !rows_[static_cast<std::size_t>(e.row)].tagged;
      changed();
    }
    return level;
  }

  // A press of "&Pack" or "&Create" without the right matches no later branch and ends in the base
  // class, as does "&Done"; no action runs.
  int takeAccepted(Control& c) override {
    if (&c == tagAll_ || &c == untagAll_) {
      // The comparison is itself the new tag: true for "&Tag All", false for "&Untag All".
      for (auto& r : rows_) r.tagged = &c == tagAll_;
      changed();
    } else if (&c == pack_ && allowed(kPackRight)) {
      runAction("Packing File", [](TableRow& r) { return files::pack(r); });
    } else if (&c == create_ && allowed(kCreateRight)) {
      runAction("Creating File", [](TableRow& r) { return files::create(r); });
    } else if (&c == release_) {
      runAction("Releasing Records", [](TableRow& r) { return files::release(r); });
    } else if (&c == fix_) {
      runAction("Checking File", [](TableRow& r) { return files::fix(r); });
    } else if (&c == freshen_ || &c == info_) {
      runAction("Getting Information", [](TableRow& r) { return files::info(r); });
    } else if (&c == build_) {
      runAction("Building File", [](TableRow& r) { return files::release(r); });
    } else {
      return WindowManager::takeAccepted(c);
    }
    return Level::Benign;
  }

 private:
  Control* button(const char* name, const char* text, const char* tip) {
    Control& b = window().button(name, text);
    b.tip = tip;
    return &b;
  }

  // To be called after every change of tags, since both the list and the state of the buttons
  // depend on them.
  void changed() {
    show();
    setButtons();
  }

  // Nothing tagged: every action off. "&Build" only when no tagged table is kept by
  // the database server (its keys are the server's).
  void setButtons() {
    // With one database table and one local table tagged, any and sql are both true: "&Build" is
    // off and the other actions are on. With only the local table tagged, "&Build" is on as well.
    bool any = false, sql = false;
    for (const auto& r : rows_)
      if (r.tagged) {
        any = true;
        sql = sql || files::inDatabase(*r.table);
      }
    const char* none = "Tag the tables to work on first.";
    for (Control* c : {pack_, release_, fix_, freshen_, info_, create_}) window().disable(*c, !any, none);
    // The reason given follows the cause: with no tags the operator is told to tag tables,
    // otherwise that the server's tables have no key files.
    window().disable(*build_, !any || sql,
                     any ? "Tables kept in the database server have no key files to build." : none);
  }

  void show() {
    std::vector<Cells> cells;
    for (const auto& r : rows_)
      cells.push_back(
          {r.tagged ? "*" : "", r.table->label, r.records, r.diskName, r.driver, r.encrypted ? "Y" : ""});
    fillList(window(), *list_, cells);
  }

  // The pointers go into rows_, so nothing may add, remove or sort rows during the run. The tables
  // are worked on in list order.
  void runAction(const std::string& action, std::function<files::StepResult(TableRow&)> step) {
    std::vector<TableRow*> tagged;
    for (auto& r : rows_)
      if (r.tagged) tagged.push_back(&r);
    // The result is not needed: after a cancelled or stopped run the tables already done have new
    // values in their rows, so the list is redrawn in any case.
    fileProgress(action, tagged, step);
    show();
  }

  // A file recorded as having crashed the program: the operator is asked whether to fix
  // it and shown how; the record is cleared either way, so the next start opens this
  // window only when another file is recorded.
  static void askAboutBadFile() {
    IniFile ini(desktopIniPath());
    std::string file;
    try {
      file = ini.fetch(kBadFileSection, kBadFileKey);
    } catch (const std::exception&) {
      return;  // an INI file that cannot be read records nothing
    }
    if (file.empty()) return;
    // "Yes" only brings up the instructions; the check itself starts when the operator tags the
    // file and presses "&Fix".
    if (message("Warning : The program may have crashed attempting to open the file " + file +
                    ". Do you wish to have the program attempt to fix the file ? ",
                "Warning", Icon::Exclamation, Button::Yes | Button::No, Button::Yes) == Button::Yes)
      message("Select the " + file + " file from the list, and then click on the FIX button.", "Information",
              Icon::Information);
    // Reached after either answer. If the value cannot be removed, the operator is told and the
    // window stays usable, but the question will come again next time.
    try {
      ini.remove(kBadFileSection, kBadFileKey);
    } catch (const std::exception& x) {
      message(std::string("The recorded file could not be cleared: ") + x.what(), "Warning",
              Icon::Exclamation);
    }
  }

  std::vector<TableRow> rows_;
  Control* list_;
  Control *tagAll_, *untagAll_, *build_, *pack_, *release_, *fix_, *freshen_, *info_, *create_, *done_;
};

}  // namespace

}  // namespace vok::desktop

void RUNTIMEFILEMANAGER() {
  using namespace vok;
  // Without "Access" neither the window nor its rows are built.
  if (!desktop::kitAccess("RuntimeFileManager")) return;
  ui::Window w("File Manager", {0, 0, 420, 240});
  // The manager works on w, so w is declared first and is destroyed last.
  desktop::FileManager manager(w);
  manager.run();
}
