// The driver pay statement run: its selection window and one statement per driver.
#include <memory>

#include "accounts/driverpay/driver_pay.h"
#include "accounts/driverpay/driver_statement.h"
#include "accounts/reports/report_support.h"
#include "dictionary/reads/branches.h"
#include "dictionary/tables/branches.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/drivfile.h"
#include "platform/base/money_text.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/table/levels.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/request.h"
#include "platform/ui/rights.h"
#include "services/pricing/sql_rows.h"
#include "services/reporting/report_run.h"
#include "services/reporting/report_selection.h"
#include "services/settings/company_row.h"

namespace vok::driverpay {

using report::Align;
using report::Band;
using report::Font;

namespace {

const Font kHead{"Arial", 12, true};
const Font kBody{"Arial", 8};
const Font kBold{"Arial", 8, true};

// Columns: date, job, from, to, km, weight, service, items, time, pay.
constexpr double kDate = 0, kJob = 44, kFrom = 96, kTo = 180, kKm = 262, kWeight = 292, kService = 342,
                 kItems = 384, kTime = 414, kPay = 450, kPayW = 73, kRight = 523;

// Used for a leg's kilometres and items: 0 gives an empty cell, 12 gives "12". The job line prints
// its zeros instead.
std::string blankWhenZero(long long v) { return v == 0 ? std::string() : std::to_string(v); }

// What the bands show: the statement, and the job, leg, day or line printing now.
struct StatementPrint {
  // None of these pointers is owned. The bands follow them without a null check, so each must
  // point at a live object before a band that reads it is printed; s must be set before the run
  // starts, because the page heading reads the driver through it.
  const DriverStatement* s = nullptr;
  const StatementJob* job = nullptr;
  const dict::INV_FOJ_Record* leg = nullptr;
  const StatementDay* day = nullptr;
  const StatementLine* line = nullptr;
  std::string message;
  std::string title, companyName, companyAbn;
  Date reportDate;
  report::ReportLayout layout;

