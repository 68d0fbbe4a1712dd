/*
 * Works out one driver's pay and stores the result, in two stages joined by a DriverStatement.
 * prepareStatement reads the open lines, log days and extra items and carries a running gross
 * through minimum pay, fuel levy, extra payments and tax, then takes the deductions off down to
 * the nett, adding printed lines on the way. recordStatement takes that same object, checks under
 * lock that its job lines are still unpaid, and writes the stamps and the history row in one
 * transaction. The pay computation reads thread-wide record buffers, which have to be filled
 * before it is called.
 */
#include "accounts/driverpay/driver_statement.h"

#include <cstdio>

#include "dictionary/reads/auxded.h"
#include "dictionary/reads/auxpay.h"
#include "dictionary/reads/drivlog.h"
#include "dictionary/reads/inv.h"
#include "dictionary/reads/inv_driv.h"
#include "dictionary/tables/drivhist.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "platform/table/row_query.h"
#include "services/pricing/pricing.h"
#include "services/pricing/sql_rows.h"

namespace vok::driverpay {

using services::readAll;

namespace {

constexpr std::size_t kDescriptionWidth = 40;

Decimal percentOf(const Decimal& amount, const Decimal& percent) {
  return (amount * percent).divide(Decimal(100), 2);
}

// Callers append more dot leader than fits and rely on this cut for the line width. Shorter text
// is not padded.
std::string cut(std::string text) {
  if (text.size() > kDescriptionWidth) text.resize(kDescriptionWidth);
  return text;
}

void total(DriverStatement& s, std::string description, const Decimal& amount) {
  s.lines.push_back({StatementLine::Kind::Total, cut(std::move(description)), amount});
}
// A layout line: its kind alone says what to print, and its text and amount stay empty.
void mark(DriverStatement& s, StatementLine::Kind kind) { s.lines.push_back({kind, {}, Decimal()}); }

// The start and stop of work of one log day: log-on to log-off, or for "JOBS" drivers
// the first pick-up to the last delivery of the day's jobs (log-on and log-off when no
// job was picked up that day).
void workTimes(const dict::DRIVFILE_Record& driver, dict::DRIVLOG_Record& day) {
  Time start, stop;
  // Any setting other than "LOG" takes the times from the jobs.
  if (driver.LOGFILE_HOURS_TO_USE.clip() != "LOG") {
    auto lines =
        readAll(ACCESS_INV_DRIV, INV_DRIV, "SELECT * FROM inv_driv WHERE DRIVER_CODE = ? AND JOB_DATE = ?",
                {static_cast<int>(day.DRIVER_CODE), day.LOG_DATE.toSql()});
    for (const auto& line : lines) {
      dict::INV_Record job;
      if (!dict::readRow(job, line.JOB_NO)) continue;
      // The earliest pick-up of this very date wins; one made on another day does not count, even
      // though the line carries this JOB_DATE.
      if (job.DATE_PICKED_UP == day.LOG_DATE && !job.TIME_PICKED_UP.empty() &&
          (start.empty() || job.TIME_PICKED_UP < start))
        start = job.TIME_PICKED_UP;
      if (job.DATE_DELIVERED == day.LOG_DATE && job.TIME_DELIVERED > stop) stop = job.TIME_DELIVERED;
    }
  }
  // Without a pick-up both ends are replaced, a delivery time found above included. A job picked
  // up yesterday and delivered today at 10:00 thus leaves the day at log-on to log-off.
  if (start.empty()) {
    start = day.LOG_ON;
    stop = day.LOG_OFF;
  }
  day.START_WORK = start;
  day.STOP_WORK = stop;
}

// Loads the driver's unpaid lines with their jobs and legs, and sums the pay into gross and the
// cash into cashKept. DRIVFILE and CONTROL must already be loaded for the pay computation.
void jobsOf(DriverStatement& s) {
  const auto& drv = s.driver;
  auto lines = readAll(ACCESS_INV_DRIV, INV_DRIV,
                       "SELECT * FROM inv_driv WHERE DRIVER_CODE = ? AND STATUS <> 'P' AND JOB_DATE <= ? "
                       "ORDER BY JOB_DATE, JOB_NO, TRUCK_REG",
                       {static_cast<int>(drv.DRIVER_CODE), s.periodEnd.toSql()});
  // These drivers get their gross in prepareStatement from the wage or the log days, so their jobs
  // are listed at zero pay.
  bool paidByTime = drv.PAY_CODE == "W" || drv.PAY_CODE == "H";
  for (auto& line : lines) {
    StatementJob j;
    j.line = line;
    if (dict::readRow(j.job, line.JOB_NO)) {
      j.jobFound = true;
      INV = j.job;  // the pay computation works on the thread's buffers
      // A non-zero override replaces the computed pay; zero means that there is no override.
      j.pay = !line.PAY_OVERRIDE.value().isZero() ? line.PAY_OVERRIDE.value()
                                                  : Decimal::fromDouble(services::CALCULATEDRIVERPAY(), 2);
      if (paidByTime) j.pay = Decimal::fromUnits(0, 2);
      s.gross += j.pay;
      // Cash counts for time-paid drivers too: a cash job of 100.00 plus 10.00 GST takes 110.00
      // off the nett.
      if (line.CASH_CODE_FLAG) s.cashKept += j.job.INV_CHG.value() + j.job.GST_AMT.value();
      j.legs = readAll(ACCESS_INV_FOJ, INV_FOJ, "SELECT * FROM inv_foj WHERE JOB_NO = ? ORDER BY POSITION",
                       {j.job.JOB_NO});
    }
    // A line whose job cannot be read is kept with jobFound false and no pay, and is stamped like
    // the others when recorded. JOB_PAY is set only in this copy; recordStatement does not store
    // it.
    j.line.JOB_PAY = j.pay;
    s.jobs.push_back(std::move(j));
  }
}

// Pays an hourly driver by log day and replaces the gross that jobsOf left. The last period's end
// is excluded and this one's included: from the 7th to the 14th the days are the 8th to the 14th.
void daysOf(DriverStatement& s) {
  s.hourlyRate = s.driver.PAY_RATE.value();
  s.gross = Decimal::fromUnits(0, 2);
  auto days = readAll(ACCESS_DRIVLOG, DRIVLOG,
                      "SELECT * FROM drivlog WHERE DRIVER_CODE = ? AND LOG_DATE > ? AND LOG_DATE <= ? "
                      "ORDER BY LOG_DATE",
                      {static_cast<int>(s.driver.DRIVER_CODE), s.lastPeriodEnd.toSql(), s.periodEnd.toSql()});
  for (auto& day : days) {
    StatementDay d;
    d.day = day;
    workTimes(s.driver, d.day);
    // The difference of two clock values cancels the one that marks a time, while the time off is
    // a single value and needs spanOf. From 08:00 to 16:30 with 30 minutes off leaves 8 hours, or
    // 2,880,000 hundredths, which at 25.00 an hour pays 200.00. Time off longer than the day gives
    // zero, not negative pay.
    if (d.day.STOP_WORK > d.day.START_WORK)
      d.workTime = std::max<std::int64_t>(0, static_cast<std::int64_t>(d.day.STOP_WORK.value()) -
                                                 d.day.START_WORK.value() - spanOf(d.day.TIME_NOT_WORKING));
    d.pay = (Decimal(d.workTime) * s.hourlyRate).divide(Decimal(Time::kPerHour), 2);
    s.gross += d.pay;
    s.days.push_back(std::move(d));
  }
}

// Sets either the PAYG tax or the GST, never both, since the first branch that fits decides: no
// ABN, then a voluntary agreement with a rate, then GST registration. It needs the final gross,
// and a gross of zero or less leaves both at zero.
void tax(DriverStatement& s, const dict::CONTROL_Record& con) {
  const auto& drv = s.driver;
  if (s.gross <= Decimal()) return;
  // For example, 20 percent of 1234.50 is 246.90, kept as 246.
  auto payg = [&](const Decimal& percent) {
    s.taxPercent = percent;
    // The tax is kept in whole dollars: the cents are dropped, never rounded up.
    s.paygTax = percentOf(s.gross, percent).toInt();
  };
  if (drv.ABN.empty()) {
    payg(con.PAYG_PERCENT.value());
  } else if (drv.VOLUNTARY_AGREEMENT && drv.TAX_RATE.value() > Decimal()) {
    payg(drv.TAX_RATE.value());
  } else if (drv.GST_REGISTERED) {
    // The second date is tried first, so its rate wins once both dates have been reached. Before
    // either date no GST is added.
    if (!con.GST_START_DATE2.empty() && s.periodEnd >= con.GST_START_DATE2)
      s.gst = percentOf(s.gross, con.GST_PERCENT2.value());
    else if (!con.GST_START_DATE1.empty() && s.periodEnd >= con.GST_START_DATE1)
      s.gst = percentOf(s.gross, con.GST_PERCENT1.value());
  }
}

}  // namespace

// Thirty minutes is held as 180001 and gives 180000. An empty field counts as no time.
std::int64_t spanOf(Time t) { return t.empty() ? 0 : t.value() - 1; }

// Part minutes are dropped: 2,880,000 gives 480 minutes and "08:00". A positive duration under a
// minute gives "00:00", unlike zero, which gives an empty text.
std::string hoursAndMinutes(std::int64_t hundredths) {
  if (hundredths <= 0) return {};
  std::int64_t minutes = hundredths / Time::kPerMinute;
  char text[24];
  std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(minutes / 60),
                static_cast<long long>(minutes % 60));
  return text;
}

