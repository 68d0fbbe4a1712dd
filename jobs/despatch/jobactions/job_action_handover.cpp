// AddNewDriverToJob: a further driver on a job that already has one, to hand the job
// over after or before pick-up, or only to send the new driver a message.
#include <array>

#include "dictionary/reads/inv.h"
#include "dictionary/tables/drivfile.h"
#include "jobs/despatch/devices/device_queue.h"
#include "jobs/despatch/jobactions/job_action_parts.h"
#include "jobs/despatch/jobactions/job_action_steps.h"
#include "jobs/despatch/jobactions/job_action_windows.h"
#include "platform/table/levels.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/request.h"
#include "platform/ui/window_manager.h"
#include "services/windows/selection_windows.h"

using namespace vok;
using namespace vok::ui;

namespace {

using HelpLines = std::array<const char*, 4>;

// Shown when the window opens, and again by helpFor when the option maps to Unknown. The empty
// strings keep the array at four entries, one for each HELP line on the window.
constexpr HelpLines kOpeningHelp = {"In ALL options the new driver will be ADDED to the job.", "",
                                    "The current driver will also remain on the job.", ""};

HelpLines helpFor(despatch::HandOverKind kind) {
  switch (kind) {
    case despatch::HandOverKind::AfterPickup:
      return {"The job will be handed to the New Driver AFTER it has been",
              "picked up by the current driver.", "If the drivers have an MDT it will be removed from the",
              "current driver and sent to the New Driver."};
    case despatch::HandOverKind::BeforePickup:
      return {"The job will be handed to the New Driver BEFORE it has been",
              "picked up by the current driver.", "If the drivers has an MDT it will be removed from the",
              "current driver and sent to the New Driver."};
    case despatch::HandOverKind::MessageOnly:
      return {"The message that you type into the \"Driver message\" box",
              "will be sent to the New Driver (if the driver has an MDT).",
              "No other action will be taken other than adding this", "Driver to the job"};
    case despatch::HandOverKind::Unknown:
      break;
  }
  return kOpeningHelp;
}

constexpr const char* kChooseOption = "Please select \"New Driver Option\" for this Job.";

// The job of the window, read into INV; false when it cannot be had.
bool readJob(std::uint32_t jobNo) { return dict::readRow(INV, jobNo).found; }

// Holds the values the controls are bound to and passes them to handJobToDriver on OK.
// DriverChangeWindow keeps the driver, audit and device relations open while it runs.
class AddDriverWindow : public despatch::DriverChangeWindow {
 public:
  AddDriverWindow(Window& w, std::uint32_t jobNo, std::int16_t currentDriver)
      : DriverChangeWindow("AddNewDriverToJob", w), currentDriver(currentDriver), jobNo_(jobNo) {
    w.alerts.insert(Key::Esc);
  }

  std::int16_t currentDriver;
  std::int16_t newDriver = 0;
  // splitType takes the value of the chosen radio, which handOverKindOf compares after clipping
  // and upper-casing: "After Pickup" becomes "AFTER PICKUP" and gives AfterPickup. A radio value
  // changed on one side only would map to Unknown, and the hand-over would then be refused.
  std::string splitType, driverMsg;
  std::array<std::string, 4> help;
  // Not owned: both point at controls of the Window and must be set before run(), because
  // takeAccepted dereferences them without a null test.
  Control *option = nullptr, *newDriverEntry = nullptr;

  // The HELP controls are bound to these strings, so new text reaches the screen only through the
  // display call.
  void showHelp(const HelpLines& lines) {
    for (std::size_t i = 0; i < help.size(); ++i) help[i] = lines[i];
    window().display();
  }

 protected:
  int init() override {
    showHelp(kOpeningHelp);
    return DriverChangeWindow::init();
  }

  int takeAccepted(Control& c) override {
    if (c.id == option->id) {
      showHelp(helpFor(despatch::handOverKindOf(splitType)));
      return Level::Benign;
    }
    if (c.id == newDriverEntry->id) return takeNewDriver();
    return WindowManager::takeAccepted(c);
  }

  // The operator reaching OK before choosing an option is sent back to the options.
  int takeSelected(Control& c) override {
    // The event still goes on to the base class after the warning. It is the same test in
    // takeCompleted that stops a hand-over without an option.
    if (okControl() && c.id == okControl()->id && clip(splitType).empty()) askForOption();
    return WindowManager::takeSelected(c);
  }

