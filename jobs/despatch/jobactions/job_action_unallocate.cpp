// UnAllocateJob: the confirmation that takes one driver off one job.
#include "dictionary/library/glo.h"
#include "dictionary/tables/drivlog.h"
#include "dictionary/tables/inv_driv.h"
#include "jobs/despatch/jobactions/job_action_parts.h"
#include "jobs/despatch/jobactions/job_action_steps.h"
#include "jobs/despatch/jobactions/job_action_windows.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/window_manager.h"

using namespace vok;
using namespace vok::ui;

namespace {

class UnAllocateWindow : public despatch::DriverChangeWindow {
 public:
  // Esc is alerted here because the buttons are declared with escCancels off, so no button claims
  // the key for the window.
  UnAllocateWindow(Window& w, Control& ok, Control& cancel) : DriverChangeWindow("UnAllocateJob", w) {
    setOkControl(&ok);
    setCancelControl(&cancel);
    w.alerts.insert(Key::Esc);
  }

 protected:
  // Only Failed gets a message here. A refusal has already been explained by takeDriverOffJob, and
  // a second text would contradict it. All three outcomes end the window.
  int takeCompleted() override {
    // The job comes from the selected job line and the driver from the log row, so both buffers
    // must still hold the operator's selection when OK is pressed.
    const std::uint32_t jobNo = INV_DRIV.JOB_NO;
    const std::int16_t driver = DRIVLOG.DRIVER_CODE;
    if (despatch::takeDriverOffJob(jobNo, driver) == despatch::DeskWrite::Failed) {
      message("Job could not be removed from driver as update failed. Please try again.", "Warning",
              Icon::Information);
    }
    // Sent after a refusal or failure too: a refusal can mean that the board showed an outdated
    // state, and the notice lets the lists read again.
    despatch::noticeEveryTableChanged();
    return DriverChangeWindow::takeCompleted();
  }
};

}  // namespace

void UnAllocateJob() {
  Window w("Un-Allocate Job from Driver", {0, 0, 200, 130});
  despatch::addJobRouteLines(w, "@n_10");
  // The driver shown is the one OK takes off: the driver of the selected log row.
  w.prompt("DriverPrompt", "Driver:");
  FormFields(w, ACCESS_DRIVLOG, DRIVLOG).shown(&dict::DRIVLOG_Record::DRIVER_CODE, "@n4");
  w.string("Sure", "Are you sure?");
  // The note lines are added one by one, and the window's growing control count goes into each
  // name to keep the names apart.
  const FormButtons buttons = declareFormButtons(w, {.okIsDefault = false, .escCancels = false}, [&] {
    for (const char* line : {"NOTE:", "when a job is unallocated", "the Despatch time, Pickup time,",
                             "Delivery time and POD name", "will be CLEARED."})
      w.string(std::string("Note") + std::to_string(w.count()), line);
  });
  UnAllocateWindow window(w, buttons.ok, buttons.cancel);
  window.run();
}
