/*
 * Edits one shipment line, working out its cubic metres and checking its truck registration as the
 * fields are accepted. `UpdateINV_DETAIL` opens the tables, binds the controls to the shared
 * `INV_DETAIL` buffer and runs `DetailLineForm` over the window. Each accepted control passes
 * through `takeAccepted`, which recalculates or checks first and then hands over to `RecordForm`.
 * The tables stay open until the form and its window are gone.
 */
#include "jobs/subrecords/detail_line_form.h"

#include "dictionary/tables/container_type.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_detail.h"
#include "dictionary/tables/inv_driv.h"
#include "dictionary/tables/service.h"
#include "jobs/rules/job_roads.h"
#include "jobs/subrecords/choice_lists.h"
#include "jobs/subrecords/cubic_arithmetic.h"
#include "jobs/subrecords/truck_registration.h"
#include "jobs/subrecords/truck_registration_select.h"
#include "jobs/subrecords/window_parts.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/request.h"

namespace {

using namespace vok::ui;
using vok::Level::Benign;
using vok::Level::Notify;

// Holds what this form adds to `RecordForm`: the guard on writing, the values of a new line and
// the reactions to accepted fields. The position passed in is used when a new line is primed; a
// stored line keeps its own.
class DetailLineForm : public RecordForm {
 public:
  DetailLineForm(Window& w, std::uint8_t position)
      : RecordForm("UpdateINV_DETAIL", w, RELATE_INV_DETAIL, FormStyle::A,
                   "|INV_DETAIL|INV_DETAIL|CONTAINER_TYPE|"),
        position_(position) {
    // The line is written only while its job, as stored, takes lines.
    setWriteGuard([](vok::db::Work& work) {
      // Reads the job number from the buffer when the write happens, not when the form is built,
      // so the job tested is the one the line is about to be saved under.
      return vok::jobrules::allowDesktopLine(work, vok::jobrules::Action::Lines, INV_DETAIL.JOB_NO);
    });
  }

 protected:
  std::string actionMessage() const override {
    switch (request()) {
      case request::Insert:
        return "Record Will Be Added  (New)";
      case request::Change:
        return "Record Will Be Changed  (" + std::to_string(INV_DETAIL.JOB_NO) + ")";
      default:
        return RecordForm::actionMessage();
    }
  }
  void primeFields() override {
    // A new line is written by the save alone, under its job: a row that a caller's
    // prime numbered ahead (under no job yet) is taken back, and no stored line is ours.
    (void)access().cancelAutoInc();
    access().forgetPosition();
    // Blanking the record wipes the whole buffer, so it has to come before the job number and
    // position are set; the other way round both would be lost.
    INV_DETAIL = vok::dict::INV_DETAIL_Record{};
    access().primeFields();
    INV_DETAIL.JOB_NO = INV.JOB_NO;
    INV_DETAIL.POSITION = position_;
  }
  int open() override {
    int level = RecordForm::open();
    if (request() == request::View)
      window().disable(window()["IDET:CONT_TYPE"], "The record is only viewed.");
    return level;
  }
  int takeAccepted(Control& c) override {
    // OK recalculates before the base class handles the button, so the line it goes on to handle
    // has cubic metres that match its measurements. This is left out while `acceptingAll()` is
    // true.
    if (okControl() && c.id == okControl()->id && !acceptingAll()) workOutCubic();
    // Controls are matched by name, so a field renamed in one place alone would stop triggering
    // the calculation without any error.
    if (c.name == "IDET:ITEMS" || c.name == "IDET:LENGTH" || c.name == "IDET:WIDTH" ||
        c.name == "IDET:HEIGHT")
      workOutCubic();
    // A refused registration ends the handling here, so the base class does not see the field as
    // accepted.
    if (c.name == "IDET:TRUCK_REG" && checkRegistration(c) != Benign) return Notify;
    return RecordForm::takeAccepted(c);
  }

 private:
  // All four given: the cubic metres of the line; otherwise the typed ones stay.
  void workOutCubic() {
    if (INV_DETAIL.ITEMS != 0 && INV_DETAIL.LENGTH != 0 && INV_DETAIL.WIDTH != 0 && INV_DETAIL.HEIGHT != 0) {
      // For example 10 items of 120 x 80 x 100 cm make 9,600,000 cubic centimetres, kept as 9.600.
      vok::Decimal cubic =
          vok::jobs::cubicMetres(INV_DETAIL.ITEMS, INV_DETAIL.LENGTH, INV_DETAIL.WIDTH, INV_DETAIL.HEIGHT);
      // A result too large for the field is reported and the old value stays. 700 items of 250 x
      // 250 x 250 cm give 10,937.500, which is 10,937,500 units against a limit of 10,000,000.
      if (vok::jobs::fitsField(cubic, 7, 3))
        INV_DETAIL.CUBIC = cubic;
      else
        message("The cubic metres of these measurements (" + cubic.toString() +
                    ") are more than a line can hold (9,999.999).",
                "Cubic Metres", vok::Icon::Exclamation);
    }
    window().display(window()["IDET:CUBIC"]);
  }