  // The layout's bands read this object: a copy would leave them reading the original.
  StatementPrint(const StatementPrint&) = delete;
  StatementPrint& operator=(const StatementPrint&) = delete;
  // Builds the whole layout once. The computed cells hold lambdas over this object that run when a
  // band prints, so the constructor may refer to data that is filled in later.
  StatementPrint() {
    // A reference into the layout, so these calls change the real heading. Its height of 92 leaves
    // room for the column titles at 76 and the rule at 89.
    Band& h = layout.header;
    h.height = 92;
    h.text(0, 0, "Date:", kBody)
        .computed(
            28, 0, 100, [this] { return formatDate(reportDate, "@d8"); }, kBody);
    h.computed(
        130, 0, 263, [this] { return companyName; }, kHead, Align::Centre);
    h.text(440, 0, "Page:", kBody).pageNumber(470, 0, 53, kBody, Align::Right);
    h.computed(
        130, 16, 263, [this] { return "ABN: " + companyAbn; }, kBody, Align::Centre);
    h.computed(
        0, 32, kRight, [this] { return title; }, Font{"Arial", 10, true}, Align::Centre);
    h.text(0, 50, "Driver:", kBold)
        .computed(
            40, 50, 300,
            [this] { return std::to_string(s->driver.DRIVER_CODE) + "  " + s->driver.NAME.clip(); }, kBold);
    // The pay column starts at 450 and is 73 wide, so its right-aligned text ends at 523, which is
    // kRight, the end of the full-width rules. Change kPay, kPayW and kRight together.
    h.text(kPay, 64, "ex GST", kBold, kPayW, Align::Right);
    const double y = 76;
    h.text(kDate, y, "Date", kBold)
        .text(kJob, y, "Job No.", kBold, 46, Align::Right)
        .text(kFrom, y, "From", kBold)
        .text(kTo, y, "To", kBold)
        .text(kKm, y, "Klm", kBold, 26, Align::Right)
        .text(kWeight, y, "Weight", kBold, 44, Align::Right)
        .text(kService, y, "Service", kBold)
        .text(kItems, y, "Items", kBold, 26, Align::Right)
        .text(kTime, y, "Time", kBold)
        .text(kPay, y, "Your Pay", kBold, kPayW, Align::Right)
        .line(0, 89, kRight, 89);

    Band job;
    // printStatement asks for bands by these names as plain strings, so a band renamed here must
    // be renamed there too.
    job.name = "INV_DET";
    job.computed(
           kDate, 0, 44, [this] { return formatDate(this->job->job.JOB_DATE, "@d5-"); }, kBody)
        .computed(
            kJob, 0, 46, [this] { return std::to_string(this->job->job.JOB_NO); }, kBody, Align::Right)
        .computed(
            kFrom, 0, 82, [this] { return cutText(this->job->job.FR_LOC.clip(), 15); }, kBody)
        .computed(
            kTo, 0, 80, [this] { return cutText(this->job->job.TO_LOC.clip(), 15); }, kBody)
        .computed(
            kKm, 0, 26, [this] { return std::to_string(this->job->job.LEG_KM); }, kBody, Align::Right)
        .computed(
            kWeight, 0, 44, [this] { return format(this->job->job.WEIGHT.value(), "@n7.1"); }, kBody,
            Align::Right)
        .computed(
            kService, 0, 40, [this] { return cutText(this->job->job.SERVICE.clip(), 6); }, kBody)
        .computed(
            kItems, 0, 26, [this] { return std::to_string(this->job->job.ITEMS); }, kBody, Align::Right)
        .computed(
            kTime, 0, 34,
            [this] {
              // Waiting and hire time share one column: 30 minutes of waiting and 75 of hire print
              // as a single span of 105 minutes.
              return hoursAndMinutes(spanOf(this->job->job.WAIT_TIME) + spanOf(this->job->job.HIRE_TIME));
            },
            kBody)
        .computed(
            kPay, 0, kPayW,
            [this] { return this->job->pay.isZero() ? std::string() : moneyText(this->job->pay); }, kBody,
            Align::Right);
    layout.add(job);

    // A further leg of the job printed just above it. It shows no date, starting place or pay, and
    // leaves zero figures blank, so only what the leg itself holds appears under the job's
    // columns.
    Band leg;
    leg.name = "INVFOJ";
    leg.text(kJob + 10, 0, "On to:", kBody)
        .computed(
            kTo, 0, 80, [this] { return cutText(this->leg->TO_LOC.clip(), 15); }, kBody)
        .computed(
            kKm, 0, 26, [this] { return blankWhenZero(this->leg->LEG_KM); }, kBody, Align::Right)
        .computed(
            kWeight, 0, 44,
            [this] {
              return this->leg->WEIGHT.value().isZero() ? "" : format(this->leg->WEIGHT.value(), "@n7.1");
            },
            kBody, Align::Right)
        .computed(
            kService, 0, 40, [this] { return cutText(this->leg->SERVICE.clip(), 6); }, kBody)
        .computed(
            kItems, 0, 26, [this] { return blankWhenZero(this->leg->ITEMS); }, kBody, Align::Right)
        .computed(
            kTime, 0, 34,
            [this] { return hoursAndMinutes(spanOf(this->leg->WAIT_TIME) + spanOf(this->leg->HIRE_TIME)); },
            kBody);
    layout.add(leg);

    // Serves the closing lines that carry a description and an amount. The description runs from
    // 96 for 300 units, to 396, and so stays clear of the pay column at 450.
    Band total;
    total.name = "TOTALLINE";
    total
        .computed(
            kFrom, 0, 300, [this] { return line->description; }, kBody)
        .computed(
            kPay, 0, kPayW, [this] { return moneyText(line->amount); }, kBody, Align::Right);
    layout.add(total);
    layout.add(Band::blankLine(12)).name = "BLANKLINE";
    // No name is set here although printStatement prints "UNDERLINE", so that name has to come
    // from Band::underline itself.
    layout.add(Band::underline(0, kRight));
    // Spans the pay column only, from 450 to 523. It needs a name of its own, or it could not be
    // told from the full-width rule added before it.
    Band amountRule = Band::underline(kPay, kRight);
    amountRule.name = "AMOUNTUNDERLINE";
    layout.add(amountRule);

    // The log table borrows the job columns with small shifts, such as kJob + 6 = 50 and kKm - 10
    // = 252. LOGDET repeats the same shifts, so move a heading and its figures together.
    Band logHead;
    logHead.name = "LOGHEAD";
    logHead.height = 14;
    logHead.text(kDate, 0, "Date", kBold)
        .text(kJob + 6, 0, "Start", kBold)
        .text(kFrom + 10, 0, "Stop", kBold)
        .text(kTo, 0, "Time Off", kBold)
        .text(kKm - 10, 0, "Work Time", kBold)
        .text(kService, 0, "Rate/Hour", kBold)
        .text(kPay, 0, "Pay ex GST", kBold, kPayW, Align::Right);
    layout.add(logHead);
    // One log day per band. The rate is read from the statement and is therefore the same on each
    // day's line, while the work time and pay come from the day itself.
    Band logDet;
    logDet.name = "LOGDET";
    logDet
        .computed(
            kDate, 0, 44, [this] { return formatDate(day->day.LOG_DATE, "@d5-"); }, kBody)
        .computed(
            kJob + 6, 0, 40, [this] { return hoursAndMinutes(spanOf(day->day.START_WORK)); }, kBody)
        .computed(
            kFrom + 10, 0, 40, [this] { return hoursAndMinutes(spanOf(day->day.STOP_WORK)); }, kBody)
        .computed(
            kTo, 0, 40, [this] { return hoursAndMinutes(spanOf(day->day.TIME_NOT_WORKING)); }, kBody)
        .computed(
            kKm - 10, 0, 50, [this] { return hoursAndMinutes(day->workTime); }, kBody)
        .computed(
            kService, 0, 50, [this] { return format(s->hourlyRate, "@n6.2"); }, kBody)
        .computed(
            kPay, 0, kPayW, [this] { return moneyText(day->pay); }, kBody, Align::Right);
    layout.add(logDet);

    // Shows whatever p.message holds at the moment of printing; printStatement replaces that text
    // before each message line.
    Band msg;
    msg.name = "MESSAGE";
    msg.computed(
        0, 0, kRight, [this] { return message; }, kBody);
    layout.add(msg);
  }

