/*
 * A small window that runs the operational job transfer each time its timer fires and shows how it
 * went on three lines. GetOpsJobs supplies the folder and the interval, and runGetOpsJobs builds
 * the window, opens the tables and runs it. The first two lines follow the stage and the job
 * number during a run; the third keeps the last trouble.
 */
#include "integration/opstransfer/get_ops_jobs.h"

#include <string>

#include "dictionary/tables/control.h"
#include "dictionary/tables/custfile.h"
#include "integration/opstransfer/ops_job_transfer.h"
#include "integration/transfer/transfer_destination.h"
#include "platform/base/text_util.h"
#include "platform/ui/message_window.h"
#include "platform/ui/window_manager.h"

using namespace vok;
using namespace vok::ui;

namespace {

// The same width as the "@s50" pictures of the three lines; change them together.
constexpr std::size_t kMessageWidth = 50;

class OpsJobsWindow : public WindowManager {
 public:
  OpsJobsWindow(Window& w, std::filesystem::path folder)
      : WindowManager("GetOpsJobs", w), folder_(std::move(folder)) {
    w.displayString("MSG1", Binding::local(msg1_, kMessageWidth), "@s50");
    w.displayString("MSG2", Binding::local(msg2_, kMessageWidth), "@s50");
    w.displayString("MSG3", Binding::local(msg3_, kMessageWidth), "@s50");
    setCancelControl(&w.button("Cancel", "&Cancel"));
  }

 protected:
  // A failure outranks held-back jobs on the third line, and of several held-back jobs just the
  // first is named. A run that neither failed, wrote nor held anything back leaves that line as it
  // was.
  int takeTimer() override {
    const integration::OpsTransferProgress progress{
        [this](const std::string& stage) { show(msg1_, stage); },
        [this](std::uint32_t job) { show(msg2_, std::to_string(job)); }};
    const integration::OpsTransferRun run = integration::runOpsJobTransfer(folder_, progress);
    using Outcome = integration::OpsTransferRun::Outcome;
    if (run.selectionFailed) ui::message(run.problem, "Error", Icon::None);
    // The third line tells what kept jobs from going out; it is cleared by a clean run.
    if (run.outcome == Outcome::Failed)
      show(msg3_, run.problem);
    else if (!run.heldBack.empty())
      show(msg3_, "Job " + std::to_string(run.heldBack.front().jobNo) +
                      " held back: " + run.heldBack.front().reason);
    else if (run.outcome == Outcome::Written)
      show(msg3_, "");
    return WindowManager::takeTimer();
  }

 private:
  // Redraws at once, so progress shows while takeTimer is still busy with the transfer.
  void show(std::string& line, const std::string& text) {
    line = std::string(utf8Cut(text, kMessageWidth));
    window().display();
  }

  std::filesystem::path folder_;
  std::string msg1_, msg2_, msg3_;
};

}  // namespace

// The interval is in hundredths of a second: 6000 is one minute.
void GetOpsJobs() { vok::integration::runGetOpsJobs(vok::integration::talmerFolder(), 6000); }

namespace vok::integration {

void runGetOpsJobs(const std::filesystem::path& folder, int timerHundredths) {
  Window w("Retrieve Operational Jobs", {0, 0, 260, 90});
  w.timer = timerHundredths;
  OpsJobsWindow window(w, folder);
  table::RelationAccess* const tables[] = {&RELATE_CONTROL, &RELATE_CUSTFILE};
  window.openTables(tables);
  window.run();
}

const ui::ProcedureList& opsTransferProcedures() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const ui::ProcedureList list = {{"GetOpsJobs", &GetOpsJobs}};
  return list;
}

}  // namespace vok::integration
