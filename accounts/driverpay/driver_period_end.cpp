// The driver period end: closes the pay period the statements paid, in one transaction.
#include <array>

#include "accounts/driverpay/driver_pay.h"
#include "dictionary/reads/auxded.h"
#include "dictionary/reads/auxpay.h"
#include "dictionary/reads/drivfile.h"
#include "dictionary/reads/drivhist.h"
#include "dictionary/reads/inv_driv.h"
#include "dictionary/reads/pendsum.h"
#include "dictionary/tables/control.h"
#include "platform/base/money_text.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "platform/table/levels.h"
#include "platform/table/row_query.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/rights.h"
#include "platform/ui/window_manager.h"
#include "services/pricing/sql_rows.h"
#include "services/settings/company_row.h"

namespace vok::driverpay {

namespace {

// Sums over the drivers that are closed. Slot i of `deductions` holds PER_DED(i+1), which
// summaryLines prints under the label DRIV_DED(i+1), so the three orders must stay the same.
struct PeriodTotals {
  Decimal gross, gst, tax, otherDeductions, nett;
  std::array<Decimal, 9> deductions;
};

// Thrown by the steps inside closeDriverPeriod and caught at its end, where `why` becomes the
// caller's message. It must not be thrown outside that try block.
struct Failure {
  std::string why;
};

// Runs one write of the period end as a step of its work; a refusal ends the run (the
// work is undone as it leaves).
void write(db::Work& tx, std::string_view sql, const std::vector<db::Param>& params) {
  if (!tx.run(sql, params)) throw Failure{db::plainReason(tx.failure().error)};
}

// The same for a change made through the typed row queries.
void write(db::Work& tx, const table::Changed& changed) {
  if (!tx.step(changed)) throw Failure{db::plainReason(changed.error)};
}

// Marks the driver's rows of `Record`'s table that the statement stamped with the period
// (`stamped`: the period field, `from`: the status they carry) as paid.
template <class Record>
void markPaid(db::Work& tx, std::int16_t code, Date period, Date Record::*stamped, const char* from) {
  // All three conditions matter: rows stamped with another period, or not stamped at all, keep
  // their status and stay for a later statement. The number of rows changed is not checked.
  write(tx,
        table::updateWhere<Record>({table::set(&Record::STATUS, "P")},
                                   table::eq(&Record::STATUS, from) &&
                                       table::eq(&Record::DRIVER_CODE, code) && table::eq(stamped, period)));
}

// Writes the period's 'D' lines to pendsum. SEQ rises only when a line is written, so it has no
// gaps: with two deductions in use and no others, gross, GST and tax take 1 to 3, the deductions 4
// and 5, and the nett 6.
void summaryLines(db::Work& tx, Date periodEnd, const PeriodTotals& t, const dict::CONTROL_Record& con) {
  int seq = 0;
  auto line = [&](std::string text, const Decimal& amount, const char* action) {
    // The cut takes the dot leader first; a label longer than 40 characters loses its own end as
    // well.
    if (text.size() > 40) text.resize(40);
    write(tx,
          "INSERT INTO pendsum (PEND_DATE, TYPE, BILLING_PERIOD, SEQ, PRINT_ACTION, DESCRIPTION, AMOUNT) "
          "VALUES (?, 'D', '', ?, ?, ?, ?)",
          {periodEnd.toSql(), ++seq, action, text, plainMoney(amount)});
  };
  line("Gross Pay ......................", t.gross, "B");
  line("GST Paid .......................", t.gst, "");
  line("PAYG Tax deducted ..............", t.tax, "B");
  const std::string labels[9] = {con.DRIV_DED1.clip(), con.DRIV_DED2.clip(), con.DRIV_DED3.clip(),
                                 con.DRIV_DED4.clip(), con.DRIV_DED5.clip(), con.DRIV_DED6.clip(),
                                 con.DRIV_DED7.clip(), con.DRIV_DED8.clip(), con.DRIV_DED9.clip()};
  // Deductions that sum to zero get no line, unlike gross, GST, tax and nett, which are written
  // even at zero.
  for (int i = 0; i < 9; ++i)
    if (!t.deductions[i].isZero()) line(labels[i] + " ...............................", t.deductions[i], "");
  if (!t.otherDeductions.isZero())
    line("Other Deductions ...............................", t.otherDeductions, "");
  line("Nett Period Pay ................", t.nett, "B");
}

}  // namespace

// Closes the period in a fixed order: hold the control row, check that nothing was closed yet,
// hold the history rows, mark and total driver by driver, move the control dates on, write the
// summary. On false `why` is set and none of the writes is committed.
bool closeDriverPeriod(Date periodEnd, Date nextPeriodEnd, std::string& why) {
  // The date must really move on, because the check of DRIV_PEND below recognises a period already
  // closed by its changed date. An equal date would let a second run pass that check.
  if (nextPeriodEnd.empty() || nextPeriodEnd <= periodEnd) {
    why = "The next period date must be after the current period date.";
    return false;
  }
  db::Work tx;
  if (!tx.ok()) {
    why = db::plainReason(tx.failure().error);
    return false;
  }
  try {
    // The control row is held first: a second operator's period end waits here and then
    // finds the period already closed.
    if (!readCompanyRow(CompanyRowLock::ForUpdate)) throw Failure{"The company record cannot be read."};
    // A copy of the shared buffer, so the date check and the deduction labels both come from the
    // row as it was read under the lock.
    const dict::CONTROL_Record con = CONTROL;
    if (con.DRIV_PEND != periodEnd) throw Failure{"The driver pay period was closed meanwhile."};
    using Summary = dict::PENDSUM_Record;
    using History = dict::DRIVHIST_Record;
    using Driver = dict::DRIVFILE_Record;
    // Summary lines of a period end are written once.
    table::Rows<Summary> summary;
    const table::RowRead written =
        summary
            .where(table::eq(&Summary::PEND_DATE, periodEnd) && table::eq(&Summary::TYPE, "D") &&
                   table::eq(&Summary::BILLING_PERIOD, ""))
            .forUpdate()
            .exists();
    // A failed read is tested first, so that it is not taken for "no summary yet".
    if (written.failed) throw Failure{db::plainReason(summary.error())};
    if (written) throw Failure{"The summary of this driver period end exists already."};
    table::Rows<History> held;
    held.where(table::eq(&History::PAY_PERIOD, periodEnd)).orderBy(&History::DRIVER_CODE).forUpdate();
    std::vector<History> history;
    // All history rows are read before the first write. The loop stops at the end of the rows and
    // on an error alike, so failed() has to be asked afterwards; otherwise a partial list could be
    // closed as if it were the whole period.
    for (History h; held.next(h);) history.push_back(h);
    if (held.failed()) throw Failure{db::plainReason(held.error())};
    PeriodTotals t;
    for (const auto& h : history) {
      const std::int16_t code = h.DRIVER_CODE;
      table::Rows<Driver> driver;
      const table::RowRead current =
          driver.where(table::eq(&Driver::DRIVER_CODE, code) && table::isNull(&Driver::END_DATE))
              .forUpdate()
              .exists();
      if (current.failed) throw Failure{db::plainReason(driver.error())};
      // Skipping here also keeps the driver's amounts out of the summary totals below.
      if (!current) continue;  // archived since the statement: nothing of this driver changes
      // Exactly what the statement stamped with this period.
      markPaid(tx, code, periodEnd, &dict::INV_DRIV_Record::PERIOD_PAID, "X");
      markPaid(tx, code, periodEnd, &dict::AUXDED_Record::PERIOD_DEDUCTED, "A");
      markPaid(tx, code, periodEnd, &dict::AUXPAY_Record::PERIOD_PAID, "A");
      // A nett of -35.00 becomes an extra payment of -35.00 with status 'A' and no period, which
      // the next prepareStatement picks up with the other open payments. A nett of exactly zero
      // carries nothing forward.
      if (h.PER_NETT.value() < Decimal()) {
        // What the driver owes goes onto the next statement as an open extra payment of
        // the (negative) nett; the period's history row stays, as its paid lines need it.
        write(tx,
              "INSERT INTO auxpay (DRIVER_CODE, STATUS, PERIOD_PAID, PAY_AMT, PAY_DESCR) VALUES (?, 'A', "
              "NULL, ?, ?)",
              {code, plainMoney(h.PER_NETT.value()), "CARRIED F/WD FROM " + formatDate(periodEnd, "@d5-")});
      }
      t.gross += h.PER_GROSS.value();
      t.gst += h.GST_AMT.value();
      t.tax += h.PER_TAX.value();
      const Decimal deds[9] = {h.PER_DED1.value(), h.PER_DED2.value(), h.PER_DED3.value(),
                               h.PER_DED4.value(), h.PER_DED5.value(), h.PER_DED6.value(),
                               h.PER_DED7.value(), h.PER_DED8.value(), h.PER_DED9.value()};
      for (int i = 0; i < 9; ++i) t.deductions[i] += deds[i];
      t.otherDeductions += h.AUX_DEDUCTIONS.value();
      // Negative netts count as they are: 500.00 for one driver and -35.00 for another give
      // 465.00.
      t.nett += h.PER_NETT.value();
    }
    // The order of the assignments matters on a server that works through SET from left to right,
    // as MySQL does: the other way round, LAST_DRIV_PEND would receive the new date. The old end
    // becomes the excluded lower bound for the log days of the next statement.
    write(tx, "UPDATE control SET LAST_DRIV_PEND = DRIV_PEND, DRIV_PEND = ? WHERE REC_NO = 1",
          {nextPeriodEnd.toSql()});
    summaryLines(tx, periodEnd, t, con);
  } catch (const Failure& f) {
    why = f.why;
    return false;  // the transaction rolls back as it leaves
  }
  // The writes become lasting only here, so a refused commit is reported like any other failure.
  if (!tx.finish()) {
    why = db::plainReason(tx.failure().error);
    return false;
  }
  return true;
}

namespace {

// Holds references to the two dates that the entry fields are bound to, so what the operator types
// is what takeCompleted passes on. The dates belong to PeriodEndForDrivers and must outlive this
// object.
class PeriodEndWindow : public ui::WindowManager {
 public:
  PeriodEndWindow(ui::Window& w, Date& period, Date& next)
      : WindowManager("PeriodEndForDrivers", w), period_(period), next_(next) {}