// Uses the same conditions as the query in jobsOf, so it answers whether a statement would have
// job lines. A refused query also gives false.
bool hasOpenLines(std::int16_t driverCode, Date periodEnd) {
  db::Statement st;
  return st.run("SELECT 1 FROM inv_driv WHERE DRIVER_CODE = ? AND STATUS <> 'P' AND JOB_DATE <= ? LIMIT 1",
                {static_cast<int>(driverCode), periodEnd.toSql()}) &&
         st.fetch();
}

// The order of the steps decides the pay: each percentage applies to the gross as it stands at
// that point, so moving a step changes the amounts.
DriverStatement prepareStatement(const dict::DRIVFILE_Record& driver, const dict::CONTROL_Record& control) {
  DriverStatement s;
  s.driver = driver;
  s.periodEnd = control.DRIV_PEND;
  s.lastPeriodEnd = control.LAST_DRIV_PEND;
  for (Decimal* d :
       {&s.gross, &s.gst, &s.taxPercent, &s.cashKept, &s.fuelLevy, &s.extraDeductionTotal, &s.nett})
    *d = Decimal::fromUnits(0, 2);
  // Must come before jobsOf, whose pay computation works on these buffers.
  DRIVFILE = driver;
  CONTROL = control;
  const auto& drv = s.driver;
  const int code = drv.DRIVER_CODE;

  jobsOf(s);
  mark(s, StatementLine::Kind::Underline);
  mark(s, StatementLine::Kind::Blank);
  // An hourly driver's gross is the sum of the log days and a wage driver's is the flat PAY_RATE;
  // for other drivers the sum of the jobs stands.
  if (drv.PAY_CODE == "H") daysOf(s);
  if (drv.PAY_CODE == "W") s.gross = drv.PAY_RATE.value();
  total(s, "Gross Payment for the period  . . . . . . . . . ", s.gross);
  // Tested before the levy and the extra payments, so neither counts towards the guarantee and the
  // levy applies to the topped-up amount. With 400.00 earned and a minimum of 500.00, 100.00 is
  // added, and a levy of 5 percent then gives 25.00, making 525.00.
  if (s.gross < drv.MINIMUM_PAY.value()) {
    total(s, "Top Up for guaranteed amount . . . . . . . . .", drv.MINIMUM_PAY.value() - s.gross);
    s.gross = drv.MINIMUM_PAY.value();
  }
  if (!drv.FUEL_RATE.value().isZero()) {
    s.fuelLevy = percentOf(s.gross, drv.FUEL_RATE.value());
    total(s, "Fuel Levy . . . . .  . . . . . . . . . . . . .", s.fuelLevy);
    s.gross += s.fuelLevy;
  }
  // Items stamped by an earlier run of the period still have status 'A' and are taken again.
  // PAY_AMT can be negative, as for an amount carried forward by the period end. The record
  // numbers tell recordStatement exactly which rows to stamp.
  for (const auto& pay :
       readAll(ACCESS_AUXPAY, AUXPAY,
               "SELECT * FROM auxpay WHERE DRIVER_CODE = ? AND STATUS = 'A' ORDER BY REC_NO", {code})) {
    total(s, pay.PAY_DESCR.clip(), pay.PAY_AMT.value());
    s.gross += pay.PAY_AMT.value();
    s.extraPayments.push_back(pay.REC_NO);
  }
  tax(s, control);
  if (s.gst > Decimal()) total(s, "Plus GST for this period . . . . . . . ", s.gst);
  mark(s, StatementLine::Kind::Blank);
  if (s.paygTax > 0)
    total(s, "Less PAYG Tax (at " + format(s.taxPercent, "@n5.2") + "%) . . . . . . . . . . . ",
          -Decimal(s.paygTax));
  if (!s.cashKept.isZero()) total(s, "Less Cash Kept from cash jobs . . . . . . ", -s.cashKept);
  // The driver already holds the cash, so it comes off the nett and not off the taxed gross. A
  // gross of 525.00 with 105 tax and 110.00 cash leaves 310.00.
  s.nett = s.gross + s.gst - Decimal(s.paygTax) - s.cashKept;
  // Maps 1 to 9 to the separate record fields; anything else would fall to the ninth. `label`
  // below must pair the same numbers.
  auto standing = [&](int i) -> Decimal {
    switch (i) {
      case 1:
        return drv.PER_DED1.value();
      case 2:
        return drv.PER_DED2.value();
      case 3:
        return drv.PER_DED3.value();
      case 4:
        return drv.PER_DED4.value();
      case 5:
        return drv.PER_DED5.value();
      case 6:
        return drv.PER_DED6.value();
      case 7:
        return drv.PER_DED7.value();
      case 8:
        return drv.PER_DED8.value();
      default:
        return drv.PER_DED9.value();
    }
  };
  auto label = [&](int i) -> std::string {
    switch (i) {
      case 1:
        return control.DRIV_DED1.clip();
      case 2:
        return control.DRIV_DED2.clip();
      case 3:
        return control.DRIV_DED3.clip();
      case 4:
        return control.DRIV_DED4.clip();
      case 5:
        return control.DRIV_DED5.clip();
      case 6:
        return control.DRIV_DED6.clip();
      case 7:
        return control.DRIV_DED7.clip();
      case 8:
        return control.DRIV_DED8.clip();
      default:
        return control.DRIV_DED9.clip();
    }
  };
  for (int i = 1; i <= 9; ++i) {
    Decimal amount = standing(i);
    if (amount.isZero()) continue;
    total(s, label(i) + " . . . . . . . . . . . . . . . . . . . ", -amount);
    s.nett -= amount;
  }
  for (const auto& ded :
       readAll(ACCESS_AUXDED, AUXDED,
               "SELECT * FROM auxded WHERE DRIVER_CODE = ? AND STATUS = 'A' ORDER BY REC_NO", {code})) {
    total(s, ded.DED_DESCR.clip(), -ded.DED_AMT.value());
    // Summed apart from the standing deductions because the history row keeps it in a column of
    // its own, AUX_DEDUCTIONS.
    s.extraDeductionTotal += ded.DED_AMT.value();
    s.nett -= ded.DED_AMT.value();
    s.extraDeductions.push_back(ded.REC_NO);
  }
  mark(s, StatementLine::Kind::AmountUnderline);
  // The nett may be negative here; it is printed and recorded as it is, and the period end carries
  // it forward.
  total(s, "Net Payment Amount  . . . . . . . . . . . . . . ", s.nett);
  mark(s, StatementLine::Kind::AmountUnderline);
  return s;
}

