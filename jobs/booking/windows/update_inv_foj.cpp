// UpdateINV_FOJ: one extra leg of a job, written at once.
#include "jobs/booking/booking_messages.h"
#include "jobs/booking/field_events.h"
#include "jobs/booking/job_form_state.h"
#include "jobs/booking/windows/booking_windows.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/request.h"

using namespace vok;
using namespace vok::ui;

namespace {

class LegForm : public RecordForm {
 public:
  LegForm(Window& w, std::uint32_t jobNo, std::uint8_t position)
      : RecordForm("UpdateINV_FOJ", w, RELATE_INV_FOJ, FormStyle::B, "|INV_FOJ|"),
        jobNo_(jobNo),
        position_(position) {}
  Control* positionEntry = nullptr;
  Control* code = nullptr;
  std::string pudelCode;

 protected:
  void primeFields() override {
    INV_FOJ.JOB_NO = jobNo_;
    INV_FOJ.POSITION = position_;
    INV_FOJ.TO_ACTION = "D";
  }
  int open() override {
    if (request() == request::Change && positionEntry) positionEntry->readOnly = true;
    if (booking::isBilled(INV) && okControl()) window().disable(*okControl());
    return RecordForm::open();
  }
  int takeAccepted(Control& c) override {
    if (positionEntry && c.id == positionEntry->id && INV_FOJ.POSITION <= 2) {
      booking::tell("Position must a number greater than 2", "");
      select(c);
      return Level::Notify;
    }
    if (code && c.id == code->id) {
      if (!pudelCode.empty()) {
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

void UpdateINV_FOJ(std::uint32_t jobNo, std::uint8_t position) {
  Window w("Job Follow Om Record", {0, 0, 300, 260});
  w.prompt("FOJ:POSITION:Prompt", "Position In List");
  Control& pos = w.entry("FOJ:POSITION", Binding::field(ACCESS_INV_FOJ, "POSITION"), "@n3");
  w.group("DeliveryGroup", "Delivery or Pickup Details");
  Control& code = w.entry("PUDEL_CODE", Binding(), "@s10");
  w.entry("FOJ:TO_LOC", Binding::field(ACCESS_INV_FOJ, "TO_LOC"), "@s30").tip =
      "Delivery or Pickup City/Town/Suburb";
  for (const char* f : {"TO_DET1", "TO_DET2", "TO_DET3", "TO_DET4"})
    w.entry(std::string("FOJ:") + f, Binding::field(ACCESS_INV_FOJ, f), "@s30");
  w.group("ServiceGroup", "Service Details");
  w.entry("FOJ:SERVICE", Binding::field(ACCESS_INV_FOJ, "SERVICE"), "@s10");
  w.entry("FOJ:ITEMS", Binding::field(ACCESS_INV_FOJ, "ITEMS"), "@n6");
  w.entry("FOJ:WEIGHT", Binding::field(ACCESS_INV_FOJ, "WEIGHT"), "@n8.1");
  w.entry("FOJ:CUBIC", Binding::field(ACCESS_INV_FOJ, "CUBIC"), "@n8.3");
  w.entry("FOJ:WAIT_TIME", Binding::field(ACCESS_INV_FOJ, "WAIT_TIME"), "@t1");
  w.entry("FOJ:HIRE_TIME", Binding::field(ACCESS_INV_FOJ, "HIRE_TIME"), "@t1");
  w.text("FOJ:DRIVER_INSTR", Binding::field(ACCESS_INV_FOJ, "DRIVER_INSTR"));
  w.group("PodGroup", "POD information");
  w.entry("FOJ:POD_NAME", Binding::field(ACCESS_INV_FOJ, "POD_NAME"), "@s20");
  w.entry("FOJ:TO_TIME", Binding::field(ACCESS_INV_FOJ, "TO_TIME"), "@t1");
  w.entry("FOJ:TO_DATE", Binding::field(ACCESS_INV_FOJ, "TO_DATE"), "@d6");
  Control& action = w.option("FOJ:TO_ACTION", "Action", Binding::field(ACCESS_INV_FOJ, "TO_ACTION"));
  w.radio(action, "ActionD", "Delivery", "D");
  w.radio(action, "ActionP", "Pickup", "P");
  w.radio(action, "ActionB", "Delivery and Pickup", "B");
  w.entry("FOJ:GOODS_COND", Binding::field(ACCESS_INV_FOJ, "GOODS_COND"), "@s60");
  Control& ok = w.button("OK", "&OK");
  Control& cancel = w.button("Cancel", "&Cancel");
  w.entry("FOJ:JOB_NO", Binding::field(ACCESS_INV_FOJ, "JOB_NO"), "@n13").readOnly = true;
  LegForm form(w, jobNo, position);
  code.binding = Binding::local(form.pudelCode);
  form.positionEntry = &pos;
  form.code = &code;
  form.setOkControl(&ok);
  form.setCancelControl(&cancel);
  form.setFirstField(&pos);
  form.run();
}
