// Two confirmations of the driver jobs board that send a control message to one
// driver's device without touching the jobs: clear the device's jobs, or take one job
// off the device while it stays allocated to the driver in the office. Both end with a
// refresh notice to every open list.
#include <string>

#include "dictionary/tables/drivlog.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_driv.h"
#include "jobs/despatch/devicemsgs/device_msg_windows.h"
#include "jobs/despatch/devices/device_queue.h"
#include "jobs/despatch/jobactions/job_action_parts.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/request.h"
#include "platform/ui/window_manager.h"

using namespace vok;
using namespace vok::ui;

namespace {

constexpr int kClearDaysBack = 15;  // completed jobs older than this are cleared unless told otherwise

// OK runs `write` and closes the window as completed; Cancel closes it. Either way the
// entries are taken first.
class DeviceConfirmWindow : public WindowManager {
 public:
  DeviceConfirmWindow(std::string procedure, Window& w, Control& ok, Control& cancel,
                      std::function<void()> write)
      : WindowManager(std::move(procedure), w), ok_(ok), cancel_(cancel), write_(std::move(write)) {}

 protected:
  int takeAccepted(Control& c) override {
    if (c.id == ok_.id) {
      if (!takeEntries()) return Level::Notify;
      write_();
      despatch::noticeEveryTableChanged();
      closeWindow(response::Completed);
      return Level::Notify;
    }
    if (c.id == cancel_.id) {
      window().updateAll();
      closeWindow(response::Cancelled);
      return Level::Notify;
    }
    return WindowManager::takeAccepted(c);
  }

 private:
  Control& ok_;
  Control& cancel_;
  std::function<void()> write_;
};

}  // namespace

void ClearDriverMDT(std::int16_t driver) {
  // The window shows, reads and writes for the driver it was given, so the row cannot
  // go to one driver with another driver's device id.
  std::int16_t shownDriver = driver;
  Date clearDate(Date::today().value() - kClearDaysBack);
  std::string clearOption(jobs::kClearCompletedJobs);
  Window w("Clear MDT of all jobs", {0, 0, 260, 150});
  ui::CriteriaFields(w).entry(
      ui::Criterion::shown("DriverPrompt", "Driver:", "DLG:DRIVER_CODE", Binding::local(shownDriver), "@n5"));
  w.string("Sure", "Are you sure?");
  w.entry("CLEAR_DATE", Binding::local(clearDate), "@d6");
  const FormButtons buttons = declareFormButtons(w, {.escCancels = false}, [&] {
    w.string("Line1", "Clear jobs from the selected driver's MDT.");
    w.string("Line2", "For MDT's that are capable you can specify a date");
    Control& option = w.option("CLEAR_OPTION", "Clear Option", Binding::local(clearOption));
    w.radio(option, "ClearAll", "All Jobs", std::string(jobs::kClearAllDatabase));
    w.radio(option, "ClearCompleted", "Completed Jobs up to ", std::string(jobs::kClearPartialDelete));
  });
  DeviceConfirmWindow manager("ClearDriverMDT", w, buttons.ok, buttons.cancel,
                              [&] { jobs::queueClearDevice(driver, clearDate, clearOption); });
  manager.run();
}

void RemoveJobFromMDTonly(std::uint32_t jobNo) {
  // The board loaded the job it names; a job number that does not match the loaded job
  // reads the named job, so the withdrawal never concerns another job.
  if (jobNo != 0 && INV.JOB_NO != jobNo) {
    INV.JOB_NO = jobNo;
    if (ACCESS_INV.tryFetch(INV.JOB_NO_KEY) != 0) return;
  }
  Window w("Remove Job from MDT only", {0, 0, 260, 150});
  despatch::addJobRouteLines(w, "@n10");
  w.prompt("DriverPrompt", "Driver:");
  FormFields(w, ACCESS_INV_DRIV, INV_DRIV).shown(&dict::INV_DRIV_Record::DRIVER_CODE, "@n4");
  w.string("Sure", "Are you sure?");
  const FormButtons buttons = declareFormButtons(w, {.escCancels = false}, [&] {
    w.string("Note1", "NOTE:");
    w.string("Note2", "THIS JOB IS STILL HELD");
    w.string("Note3", "FOR THE DRIVER.");
  });
  w.string("Note4", "IT IS ONLY REMOVED FROM");
  w.string("Note5", "THE DRIVER'S MDT");
  DeviceConfirmWindow manager("RemoveJobFromMDTonly", w, buttons.ok, buttons.cancel,
                              [] { jobs::queueUnallocate(DRIVLOG.DRIVER_CODE, INV.JOB_NO); });
  manager.run();
}
