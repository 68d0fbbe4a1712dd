/*
 * Runs one maintenance step over the tagged tables while a progress window shows how far it is.
 * The steps change the TableRow they are given, which is how new record counts reach the caller's
 * list. fileProgress() opens the window, whose timer takes one table per tick until the tables run
 * out, a step returns Stop or the operator cancels. Only pack() returns Stop.
 */
#include "desktop/windows/file_manager_progress.h"

#include "platform/ui/message_window.h"
#include "platform/ui/request.h"
#include "platform/ui/window_manager.h"

namespace vok::desktop {

namespace files {

namespace {
// Besides answering, this writes "missing" into the row, both when the table is absent and when
// the query failed; callers then leave the row as it is.
bool present(TableRow& r) {
  auto there = exists(*r.table);
  if (!there || !*there) r.records = "missing";
  return there && *there;
}
}  // namespace

// Local tables are skipped with their row untouched. A count that fails shows "?" and its error
// text is dropped, so the run goes on without a message.
StepResult info(TableRow& r) {
  if (!inDatabase(*r.table) || !present(r)) return StepResult::Next;
  std::string error;
  auto n = countRecords(*r.table, error);
  r.records = n ? std::to_string(*n) : "?";
  return StepResult::Next;
}

StepResult create(TableRow& r) {
  if (!inDatabase(*r.table)) return StepResult::Next;
  auto there = exists(*r.table);
  // Only a definite yes skips the creation. When exists() could not answer, creating is tried
  // anyway and the server's refusal is shown.
  if (there && *there) return info(r);
  std::string error;
  if (createTable(*r.table, error)) {
    // A table just created is empty, so no count is asked for.
    r.records = "0";
    return StepResult::Next;
  }
  ui::message(error, "Error", Icon::Exclamation);
  return StepResult::Next;
}

StepResult pack(TableRow& r) {
  if (!inDatabase(*r.table) || !present(r)) return StepResult::Next;
  std::string error;
  if (!packTable(*r.table, error)) {
    ui::message(
        "This option requires exclusive file access.|Please ensure no other users are in the system. |An "
        "error "
        "occurred trying to open the file : Error " +
            error,
        "File Access Error", Icon::Exclamation);
    // Ends the whole run, so the remaining tagged tables are neither packed nor counted.
    return StepResult::Stop;
  }
  return info(r);
}

StepResult release(TableRow& r) { return info(r); }

// Problems are shown but do not stop the run, and the table is counted afterwards either way.
StepResult fix(TableRow& r) {
  if (!inDatabase(*r.table) || !present(r)) return StepResult::Next;
  std::string problems = checkTable(*r.table);
  if (!problems.empty()) ui::message(std::string(r.table->label) + ": " + problems, "Fix", Icon::Exclamation);
  return info(r);
}

}  // namespace files

namespace {

using namespace vok::ui;

// Keeps references to the caller's vector and step function, so both must outlive the window;
// fileProgress() ensures this by running it to its end before returning.
class FileProgress : public WindowManager {
 public:
  FileProgress(Window& w, const std::string& action, const std::vector<files::TableRow*>& tagged,
               const std::function<files::StepResult(files::TableRow&)>& step)
      : WindowManager("RuntimeFileManagerProgress", w), tagged_(tagged), step_(step) {
    w.prompt("CurrentFilePrompt", "Current File :");
    current_ = &w.string("CurrentFile", "");
    w.prompt("ActionPrompt", "Action :");
    w.string("Action", action);
    w.prompt("ProgressPrompt", "Progress :");
    percent_ = &w.string("Percent", "0%");
    bar_ = &w.progress("Thermometer");
    w.prompt("FilesLeftPrompt", "Files Left     :");
    left_ = &w.string("FilesLeft", std::to_string(tagged.size()));
    Control& cancel = w.button("Cancel", "&Cancel");
    setCancelControl(&cancel);
    w.alerts.insert(Key::Esc);
    // The timer drives the work: each tick handles one table, and events such as "&Cancel" get
    // their turn between ticks.
    w.timer = 1;
    setRememberPosition(false);
  }

 protected:
  int takeTimer() override {
    // The window closes on the tick after the last table, so the final figures are set before it
    // goes.
    if (next_ >= tagged_.size()) {
      closeWindow(ui::response::Completed);
      return Level::Benign;
    }
    files::TableRow& r = *tagged_[next_++];
    current_->value = r.table->label;
    files::StepResult result = step_(r);
    // next_ has already moved past the current table, so three tables give 33, 66 and 100 percent,
    // rounded down.
    int percent = static_cast<int>(next_ * 100 / tagged_.size());
    percent_->value = std::to_string(percent) + "%";
    bar_->value = std::to_string(percent);
    left_->value = std::to_string(tagged_.size() - next_);
    // Closing as cancelled makes fileProgress() return false, just as when the operator cancels.
    if (result == files::StepResult::Stop) closeWindow(ui::response::Cancelled);
    return Level::Benign;
  }

 private:
  const std::vector<files::TableRow*>& tagged_;
  const std::function<files::StepResult(files::TableRow&)>& step_;
  std::size_t next_ = 0;
  Control *current_, *percent_, *bar_, *left_;
};

}  // namespace

bool fileProgress(const std::string& action, const std::vector<files::TableRow*>& tagged,
                  const std::function<files::StepResult(files::TableRow&)>& step) {
  // With nothing to do the run counts as complete and no window opens.
  if (tagged.empty()) return true;
  Window w("Progress...", {0, 0, 200, 90});
  FileProgress progress(w, action, tagged, step);
  return progress.run() == ui::response::Completed;
}

}  // namespace vok::desktop
