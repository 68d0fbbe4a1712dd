// UpdateAUXDED, UpdateAUXPAY and UpdateDRIVHIST: the forms of a driver's extra
// deductions, extra payments and pay history rows, opened from the driver form's tabs.
#include <string>

#include "dictionary/tables/auxded.h"
#include "dictionary/tables/auxpay.h"
#include "dictionary/tables/drivfile.h"
#include "dictionary/tables/drivhist.h"
#include "maintenance/drivers/driver_windows.h"
#include "platform/db/statement.h"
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
  AuxForm(std::string procedure, Window& w, table::RelationAccess& relation, std::string refresh,
          std::int16_t& driverCode, Text<1>& status, Control& driver)
      : RecordForm(std::move(procedure), w, relation, FormStyle::B, std::move(refresh)),
        driverCode_(driverCode),
        status_(status),
        driver_(driver) {}

 protected:
  void primeFields() override { status_ = "A"; }

  int takeAccepted(Control& c) override {
    // Checked as it is entered; a code kept after a cancelled selection still saves.
    if (c.id == driver_.id && !acceptingAll() && !knownDriver()) {
      window().display();
      select(driver_);
      return Level::Notify;
    }
    if (c.id == driver_.id) window().display();
    return RecordForm::takeAccepted(c);
  }

 private:
  bool knownDriver() {
    if (driverCode_ == 0) return true;
    DRIVFILE.DRIVER_CODE = driverCode_;
    if (ACCESS_DRIVFILE.tryFetch(DRIVFILE.DRIVER_KEY) == table::level::Benign) return true;
    if (request() == request::View) return false;
    GLOBALREQUEST = request::Select;
    SELECTDRIVFILE();
    if (GLOBALRESPONSE != response::Completed) return false;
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
    if (request() == request::Insert && !(isProtected() && !mayWrite())) {
      db::Statement st;
      if (st.run("SELECT COALESCE(MAX(REC_NO), 0) + 1 FROM auxded") && st.fetch())
        AUXDED.REC_NO = static_cast<std::uint32_t>(st.integer(1).value_or(1));
    }
    return AuxForm::takeCompleted();
  }
};

Control& entry(Window& w, table::FileAccess& access, const char* prefix, const char* name, const char* prompt,
               const char* picture) {
  w.prompt(std::string(prefix) + name + ":Prompt", prompt);
  return w.entry(std::string(prefix) + name, Binding::field(access, name), picture);
}

void addButtons(Window& w, RecordForm& form, const char* ok, const char* cancel) {
  Control& okButton = w.button("OK", ok);
  okButton.isDefault = true;
  Control& cancelButton = w.button("Cancel", cancel);
  form.setOkControl(&okButton);
  form.setCancelControl(&cancelButton);
  w.alerts.insert(Key::Esc);
}

}  // namespace

void UpdateAUXDED() {
  ACCESS_DRIVFILE.open();
  {
    Window w("Auxiliary Deduction", {0, 0, 240, 90});
    Control& driver = entry(w, ACCESS_AUXDED, "AXD:", "DRIVER_CODE", "Driver Code", "@n_4b");
    entry(w, ACCESS_AUXDED, "AXD:", "DED_AMT", "Deduction Amount", "@n-10.2b");
    entry(w, ACCESS_AUXDED, "AXD:", "DED_DESCR", "Description", "@s40");
    DeductionForm form("UpdateAUXDED", w, RELATE_AUXDED, "|AUXDED|", AUXDED.DRIVER_CODE, AUXDED.STATUS,
                       driver);
    addButtons(w, form, "&OK", "&Cancel");
    form.setFirstField(&driver);
    form.run();
  }
  ACCESS_DRIVFILE.close();
}

void UpdateAUXPAY() {
  ACCESS_DRIVFILE.open();
  {
    Window w("Auxiliary Payment Record", {0, 0, 240, 90});
    Control& driver = entry(w, ACCESS_AUXPAY, "AXP:", "DRIVER_CODE", "Driver Number", "@n_4b");
    entry(w, ACCESS_AUXPAY, "AXP:", "PAY_AMT", "Pay Amount", "@n-10.2b");
    entry(w, ACCESS_AUXPAY, "AXP:", "PAY_DESCR", "Description", "@s40");
    AuxForm form("UpdateAUXPAY", w, RELATE_AUXPAY, "|AUXPAY|", AUXPAY.DRIVER_CODE, AUXPAY.STATUS, driver);
    form.setActionWords("Adding a AUXPAY Record", "Changing a AUXPAY Record");
    addButtons(w, form, "&OK", "&Cancel");
    form.setFirstField(&driver);
    form.run();
  }
  ACCESS_DRIVFILE.close();
}

void UpdateDRIVHIST() {
  Window w("Update the DRIVHIST File", {0, 0, 240, 200});
  Control& sheet = w.sheet("Sheet");
  Control& general = w.tab(sheet, "GeneralTab", "General");
  auto field = [&w](Control& tab, const char* name, const char* prompt, const char* picture) -> Control& {
    Control& c = entry(w, ACCESS_DRIVHIST, "DH:", name, prompt, picture);
    w.control(c.id - 1).parent = tab.id;  // its prompt
    c.parent = tab.id;
    return c;
  };
  Control& driver = field(general, "DRIVER_CODE", "DRIVER_CODE:", "@n_4");
  field(general, "PAY_PERIOD", "PAY_PERIOD:", "@d6");
  field(general, "PER_GROSS", "PER_GROSS:", "@n-10.2");
  field(general, "PER_TAX", "PER_TAX:", "@n-10.2").tip = "amount of TAX for this period";
  field(general, "TAX_PER", "PPS_TAX_PER:", "@n6.2").tip = "tax percentage";
  for (int i = 1; i <= 5; ++i) {
    const std::string n = "PER_DED" + std::to_string(i);
    field(general, n.c_str(), (n + ":").c_str(), "@n-10.2");
  }
  Control& more = w.tab(sheet, "MoreTab", "General (cont.)");
  for (int i = 6; i <= 9; ++i) {
    const std::string n = "PER_DED" + std::to_string(i);
    field(more, n.c_str(), (n + ":").c_str(), "@n-10.2");
  }
  field(more, "GST_AMT", "GST AMT:", "@n-10.2");
  field(more, "COMPANY_SUPER_CONTRIB", "COMPANY SUPER CONTRIB:", "@n-8.2");
  field(more, "DRIVER_SUPER_CONTRIB", "DRIVER SUPER CONTRIB:", "@n-8.2");
  RecordForm form("UpdateDRIVHIST", w, RELATE_DRIVHIST, FormStyle::B, "|DRIVHIST|");
  form.setActionWords("Adding a DRIVHIST Record", "Changing a DRIVHIST Record");
  addButtons(w, form, "OK", "Cancel");
  w.button("Help", "Help");
  form.setFirstField(&driver);
  form.run();
}

void UPDATEAUXDED() { UpdateAUXDED(); }
void UPDATEAUXPAY() { UpdateAUXPAY(); }
void UPDATEDRIVHIST() { UpdateDRIVHIST(); }
