// UpdateAUXDED, UpdateAUXPAY and UpdateDRIVHIST: the forms of a driver's extra
// deductions, extra payments and pay history rows, opened from the driver form's tabs.
#include <array>
#include <string>

#include "dictionary/tables/auxded.h"
#include "dictionary/tables/auxpay.h"
#include "dictionary/tables/drivfile.h"
#include "dictionary/tables/drivhist.h"
#include "maintenance/drivers/driver_windows.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/request.h"
#include "services/windows/selection_windows.h"

using namespace vok;
using namespace vok::ui;

namespace {

// The form of an extra payment or deduction: a new row is open ('A'); a driver code
// that no driver has opens the driver selection.
class AuxForm : public RecordForm {
 public:
  // The driver code and status come in as references into the table's global buffer, which lets
  // one class serve both AUXPAY and AUXDED.
  AuxForm(std::string procedure, Window& w, table::RelationAccess& relation, std::string refresh,
          std::int16_t& driverCode, Text<1>& status, Control& driver)
      : RecordForm(std::move(procedure), w, relation, FormStyle::B, std::move(refresh)),
        driverCode_(driverCode),
        status_(status),
        driver_(driver) {}

 protected:
  // Writes straight into the row's buffer through the reference, so a new row has its status
  // before the user types anything.
  void primeFields() override { status_ = "A"; }

  // Only the driver entry has a rule here. If its check fails, the user is put back on it and the
  // base class does not go on; when all fields are accepted together, the check is skipped.
  int takeAccepted(Control& c) override {
    // Checked as it is entered; a code kept after a cancelled selection still saves.
    if (c.id == driver_.id && !acceptingAll() && !knownDriver()) {
      window().display();
      select(driver_);
      return Level::Notify;
    }
    // The code may have been replaced by the one picked in the selection, so the screen is brought
    // up to date.
    if (c.id == driver_.id) window().display();
    return RecordForm::takeAccepted(c);
  }

 private:
  // Looks the code up in the shared DRIVFILE buffer and so overwrites it; the driver form keeps a
  // copy of its record for this reason. Code 0 counts as blank and passes.
  bool knownDriver() {
    if (driverCode_ == 0) return true;
    DRIVFILE.DRIVER_CODE = driverCode_;
    if (ACCESS_DRIVFILE.tryFetch(DRIVFILE.DRIVER_KEY) == Level::Benign) return true;
    // When viewing, an unknown code fails without offering a selection.
    if (request() == request::View) return false;
    GLOBALREQUEST = request::Select;
    SELECTDRIVFILE();
    if (GLOBALRESPONSE != response::Completed) return false;
    // Copied only after a completed selection, so cancelling leaves the typed code in place.
    driverCode_ = DRIVFILE.DRIVER_CODE;
    return true;
  }

  std::int16_t& driverCode_;
  Text<1>& status_;
  Control& driver_;
};

// Extra deductions carry no number of the database's own: a new row takes the next
// one, read just before it is written.
class DeductionForm : public AuxForm {
 public:
  using AuxForm::AuxForm;

 protected:
  int takeCompleted() override {
    // A number is taken only for a new row, and not when the form is protected and the user may
    // not write.
    if (request() == request::Insert && !(isProtected() && !mayWrite())) {
      db::Statement st;
      // With no rows MAX gives NULL, COALESCE turns it into 0, and the first number is 1; if the
      // highest is 57, the new row gets 58.
      if (st.run("SELECT COALESCE(MAX(REC_NO), 0) + 1 AS NEXT_NO FROM auxded") && st.fetch())
        AUXDED.REC_NO = static_cast<std::uint32_t>(db::integerOf(st, "NEXT_NO").value_or(1));
    }
    // Called after the number is set, because the base class completes the save.
    return AuxForm::takeCompleted();
  }
};

}  // namespace

void UpdateAUXDED() {
  // Opened for knownDriver, which fetches from this table. The inner block ends the form and
  // window before the table is closed.
  ACCESS_DRIVFILE.open();
  {
    Window w("Auxiliary Deduction", {0, 0, 240, 90});
    FormFields f(w, ACCESS_AUXDED, AUXDED);
    Control& driver = f.entry(&dict::AUXDED_Record::DRIVER_CODE, "@n_4b", "Driver Code");
    f.entry(&dict::AUXDED_Record::DED_AMT, "@n-10.2b", "Deduction Amount");
    f.entry(&dict::AUXDED_Record::DED_DESCR, "@s40", "Description");
    // The references passed here point into AUXDED, the same buffer the entries above are bound
    // to.
    DeductionForm form("UpdateAUXDED", w, RELATE_AUXDED, "|AUXDED|", AUXDED.DRIVER_CODE, AUXDED.STATUS,
                       driver);
    f.okCancel(form);
    form.setFirstField(&driver);
    form.run();
  }
  ACCESS_DRIVFILE.close();
}

