#pragma once
// What the standard and the site edition's job forms do alike: the request they take
// (a delete cancels the stored job instead of opening), the refusal without a job
// number, Cancel and the window's close button, the marked reference, and the driver
// lines (held by the form until its save, or written at once by the line form).
#include <optional>
#include <string>
#include <vector>

#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_driv.h"
#include "jobs/booking/job_form_state.h"
#include "jobs/rules/job_roads.h"
#include "platform/base/decimal.h"
#include "platform/ui/window_manager.h"

namespace vok::booking {

class JobFormWindow : public ui::WindowManager {
 public:
  JobFormState state;
  Dec<7, 2> exFuel;  // INV_CHG_EXFUEL
  Dec<9, 2> clientChg;
  std::string statusText, puCode, delCode;

 protected:
  // `refreshList` goes out after a cancellation; `notCreated` is what Cancel of a new
  // job says.
  JobFormWindow(std::string procedure, ui::Window& w, std::string refreshList, std::string notCreated);

  // INIT's first step: the caller's request is taken. A delete cancels the stored job
  // (asking the reason) and ends the form before its window opens (Notify).
  int takeRequest();
  // No job number (a new one could not be had): says so and ends the form (Fatal).
  int refuseWithoutJobNumber();
  // A new job's number, once had, is this thread's new job until the form ends: its line
  // forms write under it before the job is stored.
  void holdNewJob() {
    if (INV.JOB_NO != 0) newJob_.emplace(INV.JOB_NO);
  }
  int kill() override;
  int takeCloseEvent() override;
  // The job as the form showed it when it opened: what the operator changed since is
  // unsaved until OK (the frame asks before closing the program over it).
  void markShown() { shown_ = INV, marked_ = true; }
  bool holdsChanges() const override;
  // Esc cancels the form as its Cancel button does.
  int takeAlertKey(ui::Key key, ui::Control* focus) override;
  // Cancel, when the job allows it; a new job's number is given up.
  int cancel();
  // The reference entry stands out when the control row requires a reference.
  static void markRequiredReference(ui::Control& reference);

  // The driver list (null: the form shows no drivers) and the texts of a line's row.
  virtual ui::Control* driverList() = 0;
  virtual std::vector<std::string> driverCells(const dict::INV_DRIV_Record& line) = 0;
  // After the line form wrote a line at once (the form does not hold its lines).
  virtual void driverLineWritten() {}
  // DriverAdd, DriverEdit and DriverDelete.
  void driverButton(const std::string& n);
  // The drivers as the form holds them (read again when it does not hold them).
  void loadDriverRows();

 private:
  std::string refreshList_;
  std::string notCreated_;
  dict::INV_Record shown_{};
  bool marked_ = false;
  std::optional<jobrules::NewJobOnThread> newJob_;
};

}  // namespace vok::booking
