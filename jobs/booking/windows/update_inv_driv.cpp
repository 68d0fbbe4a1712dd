// UpdateINV_DRIV: one driver line of a job. A driver added or removed leaves an audit
// row, written in the unit of work that stores or deletes the line. Called by a job form
// that holds its lines (UpdateINV_DRIV_Held), the line goes to that form instead: the
// form's save writes it, with its audit row, in the save's transaction.
#include "dictionary/library/glo.h"
#include "dictionary/tables/inv_driv.h"
#include "jobs/booking/booking_sql.h"
#include "jobs/booking/driver_lines.h"
#include "jobs/booking/job_audit.h"
#include "jobs/booking/job_form_state.h"
#include "jobs/booking/windows/booking_windows.h"
#include "jobs/rules/job_roads.h"
#include "jobs/rules/last_holder.h"
#include "platform/base/error_object.h"
#include "platform/base/picture.h"
#include "platform/table/row_read.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/request.h"
#include "platform/ui/rights.h"
#include "services/windows/look_up_tables.h"

using namespace vok;
using namespace vok::ui;

namespace {

std::string driverText() { return "Driver: " + std::to_string(INV_DRIV.DRIVER_CODE); }

std::string statusText() {
  if (INV_DRIV.STATUS.empty()) return "Unpaid";
  if (INV_DRIV.STATUS == "P") return "Paid " + formatDate(INV_DRIV.PERIOD_PAID, "@d5-");
  return "Status Unknown (" + INV_DRIV.STATUS.clip() + ")";
}

bool sameLine(const dict::INV_DRIV_Record& a, const dict::INV_DRIV_Record& b) {
  return a.DRIVER_CODE == b.DRIVER_CODE && a.TRUCK_REG == b.TRUCK_REG;
}

class DriverLineForm : public RecordForm {
 public:
  DriverLineForm(Window& w, booking::JobFormState* held, int index)
      : RecordForm("UpdateINV_DRIV", w, RELATE_INV_DRIV, FormStyle::B, held ? "" : "|INV_DRIV|"),
        held_(held),
        index_(index) {
    setActionWords("Adding a Job Driver Line", "Changing a Job Driver Line");
    // A line written at once is written only while its job, as stored, takes it.
    if (!held_)
      setWriteGuard([this](db::Work& work) {
        if (!jobrules::allowDesktopLine(work, jobrules::Action::DriverLines, INV_DRIV.JOB_NO)) return false;
        // The audit row goes with the line it tells of, in the same unit of work.
        if (request() == request::Insert)
          return work.step(
              booking::writeAuditRows(INV_DRIV.JOB_NO, {{"Add Driver to Job", "", driverText()}}));
        const auto* opened = static_cast<const dict::INV_DRIV_Record*>(openedRecord());
        if (request() == request::Change && opened) {
          const std::string refused = booking::lineChangeRefusal(*opened, INV_DRIV);
          if (!refused.empty()) {
            work.refuse("Warning", refused);
            return false;
          }
        }
        if (request() != request::Delete) return true;
        if (jobrules::linePaid(INV_DRIV.STATUS.clip())) {
          work.refuse("Warning", booking::paidLineDeleteText(INV_DRIV.DRIVER_CODE));
          return false;
        }
        return booking::takeLineOff(work, INV_DRIV.JOB_NO, INV_DRIV.DRIVER_CODE) &&
               work.step(
                   booking::writeAuditRows(INV_DRIV.JOB_NO, {{"Delete Driver from Job", driverText(), ""}}));
      });
  }
  std::string statusLit, mdtMsg;

 protected:
  void primeFields() override {
    INV_DRIV.JOB_NO = INV.JOB_NO;
    INV_DRIV.JOB_DATE = INV.JOB_DATE;
    INV_DRIV.STATUS = "A";
  }
  int primeUpdate() override {
    if (held_ && request() == request::Delete) return removeHeld();
    if (request() != request::Delete) return RecordForm::primeUpdate();
    const dict::INV_DRIV_Record line = INV_DRIV;
    const int level = RecordForm::primeUpdate();
    INV_DRIV = line;
    return level;
  }
  // An accept from a control the rights disabled (the pay override) changes nothing.
  int takeEvent(const Event& e) override {
    if (e.kind == EventKind::Accepted && e.control != 0 && !window().control(e.control).usable())
      return Level::Notify;
    return RecordForm::takeEvent(e);
  }
  int open() override {
    INV_DRIV.JOB_DATE = INV.JOB_DATE;
    statusLit = statusText();
    if (GLO.MDT_SYSTEM == "Y") mdtMsg = "THIS OPTION DOES NOT DESPATCH TO MDT";
    if (INV_DRIV.STATUS == "P" && okControl())
      window().disable(*okControl(),
                       "The driver has been paid for this job: the line can no longer be changed.");
    return RecordForm::open();
  }
  int takeCompleted() override {
    if (held_) return keepHeld();
    return RecordForm::takeCompleted();
  }

 private:
  bool heldIndexValid() const { return index_ >= 0 && index_ < static_cast<int>(held_->driverLines.size()); }

