#pragma once
// What the confirmation windows of the driver jobs board share: the lines that name the
// job they act on, the tables a change of a job's drivers writes, and the notice that
// ends such a change.
#include <string>

#include "dictionary/reads/inv.h"
#include "dictionary/tables/drivfile.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_audit.h"
#include "dictionary/tables/mdtxout.h"
#include "platform/ui/refresh_notifier.h"
#include "platform/ui/window.h"
#include "platform/ui/window_manager.h"

namespace vok::despatch {

// "Job Number:", "From:" and "To:" with the job of the INV buffer; `jobPicture` as the
// window declares the number.
inline void addJobRouteLines(ui::Window& w, const std::string& jobPicture) {
  w.prompt("JobPrompt", "Job Number:");
  w.displayString("INV:JOB_NO", ui::Binding::field(&dict::INV_Record::JOB_NO), jobPicture);
  w.prompt("FromPrompt", "From:");
  w.displayString("INV:FR_LOC", ui::Binding::field(&dict::INV_Record::FR_LOC), "@s20");
  w.prompt("ToPrompt", "To:");
  w.displayString("INV:TO_LOC", ui::Binding::field(&dict::INV_Record::TO_LOC), "@s20");
}

// A notice without a table list: every open list of every running copy, this one too,
// takes it as a change of every table.
inline void noticeEveryTableChanged() { ThisNetRefresh.send(""); }

// A window that changes a job's drivers (un-allocation, hand-over): it reads drivers and
// writes the audit and the device rows, so those relations stay open while it runs.
class DriverChangeWindow : public ui::WindowManager {
 public:
  using ui::WindowManager::WindowManager;

 protected:
  int init() override {
    RELATE_DRIVFILE.open();
    RELATE_INV_AUDIT.open();
    RELATE_MDTXOUT.open();
    return ui::WindowManager::init();
  }

  int kill() override {
    RELATE_MDTXOUT.close();
    RELATE_INV_AUDIT.close();
    RELATE_DRIVFILE.close();
    return ui::WindowManager::kill();
  }
};

}  // namespace vok::despatch
