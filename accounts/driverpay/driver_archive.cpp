// Driver archiving: ends a driver once nothing is owed to or by him, or writes his open
// items off when the company does not pay its drivers through the system.
#include <cctype>

#include "accounts/driverpay/driver_pay.h"
#include "dictionary/reads/auxded.h"
#include "dictionary/reads/auxpay.h"
#include "dictionary/reads/drivfile.h"
#include "dictionary/reads/inv_driv.h"
#include "platform/base/text_util.h"
#include "platform/db/work.h"
#include "platform/table/row_query.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/request.h"
#include "platform/ui/rights.h"
#include "platform/ui/window_manager.h"
#include "services/settings/settings_access.h"
#include "services/windows/selection_windows.h"

namespace vok::driverpay {

namespace {

// Anything not yet paid is outstanding: open and printed job lines ('', 'A', 'X') and
// open extra deductions and payments ('', 'A'; a carried-forward amount is 'A'); a
// status never set (NULL) is outstanding too, as "not equal" takes it.
template <class Record>
table::Where<Record> outstandingOf(std::int16_t code) {
  return table::eq(&Record::DRIVER_CODE, code) && table::ne(&Record::STATUS, "P");
}

// The driver's current row (the one without an end date).
table::Where<dict::DRIVFILE_Record> currentDriver(std::int16_t code) {
  using D = dict::DRIVFILE_Record;
  return table::eq(&D::DRIVER_CODE, code) && table::isNull(&D::END_DATE);
}

// Whether the driver has an outstanding row in `Record`'s table, held until the commit.
template <class Record>
table::RowRead holdOutstanding(std::int16_t code, db::DbError& error) {
  table::Rows<Record> rows;
  const table::RowRead found = rows.where(outstandingOf<Record>(code)).forUpdate().exists();
  if (found.failed) error = rows.error();
  return found;
}

}  // namespace

ArchiveOutcome archiveDriver(std::int16_t code, Date endDate, bool paysThroughSystem) {
  using Line = dict::INV_DRIV_Record;
  using Deduction = dict::AUXDED_Record;
  using Payment = dict::AUXPAY_Record;
  ArchiveOutcome out;
  db::Work tx;
  if (!tx.ok()) {
    out.error = db::plainReason(tx.failure().error);
    return out;
  }
  auto fail = [&](const db::DbError& error) {
    out.error = error.message;
    return out;  // the transaction rolls back as it leaves
  };
  // The driver row is held first, so a statement or period end of this driver waits.
  table::Rows<dict::DRIVFILE_Record> driver;
  const table::RowRead held = driver.where(currentDriver(code)).forUpdate().exists();
  if (held.failed) return fail(driver.error());
  if (!held) return out;  // no current driver of that number: nothing to archive
  if (paysThroughSystem) {
    db::DbError error;
    const table::RowRead jobs = holdOutstanding<Line>(code, error);
    if (jobs.failed) return fail(error);
    const table::RowRead deductions = holdOutstanding<Deduction>(code, error);
    if (deductions.failed) return fail(error);
    const table::RowRead payments = holdOutstanding<Payment>(code, error);
    if (payments.failed) return fail(error);
    out.unpaidJobs = jobs.found;
    out.openDeductions = deductions.found;
    out.openPayments = payments.found;
    if (out.unpaidJobs || out.openDeductions || out.openPayments) return out;
  } else {
    if (const table::Changed paid =
            table::updateWhere<Line>({table::set(&Line::STATUS, "P")}, outstandingOf<Line>(code));
        !paid)
      return fail(paid.error);
    if (const table::Changed gone = table::deleteWhere(outstandingOf<Deduction>(code)); !gone)
      return fail(gone.error);
    if (const table::Changed gone = table::deleteWhere(outstandingOf<Payment>(code)); !gone)
      return fail(gone.error);
  }
  const table::Changed ended = table::updateWhere<dict::DRIVFILE_Record>(
      {table::set(&dict::DRIVFILE_Record::END_DATE, endDate)}, currentDriver(code));
  if (!ended) return fail(ended.error);
  if (!tx.finish()) {
    out.error = db::plainReason(tx.failure().error);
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
    if (table::Rows<dict::DRIVFILE_Record>().where(currentDriver(code_)).first(DRIVFILE)) {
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