  int removeHeld() {
    if (heldIndexValid() && jobrules::linePaid(held_->driverLines[index_].line.STATUS.clip())) {
      message(booking::paidLineDeleteText(held_->driverLines[index_].line.DRIVER_CODE), "Warning",
              Icon::Exclamation);
      setResponse(response::Cancelled);
      return Level::Notify;
    }
    if (heldIndexValid() && ErrorManager::current()->throwMessage(Msg::ConfirmDelete) == Level::Benign) {
      held_->driverLines.erase(held_->driverLines.begin() + index_);
      setResponse(response::Completed);
    } else {
      setResponse(response::Cancelled);
    }
    return Level::Notify;  // a delete never opens the window
  }

  // OK on a line the job form holds: checked as a write would check it, then handed to
  // the form; nothing is written here.
  int keepHeld() {
    if (ACCESS_INV_DRIV.tryValidateRecord() != 0) {
      message(ACCESS_INV_DRIV.errorText(), "Warning", Icon::Exclamation);
      selectFirstField();
      return Level::Notify;
    }
    const bool adding = request() == request::Insert;
    if (!adding && heldIndexValid()) {
      const std::string refused = booking::lineChangeRefusal(held_->driverLines[index_].line, INV_DRIV);
      if (!refused.empty()) {
        message(refused, "Warning", Icon::Exclamation);
        selectFirstField();
        return Level::Notify;
      }
    }
    for (int i = 0; i < static_cast<int>(held_->driverLines.size()); ++i) {
      if ((adding || i != index_) && sameLine(held_->driverLines[i].line, INV_DRIV)) {
        auto* e = ErrorManager::current();
        e->setFile(ACCESS_INV_DRIV.meta().label);
        e->throwMessage(Msg::DuplicateKey, ACCESS_INV_DRIV.meta().keys[0].messageName);
        selectFirstField();
        return Level::Notify;
      }
    }
    INV_DRIV.JOB_NO = INV.JOB_NO;
    if (adding)
      held_->driverLines.push_back({INV_DRIV, -1});
    else if (heldIndexValid())
      held_->driverLines[index_].line = INV_DRIV;
    closeWindow(response::Completed);
    return Level::Benign;
  }

  booking::JobFormState* held_;
  int index_;
};

}  // namespace

namespace {

void runDriverLineForm(booking::JobFormState* held, int index) {
  Window w("Driver Record", {0, 0, 260, 200});
  using R = vok::dict::INV_DRIV_Record;
  FormFields f(w, ACCESS_INV_DRIV, INV_DRIV);
  f.entry(&R::JOB_NO, "@n13", "Job Number").readOnly = true;
  Control& status = w.string("STATUS_LIT", "");
  f.entry(&R::JOB_DATE, "@d6", "Job Date").readOnly = true;
  Control& driver = f.entry(&R::DRIVER_CODE, "@n4b", "Driver Number");
  f.entry(&R::TRUCK_REG, "@s10", "Truck Registration");
  Control& truckSize = f.entry(&R::TRUCK_SIZE, "@s10", "Truck Size");
  Control& service = f.entry(&R::SERVICE, "@s10", "Service");
  Control& pay = f.entry(&R::PAY_OVERRIDE, "@n-10.2b", "Driver Pay Override");
  w.string("PayNote1", "stops the system calculating a payment");
  w.string("PayNote2", "and uses this amount to pay the driver");
  Control& cash = f.check(&R::CASH_CODE_FLAG, "Driver Kept Cash ", "1", "0");
  cash.tip = "1 = kept cash";
  f.entry(&R::JOB_REVENUE_PERCENT, "@n6.2b", "Percentage (%) of Job revenue generated by this driver");
  Control& mdt = w.string("MDT_MSG", "");
  const FormButtons buttons = declareFormButtons(w, {.okIsDefault = false, .escCancels = false});
  DriverLineForm form(w, held, index);
  buttons.handTo(form);
  form.setFirstField(&driver);
  status.binding = Binding::local(form.statusLit);
  mdt.binding = Binding::local(form.mdtMsg);
  // A driver, truck size or service not on file opens its selection: a line naming no
  // driver would be costed as nothing. Driver 0 and blank codes stay unchecked.
  form.addLookUp(driver, svc::driverLookUp(), LookUpWhen::AlsoOnOk);
  form.addLookUp(truckSize, svc::truckSizeLookUp(), LookUpWhen::AlsoOnOk);
  form.addLookUp(service, svc::serviceLookUp(), LookUpWhen::AlsoOnOk);
  // Right 1 is "Pay Override" here, not "Update": the line is written with access
  // alone, and without the right the pay override is greyed (never enabled again while
  // the form is open). Ctrl+F8 edits the form's rights.
  form.protect(rightNameList({"Access", "Pay Override"}));
  form.setWriteRight(RecordForm::kNoWriteRight);
  form.restrictControl(1, pay, false);
  form.run();
}

}  // namespace

void UpdateINV_DRIV() { runDriverLineForm(nullptr, -1); }

void UpdateINV_DRIV_Held(vok::booking::JobFormState& form, int index) { runDriverLineForm(&form, index); }
