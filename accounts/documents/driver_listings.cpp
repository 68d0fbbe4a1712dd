// The driver log report and the driver file listing: read-only listings of drivers.
#include <memory>

#include "accounts/documents/document_support.h"
#include "accounts/documents/listings.h"
#include "accounts/driverpay/driver_statement.h"
#include "accounts/reports/report_support.h"
#include "dictionary/reads/drivfile.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/drivfile.h"
#include "dictionary/tables/drivlog.h"
#include "platform/base/money_text.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/table/levels.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/rights.h"
#include "services/pricing/sql_rows.h"
#include "services/reporting/report_run.h"
#include "services/settings/company_row.h"

namespace vok::documents {

using driverpay::hoursAndMinutes;
using driverpay::spanOf;
using report::Align;
using report::Band;
using report::Font;

namespace {

const Font kDriverListingBody{"Arial", 8};
const Font kDriverListingBold{"Arial", 8, true};

}  // namespace

// Reads the log days in one sorted query and walks them once. A change of group prints the total
// of the group before, looks up the driver row for the new one and prints its heading; each day
// then adds to the group's and the report's sums. The sort order and the group test depend on each
// other.
void PrintDriverLog(const DriverLogCriteria& c) {
  // The print-time values of the bands. The cells read them through `doc` when a band is printed,
  // so the body must set them before each print() call.
  struct Doc {
    std::string title = "Driver Log Report";
    dict::DRIVLOG_Record day;
    // In the same clock units as Time::value(), of which Time::kPerHour make an hour.
    std::int64_t workTime = 0;
    // `driverPay` and `driverRevenue` start again with each group; `totalPay` and `totalRevenue`
    // run through the whole report.
    Decimal rate, pay, revenue, driverPay, driverRevenue, totalPay, totalRevenue;
    report::ReportLayout layout;
  };
  auto d = std::make_unique<Doc>();
  Doc* doc = d.get();
  const double kW = 523;
  listingHeader(d->layout.header, kW, d->title,
                {{0, 50, "Date"},
                 {60, 40, "Log On"},
                 {110, 40, "Log Off"},
                 {160, 40, "Time Off"},
                 {210, 40, "Work Time"},
                 {260, 50, "Hourly Rate", Align::Right},
                 {320, 60, "Pay Amt.", Align::Right},
                 {390, 80, "Revenue Generated", Align::Right},
                 {480, 40, "Chnl.", Align::Right}});
  Band head;
  head.name = "DRIVERHEAD";
  head.height = 16;
  // Reads the DRIVFILE buffer and not the log day, so the driver lookup has to come before this
  // band is printed.
  head.computed(
      0, 2, 400, [] { return std::to_string(DRIVFILE.DRIVER_CODE) + "  " + DRIVFILE.NAME.clip(); },
      kDriverListingBold);
  d->layout.add(head);
  // Rate, pay and revenue go blank at zero, so a driver who is not paid by the hour shows empty
  // cells instead of 0.00.
  Band det;
  det.name = "LOGDET";
  det.computed(
         0, 0, 50, [doc] { return formatDate(doc->day.LOG_DATE, "@d5-"); }, kDriverListingBody)
      .computed(
          60, 0, 40, [doc] { return hoursAndMinutes(spanOf(doc->day.LOG_ON)); }, kDriverListingBody)
      .computed(
          110, 0, 40, [doc] { return hoursAndMinutes(spanOf(doc->day.LOG_OFF)); }, kDriverListingBody)
      .computed(
          160, 0, 40, [doc] { return hoursAndMinutes(spanOf(doc->day.TIME_NOT_WORKING)); },
          kDriverListingBody)
      .computed(
          210, 0, 40, [doc] { return hoursAndMinutes(doc->workTime); }, kDriverListingBody)
      .computed(
          260, 0, 50, [doc] { return moneyText(doc->rate, {.blankZero = true}); }, kDriverListingBody,
          Align::Right)
      .computed(
          320, 0, 60, [doc] { return moneyText(doc->pay, {.blankZero = true}); }, kDriverListingBody,
          Align::Right)
      .computed(
          390, 0, 80, [doc] { return moneyText(doc->revenue, {.blankZero = true}); }, kDriverListingBody,
          Align::Right)
      .computed(
          480, 0, 40, [doc] { return std::to_string(doc->day.CHANNEL_NUM); }, kDriverListingBody,
          Align::Right);
  d->layout.add(det);
  Band total;
  total.name = "TOTALLINE";
  total.height = 18;
  total.line(320, 1, 470, 1)
      .text(200, 4, "Driver Total", kDriverListingBold)
      .computed(
          320, 4, 60, [doc] { return moneyText(doc->driverPay); }, kDriverListingBold, Align::Right)
      .computed(
          390, 4, 80, [doc] { return moneyText(doc->driverRevenue); }, kDriverListingBold, Align::Right);
  d->layout.add(total);
  // The revenue total is blank at zero, which leaves it empty when revenue was not asked for.
  Band rep;
  rep.name = "REPTOTAL";
  rep.height = 20;
  rep.text(200, 6, "Report Totals", kDriverListingBold)
      .line(320, 2, 470, 2)
      .computed(
          320, 6, 60, [doc] { return moneyText(doc->totalPay); }, kDriverListingBold, Align::Right)
      .computed(
          390, 6, 80, [doc] { return moneyText(doc->totalRevenue, {.blankZero = true}); }, kDriverListingBold,
          Align::Right);
  d->layout.add(rep);

  report::ReportRun run("PrintDriverLog", d->layout, report::ReportRun::Variant::Plain);
  run.title = d->title;
  run.previewFlag = c.preview;
  run.body = [&](report::ReportRun& r) {
    (void)readCompanyRow();
    // Both ranges include their end values. Each optional condition below adds its text and its
    // parameter together, because the parameters are matched to the question marks by position.
    std::string sql =
        "SELECT l.* FROM drivlog l WHERE l.DRIVER_CODE >= ? AND l.DRIVER_CODE <= ? AND l.LOG_DATE >= ? AND "
        "l.LOG_DATE <= ?";
    std::vector<db::Param> params{static_cast<int>(c.fromDriver), static_cast<int>(c.toDriver),
                                  c.fromDate.toSql(), c.toDate.toSql()};
    if (!c.branch.empty()) {
      sql += " AND l.BRANCH = ?";
      params.emplace_back(c.branch);
    }
    // Hourly drivers: the driver row valid on the day is paid by the hour.
    if (c.hourlyOnly)
      sql +=
          " AND EXISTS (SELECT 1 FROM drivfile v WHERE v.DRIVER_CODE = l.DRIVER_CODE AND v.PAY_CODE = 'H' "
          "AND "
          "(v.START_DATE IS NULL OR v.START_DATE <= l.LOG_DATE) AND (v.END_DATE IS NULL OR v.END_DATE >= "
          "l.LOG_DATE))";
    // Channel 0 stands for no channel filter.
    if (c.channel != 0) {
      sql += " AND l.CHANNEL_NUM = ?";
      params.emplace_back(static_cast<int>(c.channel));
    }
    // Must agree with the group test below. With the split, driver 12 on channels 1 and 2 gets two
    // groups, one under each channel; without it, the days of both channels run together by date
    // in one group.
    sql += c.channelSplit ? " ORDER BY l.CHANNEL_NUM, l.DRIVER_CODE, l.LOG_DATE"
                          : " ORDER BY l.DRIVER_CODE, l.LOG_DATE";
    // The days are held in a list of their own, so the driver and revenue queries inside the loop
    // do not disturb the walk through them.
    const auto days = services::readAll(ACCESS_DRIVLOG, DRIVLOG, sql, params);
    // Keeps a total line from being printed ahead of the first group.
    bool open = false;
    int currentCode = -1;
    int currentChannel = -1;
    Date start, end;
    for (const auto& day : days) {
      // Besides a new driver or channel, a day outside the dates of the current driver row starts
      // a group, because the rate may differ. If the row ends on the 10th, a log day on the 11th
      // gets a fresh lookup and heading under the same driver code. An empty start or end sets no
      // limit on that side.
      const bool newGroup = day.DRIVER_CODE != currentCode ||
                            (c.channelSplit && day.CHANNEL_NUM != currentChannel) ||
                            (!start.empty() && day.LOG_DATE < start) || (!end.empty() && day.LOG_DATE > end);
      if (newGroup) {
        if (open) r.engine().print("TOTALLINE");
        open = true;
        d->driverPay = d->driverRevenue = Decimal();
        currentCode = day.DRIVER_CODE;
        currentChannel = day.CHANNEL_NUM;
        // Cleared first, so that a lookup without a result cannot leave the previous driver's name
        // and rate in the buffer. The same is done after the second lookup.
        DRIVFILE = dict::DRIVFILE_Record{};
        // The driver row valid on the day: the current one from its start, else the
        // archived one whose dates cover the day.
        bool found =
            services::readFirst(ACCESS_DRIVFILE,
                                "SELECT * FROM drivfile WHERE DRIVER_CODE = ? AND (START_DATE IS NULL OR "
                                "START_DATE <= ?) AND END_DATE IS NULL",
                                {static_cast<int>(day.DRIVER_CODE), day.LOG_DATE.toSql()});
        // Finding no current row is normal for an archived driver, so the message depends on the
        // database error. The archived lookup is tried in both cases.
        if (!found && ACCESS_DRIVFILE.dbError().failed())
          ui::message("SQL error in selecting driver. Please advise Varno Computer Services", "Error",
                      Icon::Error);
        // Of several archived rows that end on or after the day, the one ending soonest is taken,
        // as it is the closest to the day.
        if (!found && !services::readFirst(
                          ACCESS_DRIVFILE,
                          "SELECT * FROM drivfile WHERE DRIVER_CODE = ? AND (START_DATE IS NULL OR "
                          "START_DATE <= ?) AND END_DATE >= ? ORDER BY END_DATE LIMIT 1",
                          {static_cast<int>(day.DRIVER_CODE), day.LOG_DATE.toSql(), day.LOG_DATE.toSql()}))
          DRIVFILE = dict::DRIVFILE_Record{};
        // Kept for the group test on the following days.
        start = DRIVFILE.START_DATE;
        end = DRIVFILE.END_DATE;
        r.engine().print("DRIVERHEAD");
      }
      d->day = day;
      d->workTime = 0;
      // Log on 8:00, log off 16:30 and half an hour off give 8 hours. A log-off that is not later
      // than the log-on leaves zero, and time off longer than the span is raised to zero, so pay
      // cannot turn negative through the hours.
      if (day.LOG_OFF > day.LOG_ON)
        d->workTime = std::max<std::int64_t>(0, static_cast<std::int64_t>(day.LOG_OFF.value()) -
                                                    day.LOG_ON.value() - spanOf(day.TIME_NOT_WORKING));
      // Only pay code "H" carries a rate here; for other codes the rate is zero and so is the pay.
      d->rate = DRIVFILE.PAY_CODE == "H" ? DRIVFILE.PAY_RATE.value() : Decimal();
      // Multiplies before dividing, so the result is brought to two decimals just once: 7.5 hours
      // at 30.00 give 225.00. The sums add these two-decimal amounts, so they agree with the
      // printed lines.
      d->pay = (Decimal(d->workTime) * d->rate).divide(Decimal(Time::kPerHour), 2);
      d->driverPay += d->pay;
      d->totalPay += d->pay;
      // Reset for each day; otherwise a query that fails would leave the revenue of the day before
      // on this line.
      d->revenue = Decimal();
      if (c.printRevenue) {
        db::Statement st;
        // SUM over no rows still answers one row, holding NULL; the fallback to "0" turns that
        // into zero revenue.
        if (st.run("SELECT SUM(JOB_REVENUE) AS REVENUE FROM inv_driv WHERE DRIVER_CODE = ? AND JOB_DATE = ?",
                   {static_cast<int>(day.DRIVER_CODE), day.LOG_DATE.toSql()}) &&
            st.fetch())
          d->revenue = Decimal::parse(db::textOf(st, "REVENUE").value_or("0")).value_or(Decimal());
        d->driverRevenue += d->revenue;
        d->totalRevenue += d->revenue;
      }
      r.engine().print("LOGDET");
    }
    // Inside the loop a group is closed only when the next one opens, so the last is closed here.
    // With no log days at all, both total lines are still printed.
    r.engine().print("TOTALLINE");
    r.engine().print("REPTOTAL");
  };
  run.run();
}

// The controls are bound to the local variables. The print callback completes the ranges, copies
// them into the criteria and starts the report, all while sel.run() is active, so the locals are
// still alive.
void PrintDriverLogSel() {
  ui::Window w("Print Driver Log Report", {0, 0, 300, 220});
  DriverLogCriteria c;
  c.preview = true;
  std::int16_t fromDriver = 0, toDriver = 0;
  std::uint8_t channel = 0;
  std::string preview = "1", hourly, revenue, split, branch;
  // Today as the start and no end: printing without touching the dates gives today's log.
  Date fromDate = Date::today(), toDate;
  using ui::Binding;
  const ui::Control& range = w.group("RangeGroup", "Driver Range");
  ui::Control& first =
      ui::CriteriaFields(w).entry({"FromPrompt", "From", "FR_DRIVER", Binding::local(fromDriver), "@n_4b"});
  ui::CriteriaFields(w).entry({"ToPrompt", "To", "TO_DRIVER", Binding::local(toDriver), "@n_4b"});
  accounts::inGroup(w, range, {"FromPrompt", "FR_DRIVER", "ToPrompt", "TO_DRIVER"});
  const ui::Control& dates = w.group("DateGroup", "Date range");
  ui::CriteriaFields(w).entries({{"FromDatePrompt", "From", "FR_DATE", Binding::local(fromDate), "@d6b"},
                                 {"ToDatePrompt", "To", "TO_DATE", Binding::local(toDate), "@d6b"}});
  accounts::inGroup(w, dates, {"FromDatePrompt", "FR_DATE", "ToDatePrompt", "TO_DATE"});
  w.string("Note", "Enter only \"From\" field to print for on driver and/or one day");
  // A ticked box stores "1" and a cleared one the empty string, which is why the callback compares
  // with "1".
  w.check("HOURLY_DRIVERS_ONLY", "Select Only Drivers Paid Hourly", Binding::local(hourly, 1), "1", "");
  w.check("REPORT_PREVIEW", "Report Preview", Binding::local(preview, 1), "1", "");
  w.check("PRINT_REVENUE", "Print Driver Revenue", Binding::local(revenue, 1), "1", "");
  w.check("CHANNEL_SPLIT", "Split by channel", Binding::local(split, 1), "1", "");
  ui::CriteriaFields(w).entry(
      {"ChannelPrompt", "Select only channel", "SEL_CHANNEL", Binding::local(channel), "@n1b"});
  report::ReportSelection sel("PrintDriverLogSel", w);
  // Needs the selection to exist, since it installs callbacks there, and must outlive sel.run(),
  // which calls them.
  BranchChoice branches(w, sel, branch);
  sel.setFirstField(&first);
  sel.print = [&] {
    // Both fields empty cover 0 to 9999, the largest number the four-digit fields take. Only From
    // = 12 gives driver 12 alone; only To = 20 gives 0 to 20.
    if (fromDriver == 0 && toDriver == 0)
      toDriver = 9999;
    else if (toDriver == 0)
      toDriver = fromDriver;
    // Unlike the driver range, a single date on either side means just that day. After these three
    // lines both dates are set.
    if (fromDate.empty() && toDate.empty()) fromDate = toDate = Date::today();
    if (fromDate.empty()) fromDate = toDate;
    if (toDate.empty()) toDate = fromDate;
    c.fromDriver = fromDriver;
    c.toDriver = toDriver;
    c.fromDate = fromDate;
    c.toDate = toDate;
    c.channel = channel;
    c.branch = branches.chosen();
    c.hourlyOnly = hourly == "1";
    c.preview = preview == "1";
    c.printRevenue = revenue == "1";
    c.channelSplit = split == "1";
    PrintDriverLog(c);
    return true;
  };
  sel.run();
}

// Prints one band for each current driver row, short or full for the whole run. The cells are
// bound to record fields, so fetching the next row is enough to change what they show. The right
// to the full details is tested by the selection window and not here, so any other caller has to
// test it before passing `fullDetails`.
void PrintDRIVFILE(const std::string& branch, std::int16_t fromDriver, std::int16_t toDriver,
                   bool fullDetails, bool preview) {
  struct Doc {
    std::string title = "Driver Master Records Report";
    report::ReportLayout layout;
  };
  auto d = std::make_unique<Doc>();
  const double kW = 523;
  // No column headings: the bands below carry their own labels beside the values.
  listingHeader(d->layout.header, kW, d->title, {});
  Band shortDet;
  shortDet.name = "SHORTDET";
  shortDet
      .value(0, 0, 30, ui::Binding::field(&dict::DRIVFILE_Record::DRIVER_CODE), "@n_5", kDriverListingBody)
      .value(40, 0, 180, ui::Binding::field(&dict::DRIVFILE_Record::NAME), "@s30", kDriverListingBody)
      .text(230, 0, "Phone:", kDriverListingBody)
      .value(262, 0, 90, ui::Binding::field(&dict::DRIVFILE_Record::PHONE), "@s14", kDriverListingBody)
      .text(360, 0, "Mobile:", kDriverListingBody)
      .value(395, 0, 90, ui::Binding::field(&dict::DRIVFILE_Record::MOBILE_PHONE), "@s14",
             kDriverListingBody);
  d->layout.add(shortDet);
  Band full;
  full.name = "FULLDET";
  // The closing rule lies at 80, which leaves 6 units of space before the next driver.
  full.height = 86;
  full.value(0, 0, 30, ui::Binding::field(&dict::DRIVFILE_Record::DRIVER_CODE), "@n_5", kDriverListingBold)
      .value(40, 0, 200, ui::Binding::field(&dict::DRIVFILE_Record::NAME), "@s30", kDriverListingBold)
      .value(40, 12, 200, ui::Binding::field(&dict::DRIVFILE_Record::ADDR1), "@s30", kDriverListingBody)
      .value(40, 24, 200, ui::Binding::field(&dict::DRIVFILE_Record::ADDR2), "@s30", kDriverListingBody)
      .value(40, 36, 60, ui::Binding::field(&dict::DRIVFILE_Record::PCODE), "@s4", kDriverListingBody)
      .text(260, 12, "Phone:", kDriverListingBody)
      .value(320, 12, 90, ui::Binding::field(&dict::DRIVFILE_Record::PHONE), "@s14", kDriverListingBody)
      .text(260, 24, "Mobile:", kDriverListingBody)
      .value(320, 24, 90, ui::Binding::field(&dict::DRIVFILE_Record::MOBILE_PHONE), "@s14",
             kDriverListingBody)
      .text(260, 36, "ABN:", kDriverListingBody)
      .value(320, 36, 90, ui::Binding::field(&dict::DRIVFILE_Record::ABN), "@s15", kDriverListingBody)
      .text(0, 50, "Pay Code:", kDriverListingBody)
      .value(50, 50, 20, ui::Binding::field(&dict::DRIVFILE_Record::PAY_CODE), "@s1", kDriverListingBody)
      .text(80, 50, "Pay Rate:", kDriverListingBody)
      .value(125, 50, 50, ui::Binding::field(&dict::DRIVFILE_Record::PAY_RATE), "@n9.2", kDriverListingBody)
      .text(185, 50, "Comm.Rate:", kDriverListingBody)
      .value(235, 50, 40, ui::Binding::field(&dict::DRIVFILE_Record::COMM_RATE), "@n6.2", kDriverListingBody)
      .text(290, 50, "Licence No:", kDriverListingBody)
      .value(345, 50, 70, ui::Binding::field(&dict::DRIVFILE_Record::LICENCE_NO), "@s10", kDriverListingBody)
      .text(420, 50, "Licence Class:", kDriverListingBody)
      .value(485, 50, 30, ui::Binding::field(&dict::DRIVFILE_Record::LICENCE_CLAS), "@s3", kDriverListingBody)
      .text(0, 62, "D.O.B:", kDriverListingBody)
      .value(50, 62, 50, ui::Binding::field(&dict::DRIVFILE_Record::DOB), "@d5-b", kDriverListingBody)
      .text(110, 62, "Start Date:", kDriverListingBody)
      .value(160, 62, 50, ui::Binding::field(&dict::DRIVFILE_Record::START_DATE), "@d5-b", kDriverListingBody)
      .text(220, 62, "Veh.Reg:", kDriverListingBody)
      .value(260, 62, 50, ui::Binding::field(&dict::DRIVFILE_Record::VEH_REG_NO), "@s7", kDriverListingBody)
      .text(315, 62, "Veh.Descr:", kDriverListingBody)
      .value(360, 62, 100, ui::Binding::field(&dict::DRIVFILE_Record::VEH_DESCR), "@s20", kDriverListingBody)
      .text(465, 62, "Veh.Type:", kDriverListingBody)
      .value(505, 62, 20, ui::Binding::field(&dict::DRIVFILE_Record::VEH_TYPE), "@s3", kDriverListingBody)
      .line(0, 80, kW, 80);
  d->layout.add(full);
  report::ReportRun run("PrintDRIVFILE", d->layout, report::ReportRun::Variant::Plain);
  run.title = d->title;
  run.previewFlag = preview;
  run.body = [&](report::ReportRun& r) {
    (void)readCompanyRow();
    // An empty END_DATE marks the current row of a driver, so archived rows stay out of the
    // listing.
    std::string sql =
        "SELECT * FROM drivfile WHERE END_DATE IS NULL AND DRIVER_CODE >= ? AND DRIVER_CODE <= ?";
    std::vector<db::Param> params{static_cast<int>(fromDriver), static_cast<int>(toDriver)};
    if (!branch.empty()) {
      sql += " AND BRANCH = ?";
      params.emplace_back(branch);
    }
    sql += " ORDER BY DRIVER_CODE";
    // A failed statement ends the body after the message, before any driver is printed.
    if (ACCESS_DRIVFILE.sendSql(sql, params) != Level::Benign) {
      ui::message("SQL error in driver selection statement. Please advise Varno Computer Services.", "Error",
                  Icon::Error);
      return;
    }
    while (ACCESS_DRIVFILE.nextRow() == Level::Benign) r.engine().print(fullDetails ? "FULLDET" : "SHORTDET");
  };
  run.run();
}

// Works like the driver log window: bound locals, a shared branch choice, and a print callback
// that completes the range before starting the listing.
void PrintDRIVFILEsel() {
  ui::Window w("Print Driver File", {0, 0, 260, 160});
  std::int16_t fromDriver = 0, toDriver = 0;
  std::string preview = "1", full, branch;
  using ui::Binding;
  ui::Control& first =
      ui::CriteriaFields(w).group("RangeGroup", "Driver Range",
                                  {{"FromPrompt", "From", "FR_DRIVER", Binding::local(fromDriver), "@n_4b"},
                                   {"ToPrompt", "To", "TO_DRIVER", Binding::local(toDriver), "@n_4b"}});
  w.check("REPORT_PREVIEW", "Report Preview", Binding::local(preview, 1), "1", "");
  ui::Control& fullBox =
      w.check("PRINT_FULL_DETAILS", "Print Full Driver Details", Binding::local(full, 1), "1", "");
  report::ReportSelection sel("PrintDRIVFILEsel", w);
  // The full details show dates of birth and licence numbers: they need their own right.
  sel.protect(ui::rightNameList({"Access", "Full Details"}));
  // The 1 is the position of "Full Details" in the list of rights, counted from zero, and
  // sel.allowed(1) below uses the same position. Changing the order of the names means changing
  // both.
  sel.restrictControl(1, fullBox, false);
  BranchChoice branches(w, sel, branch);
  sel.setFirstField(&first);
  sel.print = [&] {
    // Both fields empty cover 0 to 32000, which still fits the 16-bit driver number; a lone From
    // prints that one driver.
    if (fromDriver == 0 && toDriver == 0)
      toDriver = 32000;
    else if (toDriver == 0)
      toDriver = fromDriver;
    // The right is tested again at print time, so a ticked box alone does not bring out the full
    // details.
    PrintDRIVFILE(branches.chosen(), fromDriver, toDriver, full == "1" && sel.allowed(1), preview == "1");
    return true;
  };
  sel.run();
}

}  // namespace vok::documents
