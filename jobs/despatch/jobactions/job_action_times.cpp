// UpdatePOD and UpdatePickupTime: the delivery or the pick-up of a job entered by hand,
// in place of what the driver's device would report.
#include <functional>

#include "dictionary/tables/inv.h"
#include "jobs/despatch/jobactions/entered_time.h"
#include "jobs/despatch/jobactions/job_action_steps.h"
#include "jobs/despatch/jobactions/job_action_windows.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/request.h"
#include "platform/ui/window_manager.h"

using namespace vok;
using namespace vok::ui;

namespace {

// OK writes the entry once and closes, written or not; Cancel closes without writing.
class TimeEntryWindow : public WindowManager {
 public:
  // The write step comes in as a function, so one class serves both the delivery and the pick-up
  // window. It captures the opening function's locals by reference, so the window must not outlive
  // that function.
  TimeEntryWindow(std::string procedure, Window& w, const FormButtons& buttons, std::function<bool()> write)
      : WindowManager(std::move(procedure), w), write_(std::move(write)) {
    buttons.handTo(*this);
  }

 protected:
  // INV is opened before the base class sets the window up and closed before the base tears it
  // down, so it is open whenever OK runs the write.
  int init() override {
    RELATE_INV.open();
    return WindowManager::init();
  }
  int kill() override {
    RELATE_INV.close();
    return WindowManager::kill();
  }
  // A write that returns false closes the window with the same response as Cancel, so Completed
  // means the job was really updated. To try again the operator has to open the window anew.
  int takeCompleted() override {
    closeWindow(write_() ? response::Completed : response::Cancelled);
    return Level::Benign;
  }

 private:
  std::function<bool()> write_;
};

}  // namespace

void UpdatePOD(std::uint32_t jobNo, Date date, Time time, const std::string& podName) {
  // The entries edit these copies. The caller's `time` has to stay as it was passed, because the
  // write step below compares against it.
  Date dateDelivered2 = date;
  Time timeDelivered2 = time;
  Text<20> podName2;
  podName2 = podName;
  Window w("Update Job POD", {0, 0, 180, 80});
  Control& first = ui::CriteriaFields(w).entries(
      {{"DatePrompt", "Date Delivered", "DATE_DELIVERED2", Binding::local(dateDelivered2), "@d6"},
       {"TimePrompt", "Time Delivered", "TIME_DELIVERED2", Binding::local(timeDelivered2), "@t1"},
       {"NamePrompt", "Receiver Name", "POD_NAME2", Binding::local(podName2), "@s20"}});
  const FormButtons buttons = declareFormButtons(w, {.cancel = "Cancel", .okIsDefault = false});
  // The step runs on OK and reads the locals by reference, so it sees what was typed and not the
  // proposal. The @t1 entry shows hours and minutes only, which is why the edited time goes
  // through keptSeconds with the proposed one.
  TimeEntryWindow window("UpdatePOD", w, buttons, [&] {
    return despatch::writeDelivery(jobNo, dateDelivered2, despatch::keptSeconds(timeDelivered2, time),
                                   podName2.view());
  });
  window.setFirstField(&first);
  window.run();
}

void UpdatePickupTime(std::uint32_t jobNo, Date date, Time time) {
  Date datePickup2 = date;
  Time timePickup2 = time;
  Window w("Update Job Pickup", {0, 0, 180, 70});
  Control& first = ui::CriteriaFields(w).entries(
      {{"DatePrompt", "Date Picked up", "DATE_PICKUP2", Binding::local(datePickup2), "@d6"},
       {"TimePrompt", "Time Picked up", "TIME_PICKUP2", Binding::local(timePickup2), "@t1"}});
  const FormButtons buttons = declareFormButtons(w, {.cancel = "Cancel", .okIsDefault = false});
  // Same path as the delivery, but without a receiver's name, since a pick-up stores none.
  TimeEntryWindow window("UpdatePickupTime", w, buttons, [&] {
    return despatch::writePickup(jobNo, datePickup2, despatch::keptSeconds(timePickup2, time));
  });
  window.setFirstField(&first);
  window.run();
}