// Works in a fixed order: lock and check the job lines, undo the stamps of an earlier run, stamp
// what was printed, store the work times, write the history row, commit. Each early return leaves
// the work unfinished, so nothing of it stays.
bool recordStatement(const DriverStatement& s, std::string& why) {
  const int code = s.driver.DRIVER_CODE;
  const std::string period = s.periodEnd.toSql();
  db::Work tx;
  if (!tx.ok()) {
    why = db::plainReason(tx.failure().error);
    return false;
  }
  // A write the server refused: the work stops there and `why` says what the server said.
  auto stopped = [&] {
    why = db::plainReason(tx.failure().error);
    return false;
  };
  db::Statement st;
  // Every printed line is still unpaid, held until the commit.
  for (const auto& j : s.jobs) {
    const auto& l = j.line;
    if (!st.run(
            "SELECT STATUS FROM inv_driv WHERE JOB_NO = ? AND DRIVER_CODE = ? AND TRUCK_REG = ? FOR UPDATE",
            {l.JOB_NO, code, l.TRUCK_REG.clip()})) {
      why = db::plainReason(st.error());
      return false;
    }
    // A row that is gone and one without a STATUS text are both treated as paid, so a doubtful
    // line stops the recording.
    if (!st.fetch() || db::textOf(st, "STATUS").value_or("P") == "P") {
      why = "Job " + std::to_string(l.JOB_NO) + " of driver " + std::to_string(code) +
            " was paid or removed while the statement printed.";
      return false;
    }
    st.closeCursor();
  }
  using Line = dict::INV_DRIV_Record;
  using Payment = dict::AUXPAY_Record;
  using Deduction = dict::AUXDED_Record;
  using Day = dict::DRIVLOG_Record;
  const auto& drv = s.driver;
  const Date none;  // an empty period: NULL
  // Lines and extra items an earlier run of this period took go back to open; the ones
  // printed now are stamped again below.
  if (!tx.step(table::updateWhere<Line>({table::set(&Line::STATUS, ""), table::set(&Line::PERIOD_PAID, none)},
                                        table::eq(&Line::DRIVER_CODE, drv.DRIVER_CODE) &&
                                            table::eq(&Line::STATUS, "X") &&
                                            table::eq(&Line::PERIOD_PAID, s.periodEnd))) ||
      !tx.step(table::updateWhere<Payment>({table::set(&Payment::PERIOD_PAID, none)},
                                           table::eq(&Payment::DRIVER_CODE, drv.DRIVER_CODE) &&
                                               table::eq(&Payment::STATUS, "A") &&
                                               table::eq(&Payment::PERIOD_PAID, s.periodEnd))) ||
      !tx.step(table::updateWhere<Deduction>({table::set(&Deduction::PERIOD_DEDUCTED, none)},
                                             table::eq(&Deduction::DRIVER_CODE, drv.DRIVER_CODE) &&
                                                 table::eq(&Deduction::STATUS, "A") &&
                                                 table::eq(&Deduction::PERIOD_DEDUCTED, s.periodEnd))))
    return stopped();
  // Has to follow the reset above, which would otherwise clear these new stamps. If an earlier run
  // took jobs 101 and 102 and this one only 101, both are reopened and 101 alone becomes 'X'
  // again.
  for (const auto& j : s.jobs)
    if (!tx.step(table::updateWhere<Line>(
            {table::set(&Line::STATUS, "X"), table::set(&Line::PERIOD_PAID, s.periodEnd)},
            table::eq(&Line::JOB_NO, j.line.JOB_NO) && table::eq(&Line::DRIVER_CODE, drv.DRIVER_CODE) &&
                table::eq(&Line::TRUCK_REG, j.line.TRUCK_REG))))
      return stopped();
  // Each open extra item printed is stamped with the period; one that changed meanwhile
  // stops the recording.
  auto stampEach = [&]<class Record>(const std::vector<std::uint32_t>& recNos, Date Record::*stamped,
                                     const char* what) {
    for (std::uint32_t recNo : recNos) {
      const table::Changed done = table::updateWhere<Record>(
          {table::set(stamped, s.periodEnd)}, table::eq(&Record::REC_NO, recNo) &&
                                                  table::eq(&Record::DRIVER_CODE, drv.DRIVER_CODE) &&
                                                  table::eq(&Record::STATUS, "A"));
      if (!tx.step(done)) return stopped();
      // The extra items were not locked beforehand as the job lines were, so the row count shows
      // whether one was removed or closed. As the reset emptied this period's stamps, the update
      // really alters the row and counts as one even where a server counts only altered rows.
      if (done.rows != 1) {
        why = std::string(what) + " " + std::to_string(recNo) + " of driver " + std::to_string(code) +
              " changed while the statement printed.";
        return false;
      }
    }
    return true;
  };
  if (!stampEach(s.extraPayments, &Payment::PERIOD_PAID, "Extra payment") ||
      !stampEach(s.extraDeductions, &Deduction::PERIOD_DEDUCTED, "Extra deduction"))
    return false;
  // Stores the times that the pay was worked out from; the list is empty unless the driver is
  // hourly.
  for (const auto& d : s.days)
    if (!tx.step(table::updateWhere<Day>(
            {table::set(&Day::START_WORK, d.day.START_WORK), table::set(&Day::STOP_WORK, d.day.STOP_WORK)},
            table::eq(&Day::DRIVER_CODE, drv.DRIVER_CODE) && table::eq(&Day::LOG_DATE, d.day.LOG_DATE))))
      return stopped();
  // The order must match the columns of both statements below: sixteen amounts, then the two keys
  // appended later, which come last in the UPDATE and the INSERT alike. Cash kept is not among
  // them, so the stored nett can be lower than the other stored figures add up to.
  std::vector<db::Param> params = {s.gross.rescaled(2).toString(),
                                   s.gst.rescaled(2).toString(),
                                   std::to_string(s.paygTax),
                                   s.taxPercent.rescaled(2).toString(),
                                   s.fuelLevy.rescaled(2).toString(),
                                   drv.PER_DED1.toSql(),
                                   drv.PER_DED2.toSql(),
                                   drv.PER_DED3.toSql(),
                                   drv.PER_DED4.toSql(),
                                   drv.PER_DED5.toSql(),
                                   drv.PER_DED6.toSql(),
                                   drv.PER_DED7.toSql(),
                                   drv.PER_DED8.toSql(),
                                   drv.PER_DED9.toSql(),
                                   s.extraDeductionTotal.rescaled(2).toString(),
                                   s.nett.rescaled(2).toString()};
  // Added, or replaced when the driver already has the period's row (held until the
  // commit); the superannuation figures stay as they are.
  if (!st.run("SELECT 1 FROM drivhist WHERE DRIVER_CODE = ? AND PAY_PERIOD = ? FOR UPDATE", {code, period})) {
    why = db::plainReason(st.error());
    return false;
  }
  // A row found means that the period was recorded before, and its figures are overwritten instead
  // of a second row being added.
  const bool replace = st.fetch();
  st.closeCursor();
  params.emplace_back(code);
  params.emplace_back(period);
  if (!tx.run(
          replace
              ? "UPDATE drivhist SET PER_GROSS = ?, GST_AMT = ?, PER_TAX = ?, TAX_PER = ?, FUEL_AMT = ?, "
                "PER_DED1 = ?, PER_DED2 = ?, PER_DED3 = ?, PER_DED4 = ?, PER_DED5 = ?, PER_DED6 = ?, "
                "PER_DED7 = ?, PER_DED8 = ?, PER_DED9 = ?, AUX_DEDUCTIONS = ?, PER_NETT = ? "
                "WHERE DRIVER_CODE = ? AND PAY_PERIOD = ?"
              : "INSERT INTO drivhist (PER_GROSS, GST_AMT, PER_TAX, TAX_PER, FUEL_AMT, PER_DED1, PER_DED2, "
                "PER_DED3, PER_DED4, PER_DED5, PER_DED6, PER_DED7, PER_DED8, PER_DED9, AUX_DEDUCTIONS, "
                "PER_NETT, DRIVER_CODE, PAY_PERIOD) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                "?, ?)",
          params))
    return stopped();
  if (!tx.finish()) {
    why = db::plainReason(tx.failure().error);
    return false;
  }
  return true;
}

}  // namespace vok::driverpay