void UpdateAUXPAY() {
  ACCESS_DRIVFILE.open();
  {
    Window w("Auxiliary Payment Record", {0, 0, 240, 90});
    FormFields f(w, ACCESS_AUXPAY, AUXPAY);
    Control& driver = f.entry(&dict::AUXPAY_Record::DRIVER_CODE, "@n_4b", "Driver Number");
    f.entry(&dict::AUXPAY_Record::PAY_AMT, "@n-10.2b", "Pay Amount");
    f.entry(&dict::AUXPAY_Record::PAY_DESCR, "@s40", "Description");
    // Uses AuxForm directly, so no record number is worked out here as it is for deductions.
    AuxForm form("UpdateAUXPAY", w, RELATE_AUXPAY, "|AUXPAY|", AUXPAY.DRIVER_CODE, AUXPAY.STATUS, driver);
    form.setActionWords("Adding an Extra Payment", "Changing an Extra Payment");
    f.okCancel(form);
    form.setFirstField(&driver);
    form.run();
  }
  ACCESS_DRIVFILE.close();
}

void UpdateDRIVHIST() {
  Window w("Update the DRIVHIST File", {0, 0, 240, 200});
  using R = dict::DRIVHIST_Record;
  FormFields f(w, ACCESS_DRIVHIST, DRIVHIST);
  // The prompts name the columns as they are.
  const auto field = [&f](auto member, const char* picture) -> Control& {
    // The column's own name plus a colon becomes the prompt; fields that need other words call
    // f.entry themselves.
    return f.entry(member, picture, std::string(f.column(member)) + ":");
  };
  const std::array deductions{&R::PER_DED1, &R::PER_DED2, &R::PER_DED3, &R::PER_DED4, &R::PER_DED5,
                              &R::PER_DED6, &R::PER_DED7, &R::PER_DED8, &R::PER_DED9};
  Control& sheet = f.sheet();
  // A pointer, because the control is created inside the tab's lambda and needed after it for
  // setFirstField.
  Control* driver = nullptr;
  f.tab(sheet, "GeneralTab", "General", [&] {
    driver = &field(&R::DRIVER_CODE, "@n_4");
    field(&R::PAY_PERIOD, "@d6");
    field(&R::PER_GROSS, "@n-10.2");
    field(&R::PER_TAX, "@n-10.2").tip = "amount of TAX for this period";
    f.entry(&R::TAX_PER, "@n6.2", "PPS_TAX_PER:", "tax percentage");
    // The nine deductions are split over the tabs: indexes 0 to 4 here, 5 to 8 on the second.
    for (std::size_t i = 0; i < 5; ++i) field(deductions[i], "@n-10.2");
  });
  f.tab(sheet, "MoreTab", "General (cont.)", [&] {
    for (std::size_t i = 5; i < deductions.size(); ++i) field(deductions[i], "@n-10.2");
    f.entry(&R::GST_AMT, "@n-10.2", "GST AMT:");
    f.entry(&R::COMPANY_SUPER_CONTRIB, "@n-8.2", "COMPANY SUPER CONTRIB:");
    f.entry(&R::DRIVER_SUPER_CONTRIB, "@n-8.2", "DRIVER SUPER CONTRIB:");
  });
  // A plain RecordForm, so the driver code is not looked up in DRIVFILE as it is on the other two
  // forms.
  RecordForm form("UpdateDRIVHIST", w, RELATE_DRIVHIST, FormStyle::B, "|DRIVHIST|");
  form.setActionWords("Adding a Pay History Line", "Changing a Pay History Line");
  f.okCancel(form, {.ok = "OK", .cancel = "Cancel"});
  w.button("Help", "Help");
  form.setFirstField(driver);
  form.run();
}

void UPDATEAUXDED() { UpdateAUXDED(); }
void UPDATEAUXPAY() { UpdateAUXPAY(); }
void UPDATEDRIVHIST() { UpdateDRIVHIST(); }