  // Returns Benign when the field may be left and Notify when the user has to stay on it. A blank
  // registration passes without a look-up, and one that the job's driver lines do not carry opens
  // the chooser.
  int checkRegistration(Control& c) {
    if (INV_DETAIL.TRUCK_REG.empty()) return Benign;
    auto lookup = vok::jobs::checkTruckRegistration(INV_DETAIL.JOB_NO, INV_DETAIL.TRUCK_REG.view());
    if (lookup.result == vok::jobs::RegistrationCheck::Failed) {
      message("SQL error in statement: " + lookup.statement, "Error", vok::Icon::Exclamation);
      // A failed look-up is reported but does not hold the user on the field, since typing
      // something else would not cure it.
      return Benign;
    }
    if (lookup.result == vok::jobs::RegistrationCheck::Carried) return Benign;
    // The request is set just before the chooser opens and the response is read straight after it,
    // because both are shared globals that another window could overwrite.
    GLOBALREQUEST = request::Select;
    SelectTRUCK_REG(INV_DETAIL.JOB_NO);
    if (GLOBALRESPONSE == response::Completed) {
      // The chooser hands back its choice through the `INV_DRIV` buffer, so the value is copied
      // from there and the control is redrawn.
      INV_DETAIL.TRUCK_REG = INV_DRIV.TRUCK_REG.view();
      window().display(c);
      return Benign;
    }
    // Nothing was chosen: the typed registration stays in the buffer and the field is selected
    // again.
    select(c);
    return Notify;
  }

  std::uint8_t position_;
};

}  // namespace

void UpdateINV_DETAIL(std::uint8_t position) {
  RELATE_CONTAINER_TYPE.open();
  RELATE_INV.open();
  RELATE_SERVICE.open();
  ACCESS_INV_DRIV.open();
  {
    // The inner block ends the lives of the form and window before the tables they work with are
    // closed below.
    Window w("Form INV_DETAIL", {0, 0, 280, 260});
    using R = vok::dict::INV_DETAIL_Record;
    FormFields f(w, ACCESS_INV_DETAIL, INV_DETAIL);
    w.prompt("IDET:JOB_NO:Prompt", "Job Number");
    w.string("IDET:JOB_NO", "").binding = f.bind(&R::JOB_NO);
    w["IDET:JOB_NO"].picture = "@n_10";
    Control& positionEntry = f.entry(&R::POSITION, "@n3b", "Position in List");
    f.entry(&R::DESCRIPTION, "@s60", "Description");
    f.dropList(&R::CONT_TYPE, vok::jobs::containerTypes(), "Container Type");
    f.entry(&R::CONTAINER_NO, "@s20", "Container Number");
    f.entry(&R::BILL_OF_LADING, "@s20", "Bill Of Lading");
    f.entry(&R::WEIGHT, "@n9.1b", "Weight (Kgs)");  // 999,999.9 needs width 9
    f.entry(&R::ITEMS, "@n4b", "Items/Parcels");
    f.entry(&R::LENGTH, "@n_4b", "Length");
    w.string("DimensionsText1", "Dimensions are in centimetres.");
    w.string("DimensionsText2", "E.g. 100 = 1 metre,  245 = 2.45 metres");
    f.entry(&R::WIDTH, "@n_4b", "Width");
    w.string("DimensionsText3", "60 = 0.6 metres");
    f.entry(&R::HEIGHT, "@n_4b", "Height");
    w.string("CubicText1", "You can manually enter Cubic Metres if you leave ");
    w.string("CubicText2", "Length, Width or Height blank.");
    // Wide enough for the largest line, 9,999.999 (a picture of width 7 cannot show it).
    f.entry(&R::CUBIC, "@n9.3b", "Cubic Metres");
    f.entry(&R::TRUCK_REG, "@s10", "Truck Registration");
    // Built after the fields but before the buttons, because `okCancel` needs the form it serves.
    DetailLineForm form(w, position);
    f.okCancel(form, {.tips = true});
    form.setFirstField(&positionEntry);
    form.run();
  }
  ACCESS_INV_DRIV.close();
  RELATE_SERVICE.close();
  RELATE_INV.close();
  RELATE_CONTAINER_TYPE.close();
}