  // Takes its text by value and shortens that copy to n bytes at most, leaving the record alone.
  // With n = 6, "OVERNIGHT" prints as "OVERNI" and "VAN" stays as it is.
  static std::string cutText(std::string t, std::size_t n) {
    if (t.size() > n) t.resize(n);
    return t;
  }
};

// The company block of the heading: the driver's branch, else the company itself.
void companyOf(const dict::DRIVFILE_Record& drv, const dict::CONTROL_Record& con, StatementPrint& p) {
  // An empty branch code skips the lookup, and a branch that is not found falls through to the
  // company row. Name and ABN are taken from the same row in either case, so the heading cannot
  // mix two businesses. A successful lookup leaves its row in the shared BRANCHES buffer, which is
  // read straight away.
  if (!drv.BRANCH.empty() && vok::dict::readRow(BRANCHES, drv.BRANCH.clip()).found) {
    p.companyName = BRANCHES.COY_NAME.clip();
    p.companyAbn = BRANCHES.ABN.clip();
    return;
  }
  p.companyName = con.COY_NAME.clip();
  p.companyAbn = con.ABN.clip();
}

// The body of the run: jobs with their legs, then the closing lines with any log days among them,
// then the messages. Each step first points p at the current item and then prints the band,
// because the band's cells read p while printing; reversing the two would print the previous item
// or follow a null pointer.
void printStatement(report::ReportRun& run, StatementPrint& p, const MessageLines& messages) {
  auto& e = run.engine();
  const DriverStatement& s = *p.s;
  for (const auto& j : s.jobs) {
    if (!j.jobFound) continue;  // a line whose job is gone prints nothing and pays nothing
    // Points into the statement's own vector, so the jobs must not be added to or removed while
    // the run is printing.
    p.job = &j;
    e.print("INV_DET");
    for (const auto& leg : j.legs) {
      p.leg = &leg;
      e.print("INVFOJ");
    }
  }
  bool daysPrinted = false;
  // Maps a line's kind to a band name. The default covers the kinds not listed, so a newly added
  // kind prints as a description with an amount until it gets a case here.
  auto bandOf = [](StatementLine::Kind k) {
    switch (k) {
      case StatementLine::Kind::Blank:
        return "BLANKLINE";
      case StatementLine::Kind::Underline:
        return "UNDERLINE";
      case StatementLine::Kind::AmountUnderline:
        return "AMOUNTUNDERLINE";
      default:
        return "TOTALLINE";
    }
  };
  for (std::size_t i = 0; i < s.lines.size(); ++i) {
    p.line = &s.lines[i];
    e.print(bandOf(s.lines[i].kind));
    // The log days of an hourly driver follow the first blank line, under their own rule.
    if (i == 1 && !s.days.empty() && !daysPrinted) {
      e.print("LOGHEAD");
      for (const auto& d : s.days) {
        p.day = &d;
        e.print("LOGDET");
      }
      e.print("UNDERLINE");
      daysPrinted = true;
    }
  }
  bool first = true;
  for (const auto& m : messages.lines) {
    if (clip(m).empty()) continue;
    if (first) e.print("BLANKLINE");
    first = false;
    p.message = clip(m);
    e.print("MESSAGE");
  }
}

}  // namespace

// Prints and records the statement of the driver now in DRIVFILE, using the company row now in
// CONTROL; the caller must load both first. The result tells a cancelled run, one that printed
// nothing, a printed statement that could not be recorded, and a recorded one apart.
StatementResult PrintDriverStmnt(const MessageLines& messages, bool preview) {
  // Both shared buffers are copied before other work, so a later read into them cannot change the
  // driver or company partway through this statement.
  const dict::DRIVFILE_Record driver = DRIVFILE;
  const dict::CONTROL_Record control = CONTROL;
  auto p = std::make_unique<StatementPrint>();
  DriverStatement s = prepareStatement(driver, control);
  // p borrows the local statement, which is safe to use only until this function returns; the run
  // takes place before that.
  p->s = &s;
  p->reportDate = Date::today();
  companyOf(driver, control, *p);
  p->title = std::string(driver.RCTI ? "RECIPIENT CREATED TAX INVOICE - Pay Period "
                                     : "DRIVER STATEMENT - Pay Period ") +
             formatDate(s.periodEnd, "@d6-");
  report::ReportRun run("PrintDriverStmnt", p->layout, report::ReportRun::Variant::Plain);
  // The run's title adds the driver code to tell the runs apart; the page heading keeps the
  // shorter title, since it prints the driver on a line of its own.
  run.title = p->title + " - Driver " + std::to_string(driver.DRIVER_CODE);
  run.previewFlag = preview;
  // Captures p and messages by reference, which holds because run.run() is called below while both
  // still exist.
  run.body = [&](report::ReportRun& r) { printStatement(r, *p, messages); };
  if (run.run() != ui::response::Completed) return StatementResult::Cancelled;
  if (!run.printed()) return StatementResult::NotPrinted;
  std::string why;
  // Reached only when the run completed and something was printed, so a cancelled or unprinted
  // statement is not recorded. A failure here comes after the printing, which is why the operator
  // is told to print again.
  if (!recordStatement(s, why)) {
    ui::message("The statement of driver " + std::to_string(driver.DRIVER_CODE) +
                    " was printed but not recorded; print it again. " + why,
                "Driver Statement", Icon::Exclamation);
    return StatementResult::NotRecorded;
  }
  return StatementResult::Recorded;
}

// Shows the selection window and, on Print, works through the chosen drivers one at a time. The
// window's fields are bound to the locals below, and the print handler captures them by reference;
// both rely on sel.run() being the last call, while the locals are alive.
void PrintDriverStmntSel() {
  ui::Window w("Print Driver Statements", {0, 0, 300, 240});
  std::int16_t fromDriver = 0, toDriver = 0;
  std::uint8_t excludeHourly = 0, preview = 0;
  std::string waitMsg;
  MessageLines messages;
  const ui::Control& range = w.group("RangeGroup", "Driver Range");
  ui::Control& from = ui::CriteriaFields(w).entries(
      {{"FromPrompt", "From", "FR_DRIVER", ui::Binding::local(fromDriver), "@n_4b"},
       {"ToPrompt", "To", "TO_DRIVER", ui::Binding::local(toDriver), "@n_4b"}});
  accounts::inGroup(w, range, {"FromPrompt", "FR_DRIVER", "ToPrompt", "TO_DRIVER"});
  w.messageLine("WAIT_MSG", ui::Binding::local(waitMsg), "@s40");
  w.check("EXCLUDE_HOURLY_DRIVERS", "Exclude Drivers Paid Hourly", ui::Binding::local(excludeHourly), "1",
          "0");
  w.check("REPORT_PREVIEW", "Report Preview", ui::Binding::local(preview), "1", "0");
  const ui::Control& msgGroup = w.group("MessageGroup", "Message for Drivers");
  // The controls are named MSG1 to MSG5 from the index, and the grouping below lists the same five
  // names, so a change in the count has to be made in both places.
  for (int i = 0; i < 5; ++i)
    w.entry("MSG" + std::to_string(i + 1), ui::Binding::local(messages.lines[i], 80), "@s80").tip =
        "Message for drivers, line " + std::to_string(i + 1);
  accounts::inGroup(w, msgGroup, {"MSG1", "MSG2", "MSG3", "MSG4", "MSG5"});
  report::ReportSelection sel("PrintDriverStmntSel", w);
  // The run marks lines paid and writes pay history: printing needs "Update" too.
  sel.protect(ui::rightNameList({"Access", "Update"}));
  // Ties the Print button to restriction number 1, the number the print handler checks again with
  // allowed(1). The two must stay the same.
  sel.restrictControl(1, w["Print"], false);
  sel.setFirstField(&from);
  sel.print = [&] {
    if (!sel.allowed(1)) return false;
    // Both ends left at 0 select drivers 0 to 30000, a bound that fits the 16-bit variable. A
    // start alone selects one driver, so 12 and 0 become 12 to 12. An end alone, 0 and 20, stays 0
    // to 20.
    if (fromDriver == 0 && toDriver == 0)
      toDriver = 30000;
    else if (toDriver == 0)
      toDriver = fromDriver;
    if (!readCompanyRow()) {
      ui::message("The company record cannot be read.", "Error", Icon::Error);
      return true;
    }
    // Kept for the whole run, because CONTROL is a shared buffer and is put back from this copy
    // before each statement.
    const dict::CONTROL_Record control = CONTROL;
    // Takes drivers without an end date, both ends of the range included, in code order. That
    // order is also the order of printing.
    if (ACCESS_DRIVFILE.sendSql("SELECT * FROM drivfile WHERE END_DATE IS NULL AND DRIVER_CODE >= ? AND "
                                "DRIVER_CODE <= ? ORDER BY DRIVER_CODE",
                                {static_cast<int>(fromDriver), static_cast<int>(toDriver)}) !=
        Level::Benign) {
      ui::message("SQL error in selecting drivers. Please advise Varno Computer Services", "Error",
                  Icon::Error);
      return true;
    }
    // The rows are collected before anything is printed: nextRow delivers each one in DRIVFILE,
    // the same buffer the loop below overwrites for each statement.
    std::vector<dict::DRIVFILE_Record> drivers;
    while (ACCESS_DRIVFILE.nextRow() == Level::Benign) drivers.push_back(DRIVFILE);
    // Only Cancelled stops this loop. After a statement that was not printed or not recorded, the
    // run goes on to the next driver.
    for (const auto& driver : drivers) {
      waitMsg = "Driver: " + std::to_string(driver.DRIVER_CODE);
      sel.window().display();
      // Drivers without open lines for the company's DRIV_PEND are passed over before a statement
      // is prepared, so they get no empty page.
      if (!hasOpenLines(driver.DRIVER_CODE, control.DRIV_PEND)) continue;
      if (excludeHourly && driver.PAY_CODE == "H") continue;
      // PrintDriverStmnt takes no driver argument and reads these two buffers, so both are set
      // afresh on each pass, whatever the previous statement left in them.
      DRIVFILE = driver;
      CONTROL = control;
      // Cancel on a statement's progress ends the run; the drivers after it are untouched.
      if (PrintDriverStmnt(messages, preview != 0) == StatementResult::Cancelled) break;
    }
    return true;
  };
  sel.run();
}

}  // namespace vok::driverpay
