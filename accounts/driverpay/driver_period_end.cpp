// The driver period end: closes the pay period the statements paid, in one transaction.
#include <array>

#include "accounts/driverpay/driver_pay.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/drivhist.h"
#include "platform/base/money_text.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "platform/table/levels.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/rights.h"
#include "platform/ui/window_manager.h"
#include "services/pricing/sql_rows.h"
#include "services/settings/company_row.h"

namespace vok::driverpay {

namespace {

struct PeriodTotals {
  Decimal gross, gst, tax, otherDeductions, nett;
  std::array<Decimal, 9> deductions;
};

struct Failure {
  std::string why;
};

// Runs one write of the period end; a refusal ends the run (the transaction rolls back).
void write(db::Statement& st, std::string_view sql, const std::vector<db::Param>& params) {
  if (!st.run(sql, params)) throw Failure{st.error().message};
}

void summaryLines(db::Statement& st, Date periodEnd, const PeriodTotals& t, const dict::CONTROL_Record& con) {
  int seq = 0;
  auto line = [&](std::string text, const Decimal& amount, const char* action) {
    if (text.size() > 40) text.resize(40);
    write(st,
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
  for (int i = 0; i < 9; ++i)
    if (!t.deductions[i].isZero()) line(labels[i] + " ...............................", t.deductions[i], "");
  if (!t.otherDeductions.isZero())
    line("Other Deductions ...............................", t.otherDeductions, "");
  line("Nett Period Pay ................", t.nett, "B");
}

}  // namespace

bool closeDriverPeriod(Date periodEnd, Date nextPeriodEnd, std::string& why) {
  if (nextPeriodEnd.empty() || nextPeriodEnd <= periodEnd) {
    why = "The next period date must be after the current period date.";
    return false;
  }
  db::Work tx;
  if (!tx.ok()) {
    why = tx.failure().error.message;
    return false;
  }
  try {
    db::Statement st;
    // The control row is held first: a second operator's period end waits here and then
    // finds the period already closed.
    if (!readCompanyRow(CompanyRowLock::ForUpdate)) throw Failure{"The company record cannot be read."};
    const dict::CONTROL_Record con = CONTROL;
    if (con.DRIV_PEND != periodEnd) throw Failure{"The driver pay period was closed meanwhile."};
    const std::string period = periodEnd.toSql();
    // Summary lines of a period end are written once.
    if (!st.run("SELECT 1 FROM pendsum WHERE PEND_DATE = ? AND TYPE = 'D' AND BILLING_PERIOD = '' LIMIT 1 "
                "FOR UPDATE",
                {period}))
      throw Failure{st.error().message};
    if (st.fetch()) throw Failure{"The summary of this driver period end exists already."};
    st.closeCursor();
    if (ACCESS_DRIVHIST.sendSql("SELECT * FROM drivhist WHERE PAY_PERIOD = ? ORDER BY DRIVER_CODE FOR UPDATE",
                                {period}) != Level::Benign)
      throw Failure{ACCESS_DRIVHIST.errorText()};
    std::vector<dict::DRIVHIST_Record> history;
    while (ACCESS_DRIVHIST.nextRow() == Level::Benign) history.push_back(DRIVHIST);
    PeriodTotals t;
    for (const auto& h : history) {
      const int code = h.DRIVER_CODE;
      if (!st.run("SELECT 1 FROM drivfile WHERE DRIVER_CODE = ? AND END_DATE IS NULL FOR UPDATE", {code}))
        throw Failure{st.error().message};
      bool current = st.fetch();
      st.closeCursor();
      if (!current) continue;  // archived since the statement: nothing of this driver changes
      // Exactly what the statement stamped with this period.
      write(st, "UPDATE inv_driv SET STATUS = 'P' WHERE STATUS = 'X' AND DRIVER_CODE = ? AND PERIOD_PAID = ?",
            {code, period});
      write(st,
            "UPDATE auxded SET STATUS = 'P' WHERE STATUS = 'A' AND DRIVER_CODE = ? AND PERIOD_DEDUCTED = ?",
            {code, period});
      write(st, "UPDATE auxpay SET STATUS = 'P' WHERE STATUS = 'A' AND DRIVER_CODE = ? AND PERIOD_PAID = ?",
            {code, period});
      if (h.PER_NETT.value() < Decimal()) {
        // What the driver owes goes onto the next statement as an open extra payment of
        // the (negative) nett; the period's history row stays, as its paid lines need it.
        write(st,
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
      t.nett += h.PER_NETT.value();
    }
    write(st, "UPDATE control SET LAST_DRIV_PEND = DRIV_PEND, DRIV_PEND = ? WHERE REC_NO = 1",
          {nextPeriodEnd.toSql()});
    summaryLines(st, periodEnd, t, con);
  } catch (const Failure& f) {
    why = f.why;
    return false;  // the transaction rolls back as it leaves
  }
  if (!tx.finish()) {
    why = tx.failure().error.message;
    return false;
  }
  return true;
}

namespace {

class PeriodEndWindow : public ui::WindowManager {
 public:
  PeriodEndWindow(ui::Window& w, Date& period, Date& next)
      : WindowManager("PeriodEndForDrivers", w), period_(period), next_(next) {}

 protected:
  int init() override {
    if (readCompanyRow()) period_ = CONTROL.DRIV_PEND;
    next_ = period_.empty() ? Date() : period_ + 7;
    return WindowManager::init();
  }
  int takeCompleted() override {
    if (!allowed(1)) return Level::Notify;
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