 protected:
  int init() override {
    if (readCompanyRow()) period_ = CONTROL.DRIV_PEND;
    // Proposes a date one week on, such as the 14th after the 7th; the operator can change it.
    // When the control row cannot be read both dates stay empty.
    next_ = period_.empty() ? Date() : period_ + 7;
    return WindowManager::init();
  }
  int takeCompleted() override {
    // The number 1 is the restriction that PeriodEndForDrivers puts on the OK button; the two must
    // stay the same. The right is asked again here before anything is written.
    if (!allowed(1)) return Level::Notify;
    // An empty date sends the operator back to the field instead of starting a transaction.
    if (next_.empty()) {
      select(window()["NEXT_PEND_DATE"]);
      return Level::Notify;
    }
    std::string why;
    if (!closeDriverPeriod(period_, next_, why)) {
      ui::message("Error in updating Period End, Error " + why + ". Period End will be rolled back.", "Error",
                  Icon::Error);
    }
    return WindowManager::takeCompleted();
  }

 private:
  Date& period_;
  Date& next_;
};

}  // namespace

void PeriodEndForDrivers() {
  ui::Window w("Driver Period End", {0, 0, 260, 150});
  // Declared ahead of the window manager because the fields and `win` refer to them until run()
  // returns.
  Date period, next;
  std::string waitMsg, waitMsg2;
  w.string("Note1", "Make sure that Driver Statements have been printed.");
  w.string("Note2", "Print all reports required and backup your files (if possible).");
  ui::CriteriaFields(w).entry(ui::Criterion::shown("PeriodPrompt", "Current Period Date", "PERIOD_DATE",
                                                   ui::Binding::local(period), "@d6"));
  ui::Control& nextEntry = ui::CriteriaFields(w).entry(
      {"NextPrompt", "Next Period Date", "NEXT_PEND_DATE", ui::Binding::local(next), "@d6"});
  w.displayString("WAIT_MSG", ui::Binding::local(waitMsg), "@s40");
  w.displayString("WAIT_MSG2", ui::Binding::local(waitMsg2), "@s40");
  ui::declareFormButtons(w, ui::OkCancel{});
  PeriodEndWindow win(w, period, next);
  ui::FormButtons{w["OK"], w["Cancel"]}.handTo(win);
  win.protect(ui::rightNameList({"Access", "Update"}));
  win.restrictControl(1, w["OK"], false);
  win.setFirstField(&nextEntry);
  win.run();
}

}  // namespace vok::driverpay
