// Takes a job off a driver's device by a message alone: one "UNALLOCATE" row in the
// out-queue for a current driver with a device. The job, its allocation and its audit
// trail stay as they are.
#include "addons/devices/device_queue_windows.h"
#include "dictionary/tables/mdtxout.h"
#include "jobs/despatch/devices/device_queue.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/refresh_notifier.h"
#include "platform/ui/request.h"
#include "platform/ui/window_manager.h"

using namespace vok;
using namespace vok::ui;

namespace {

class RemoveJobWindow : public WindowManager {
 public:
  using WindowManager::WindowManager;
  std::int16_t driver = 0;
  std::uint32_t jobNo = 0;

 protected:
  int takeCompleted() override {
    // A driver who has left, is unknown or has no device gets nothing, as the window says
    // nothing either way; a row the database refused is said.
    if (jobs::queueUnallocate(driver, jobNo) == jobs::DeviceRow::Failed)
      message("The message to remove job " + std::to_string(jobNo) + " could not be queued.", "Error",
              Icon::Exclamation);
    ThisNetRefresh.send("");
    return WindowManager::takeCompleted();
  }
};

}  // namespace

namespace vok::addons {

void RemoveJobFromMDTonly() {
  Window w("Remove Job from MDT only", {0, 0, 260, 150});
  w.string("Text1", "This option simply send a message");
  w.string("Text2", "to remove the selected job from the");
  w.string("Text3", "driver's MDT");
  Control& driver =
      ui::CriteriaFields(w).entry({"DriverPrompt", "Driver Number", "DRIVER_NUMBER", Binding(), "@n_5b"});
  Control& job = ui::CriteriaFields(w).entry({"JobPrompt", "Job Number", "JOB_NUMBER", Binding(), "@n_10b"});
  RemoveJobWindow manager("RemoveJobFromMDTonly", w);
  driver.binding = Binding::local(manager.driver);
  job.binding = Binding::local(manager.jobNo);
  declareOkCancel(w, manager);
  manager.setFirstField(&driver);
  manager.run();
}

}  // namespace vok::addons
