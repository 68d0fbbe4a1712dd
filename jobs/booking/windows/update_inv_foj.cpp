// UpdateINV_FOJ: one extra leg of a job, written at once.
#include "jobs/booking/booking_messages.h"
#include "jobs/booking/field_events.h"
#include "jobs/booking/job_form_state.h"
#include "jobs/booking/windows/booking_windows.h"
#include "jobs/booking/windows/job_lookups.h"
#include "jobs/rules/job_roads.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/request.h"
#include "services/windows/look_up_tables.h"

using namespace vok;
using namespace vok::ui;

namespace {

// The form of one extra leg. It works on the INV_FOJ buffer and also needs the job in INV: the
// billed test reads it, and the address look-up borrows its delivery fields.
class LegForm : public RecordForm {
 public:
  LegForm(Window& w, std::uint32_t jobNo, std::uint8_t position)
      : RecordForm("UpdateINV_FOJ", w, RELATE_INV_FOJ, FormStyle::B, "|INV_FOJ|"),
        jobNo_(jobNo),
        position_(position) {
    // The leg is written only while its job, as stored, takes lines.
    setWriteGuard([](db::Work& work) {
      // The job number is read when the guard runs, not when the form is built, so the check is
      // made for the job the leg carries at the time of the write.
      return jobrules::allowDesktopLine(work, jobrules::Action::Lines, INV_FOJ.JOB_NO);
    });
  }
  Control* positionEntry = nullptr;
  Control* code = nullptr;
  // What is typed in the address code entry. It is no field of the leg: it only serves to fill the
  // town and detail lines and is cleared after use.
  std::string pudelCode;

 protected:
  // Starting values of a new leg: the job and position passed to UpdateINV_FOJ, and "D" for
  // delivery as its action.
  void primeFields() override {
    INV_FOJ.JOB_NO = jobNo_;
    INV_FOJ.POSITION = position_;
    INV_FOJ.TO_ACTION = "D";
  }
  int open() override {
    // The position can be typed for a new leg but is fixed once the leg exists.
    if (request() == request::Change && positionEntry) positionEntry->readOnly = true;
    // The leg of a billed job can still be opened and read; only OK is disabled, with the reason
    // given.
    if (booking::isBilled(INV) && okControl()) window().disable(*okControl(), booking::kBilledJobWhy);
    return RecordForm::open();
  }
  int takeAccepted(Control& c) override {
    // Position 2 is refused and 3 is the lowest accepted. The operator is put back in the entry.
    if (positionEntry && c.id == positionEntry->id && INV_FOJ.POSITION <= 2) {
      booking::tell("Position must a number greater than 2", "");
      select(c);
      return Level::Notify;
    }
    // Skipped while all entries are accepted together, so saving the leg does not open the address
    // selection.
    if (code && c.id == code->id && !acceptingAll()) {
      // An address code of neither the job's client nor the common addresses opens the
      // address selection; a cancelled selection keeps the operator in the entry.
      if (!booking::lookUpAddressCode(pudelCode, request() == request::View)) {
        window().display();
        select(c);
        return Level::Notify;
      }
      if (!pudelCode.empty()) {
        // The whole job buffer is copied because the look-up below writes into it. It is put back
        // whether or not the code was found, otherwise the job would end up with the leg's
        // address.
        const dict::INV_Record job = INV;
        // The address book look-up fills the leg through the job's delivery fields.
        INV.TO_LOC = INV_FOJ.TO_LOC.view();
        INV.TO_DET1 = INV_FOJ.TO_DET1.view();
        INV.TO_DET2 = INV_FOJ.TO_DET2.view();
        INV.TO_DET3 = INV_FOJ.TO_DET3.view();
        if (booking::fillDeliveryFromCode(pudelCode)) {
          INV_FOJ.TO_LOC = INV.TO_LOC.view();
          INV_FOJ.TO_DET1 = INV.TO_DET1.view();
          INV_FOJ.TO_DET2 = INV.TO_DET2.view();
          INV_FOJ.TO_DET3 = INV.TO_DET3.view();
        }
        INV = job;
      }
      // Cleared so that the entry is blank again and ready for another code.
      pudelCode.clear();
      window().display();
    }
    return RecordForm::takeAccepted(c);
  }

 private:
  std::uint32_t jobNo_;
  std::uint8_t position_;
};

}  // namespace

// Builds the window on the INV_FOJ buffer and runs the form in the mode the caller has requested.
// jobNo and position serve only as starting values for a new leg.
void UpdateINV_FOJ(std::uint32_t jobNo, std::uint8_t position) {
  Window w("Job Follow On Record", {0, 0, 300, 260});
  using R = vok::dict::INV_FOJ_Record;
  FormFields f(w, ACCESS_INV_FOJ, INV_FOJ);
  Control& pos = f.entry(&R::POSITION, "@n3", "Position In List");
  w.group("DeliveryGroup", "Delivery or Pickup Details");
  Control& code = w.entry("PUDEL_CODE", Binding(), "@s10");
  Control& town = f.entry(&R::TO_LOC, "@s30", {}, "Delivery or Pickup City/Town/Suburb");
  for (auto line : {&R::TO_DET1, &R::TO_DET2, &R::TO_DET3, &R::TO_DET4}) f.entry(line, "@s30");
  w.group("ServiceGroup", "Service Details");
  Control& service = f.entry(&R::SERVICE, "@s10");
  f.entry(&R::ITEMS, "@n6");
  f.entry(&R::WEIGHT, "@n8.1");
  f.entry(&R::CUBIC, "@n8.3");
  f.entry(&R::WAIT_TIME, "@t1");
  f.entry(&R::HIRE_TIME, "@t1");
  f.text(&R::DRIVER_INSTR);
  w.group("PodGroup", "POD information");
  f.entry(&R::POD_NAME, "@s20");
  f.entry(&R::TO_TIME, "@t1");
  f.entry(&R::TO_DATE, "@d6");
  Control& action = w.option(f.name(&R::TO_ACTION), "Action", f.bind(&R::TO_ACTION));
  w.radio(action, "ActionD", "Delivery", "D");
  w.radio(action, "ActionP", "Pickup", "P");
  w.radio(action, "ActionB", "Delivery and Pickup", "B");
  f.entry(&R::GOODS_COND, "@s60");
  const FormButtons buttons = declareFormButtons(w, {.okIsDefault = false, .escCancels = false});
  f.entry(&R::JOB_NO, "@n13").readOnly = true;
  LegForm form(w, jobNo, position);
  // The entry was declared with an empty binding because the string it edits belongs to the form,
  // which is built after the controls.
  code.binding = Binding::local(form.pudelCode);
  // A town or service that is not on file would price the leg at no distance and no
  // rate: it opens its selection instead.
  form.addLookUp(town, svc::locationLookUp(), LookUpWhen::AlsoOnOk);
  form.addLookUp(service, svc::serviceLookUp(), LookUpWhen::AlsoOnOk);
  // Both pointers must be set before run(): while they are null, the position and address code
  // checks are skipped. The controls belong to the window, which is declared before the form and
  // so outlives it.
  form.positionEntry = &pos;
  form.code = &code;
  buttons.handTo(form);
  form.setFirstField(&pos);
  form.run();
}