  int takeCompleted() override {
    if (clip(splitType).empty()) {
      askForOption();
      return Level::Notify;
    }
    // Stays false when no new driver was entered: OK then writes nothing and the window closes as
    // Cancelled, just as it does after a refused or failed hand-over, which handJobToDriver has
    // already told the operator about.
    bool done = false;
    if (newDriver != 0)
      done = despatch::handJobToDriver({jobNo_, currentDriver, newDriver, splitType, driverMsg});
    // Sent whatever the result, so open lists are told of a change even when the hand-over was
    // refused.
    despatch::noticeEveryTableChanged();
    closeWindow(done ? response::Completed : response::Cancelled);
    return Level::Benign;
  }

 private:
  void askForOption() {
    message(kChooseOption, "Warning", Icon::Exclamation);
    select(*option);
  }

  // A driver number that is no current driver opens the driver selection; its choice
  // replaces the number. Leaving the selection without a choice clears the number and
  // keeps the cursor on it, so no driver the operator did not choose is added.
  int takeNewDriver() {
    // Zero means no driver entered. It is let through so the operator can leave the field empty,
    // and takeCompleted then skips the hand-over.
    if (newDriver == 0) return Level::Benign;
    const table::RowRead current = jobs::readCurrentDriver(newDriver);
    if (current.found) return Level::Benign;
    // Tested before the selection opens, so that a failed read is not taken for an unknown driver
    // number.
    if (current.failed) {
      message("SQL statement error in selecting driver record. Please notify your software developer.",
              "Error", Icon::Error);
      select(*newDriverEntry);
      return Level::Notify;
    }
    // The request is set before the call and the response read straight after it, as both are
    // globals shared between windows. The chosen driver is taken from the DRIVFILE buffer: if 512
    // is typed and is not current, choosing 47 leaves 47 in newDriver, and leaving without a
    // choice gives 0.
    GLOBALREQUEST = request::Select;
    SELECTDRIVFILE();
    const bool chosen = GLOBALRESPONSE == response::Completed;
    newDriver = chosen ? static_cast<std::int16_t>(DRIVFILE.DRIVER_CODE) : 0;
    // The number was changed in code, not typed, so the entry has to be redrawn.
    window().display(*newDriverEntry);
    if (chosen) return Level::Benign;
    select(*newDriverEntry);
    return Level::Notify;
  }

  std::uint32_t jobNo_;
};

}  // namespace

// The job must be in the INV buffer before the window is built: the route lines display from it,
// and handJobToDriver uses its JOB_DATE to check that the new driver is logged on.
void AddNewDriverToJob(std::uint32_t jobNo, std::int16_t currentDriver) {
  if (!readJob(jobNo)) {
    message("Could not read job number " + std::to_string(jobNo) + ". Please try again.", "Warning",
            Icon::Exclamation);
    GLOBALRESPONSE = response::Cancelled;
    return;
  }
  Window w("Add New Driver to the Job", {0, 0, 300, 200});
  // Created before the controls, since their bindings refer to its members.
  AddDriverWindow window(w, jobNo, currentDriver);
  Control& option = w.option("SPLIT_TYPE", "New Driver Option", Binding::local(window.splitType));
  w.radio(option, "AfterPickup", "After Pickup", "After Pickup");
  w.radio(option, "BeforePickup", "Before Pickup", "Before Pickup");
  w.radio(option, "MessageOnly", "Message Only", "Message Only");
  w.prompt("MessagePrompt", "Driver message");
  despatch::addJobRouteLines(w, "@n_10");
  // The text is sent only with "Message Only"; the other two options queue the job itself to the
  // new driver's device and leave the message unused.
  w.text("DRIVER_MSG", Binding::local(window.driverMsg));
  ui::CriteriaFields(w).entry(ui::Criterion::shown("CurrentPrompt", "Current Driver", "CURRENT_DRIVER",
                                                   Binding::local(window.currentDriver), "@n_5"));
  Control& newDriver = ui::CriteriaFields(w).entry(
      {"NewPrompt", "New Driver", "NEW_DRIVER", Binding::local(window.newDriver), "@n_5b"});
  // The four help lines read in their order, above the buttons.
  for (int i : {0, 1, 2, 3})
    w.displayString("HELP" + std::to_string(i + 1), Binding::local(window.help[i]), "@s60");
  const FormButtons buttons = declareFormButtons(w, {.okIsDefault = false, .escCancels = false});
  window.option = &option;
  window.newDriverEntry = &newDriver;
  buttons.handTo(window);
  window.setFirstField(&option);
  window.run();
}
