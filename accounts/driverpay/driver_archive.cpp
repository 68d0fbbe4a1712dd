// Driver archiving: ends a driver once nothing is owed to or by him, or writes his open
// items off when the company does not pay its drivers through the system.
#include <cctype>

#include "accounts/driverpay/driver_pay.h"
#include "dictionary/tables/drivfile.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/request.h"
#include "platform/ui/rights.h"
#include "platform/ui/window_manager.h"
#include "services/pricing/sql_rows.h"
#include "services/settings/settings_access.h"
#include "services/windows/selection_windows.h"

namespace vok::driverpay {

namespace {

// Anything not yet paid is outstanding: open and printed job lines ('', 'A', 'X') and
// open extra deductions and payments ('', 'A'; a carried-forward amount is 'A').
constexpr const char* kOutstanding = "(STATUS IS NULL OR STATUS <> 'P')";

}  // namespace

ArchiveOutcome archiveDriver(std::int16_t code, Date endDate, bool paysThroughSystem) {
  ArchiveOutcome out;
  db::Work tx;
  if (!tx.ok()) {
    out.error = tx.failure().error.message;
    return out;
  }
  db::Statement st;
  auto fail = [&] {
    out.error = st.error().message;
    return out;  // the transaction rolls back as it leaves
  };
  // The driver row is held first, so a statement or period end of this driver waits.
  if (!st.run("SELECT REC_ID FROM drivfile WHERE DRIVER_CODE = ? AND END_DATE IS NULL FOR UPDATE",
              {static_cast<int>(code)}))
    return fail();
  if (!st.fetch()) return out;  // no current driver of that number: nothing to archive
  st.closeCursor();
  const std::string where = std::string(" WHERE DRIVER_CODE = ? AND ") + kOutstanding;
  if (paysThroughSystem) {
    struct Check {
      const char* table;
      bool* found;
    } checks[] = {
        {"inv_driv", &out.unpaidJobs}, {"auxded", &out.openDeductions}, {"auxpay", &out.openPayments}};
    for (const auto& c : checks) {
      if (!st.run("SELECT 1 FROM " + std::string(c.table) + where + " LIMIT 1 FOR UPDATE",
                  {static_cast<int>(code)}))
        return fail();
      *c.found = st.fetch();
      st.closeCursor();
    }
    if (out.unpaidJobs || out.openDeductions || out.openPayments) return out;
  } else {
    if (!st.run("UPDATE inv_driv SET STATUS = 'P'" + where, {static_cast<int>(code)}) ||
        !st.run("DELETE FROM auxded" + where, {static_cast<int>(code)}) ||
        !st.run("DELETE FROM auxpay" + where, {static_cast<int>(code)}))
      return fail();
  }
  if (!st.run("UPDATE drivfile SET END_DATE = ? WHERE DRIVER_CODE = ? AND END_DATE IS NULL",
              {endDate.toSql(), static_cast<int>(code)}))
    return fail();
  if (!tx.finish()) {
    out.error = tx.failure().error.message;
    return out;
  }
  out.archived = true;
  return out;
}

namespace {

class ArchiveWindow : public ui::WindowManager {
 public:
  ArchiveWindow(ui::Window& w, std::int16_t& code, Date& date, std::string& name)
      : WindowManager("ArchiveDriver", w), code_(code), date_(date), name_(name) {}

 protected:
  int takeAccepted(ui::Control& c) override {
    if (c.name != "ARC_DRIVER") return WindowManager::takeAccepted(c);
    if (code_ == 0) {
      name_.clear();
      window().display();
      return Level::Benign;
    }
    if (services::readFirst(ACCESS_DRIVFILE,
                            "SELECT * FROM drivfile WHERE DRIVER_CODE = ? AND END_DATE IS NULL",
                            {static_cast<int>(code_)})) {
      name_ = DRIVFILE.NAME.clip();
    } else {
      GLOBALREQUEST = ui::request::Select;
      SELECTDRIVFILE();
      if (GLOBALRESPONSE == ui::response::Completed) {
        code_ = DRIVFILE.DRIVER_CODE;
        name_ = DRIVFILE.NAME.clip();
      } else {
        name_.clear();
        select(c);
      }
    }
    window().display();
    return Level::Benign;
  }

  int takeCompleted() override {
    if (code_ == 0 || date_.empty() || date_ > Date::today()) return WindowManager::takeCompleted();
    std::string option = GET_CONFIG_VALUE("Pay Subcontractors");
    bool paysThroughSystem = option.empty() || std::toupper(static_cast<unsigned char>(option[0])) != 'N';
    ArchiveOutcome out = archiveDriver(code_, date_, paysThroughSystem);
    if (!out.error.empty()) {
      ui::message(
          "SQL error in in archiving driver. Driver not archived. Please report this to Varno Computer "
          "Services",
          "Error", Icon::Error);
    } else if (!out.archived) {
      if (out.unpaidJobs) ui::message("Unpaid jobs exist for this driver.", "Warning", Icon::Exclamation);
      if (out.openDeductions)
        ui::message("Auxiliary deductions exist for driver.", "Warning", Icon::Exclamation);
      if (out.openPayments) ui::message("Auxiliary payments exist for driver.", "Warning", Icon::Exclamation);
      if (out.unpaidJobs || out.openDeductions || out.openPayments)
        ui::message(
            "NOTE: If you do not pay subcontractors/drivers through this system you can let the system to "
            "skip this test by changing the variable \"Pay Subcontractors\" to have a value of \"NO\".",
            "Information", Icon::Information);
    }
    return WindowManager::takeCompleted();
  }

 private:
  std::int16_t& code_;
  Date& date_;
  std::string& name_;
};

}  // namespace

void ArchiveDriver() {
  ui::Window w("Archive Driver", {0, 0, 240, 90});
  std::int16_t code = 0;
  Date date;
  std::string name;
  ui::Control& driver = ui::CriteriaFields(w).entry(
      {"DriverPrompt", "Driver number to be archived", "ARC_DRIVER", ui::Binding::local(code), "@n_5b"});
  w.displayString("DRV:NAME", ui::Binding::local(name), "@s30");
  ui::CriteriaFields(w).entry(
      {"DatePrompt", "Termination Date", "ARC_DATE", ui::Binding::local(date), "@d6"});
  ui::declareFormButtons(w, ui::OkCancel{});
  ArchiveWindow win(w, code, date, name);
  ui::FormButtons{w["OK"], w["Cancel"]}.handTo(win);
  win.protect(ui::rightNameList({"Access"}));
  win.setFirstField(&driver);
  win.run();
}

}  // namespace vok::driverpay
