/*
 * Builds the conditions behind the driver log list and reads and writes the daily log-on rows. The
 * single log-on and the number-range run each prepare an INSERT and hand it to one shared helper,
 * which binds the parameters and judges success by the number of rows added. The test for an
 * existing row sits inside the INSERT, so callers need no check of their own and a repeated call
 * for the same driver and day adds nothing. An empty date is turned away before the database is
 * touched.
 */
#include "jobs/despatch/logons/logon_records.h"

#include "dictionary/reads/drivfile.h"
#include "dictionary/reads/drivlog.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/table/row_query.h"

namespace vok::despatch {

namespace {

// The clock as a log-on stores it: hours, minutes and seconds.
db::Param logTime(Time time) {
  if (time.empty()) return nullptr;
  int h, m, s, cs;
  time.toHms(h, m, s, cs);
  // The fraction in `cs` is left behind: 08:15:30.47 is stored as 08:15:30.
  return Time::fromHms(h, m, s).toSql();
}

// One row per driver and day: the row goes in only while the driver has none that day.
constexpr const char* kLogOn =
    "INSERT INTO drivlog (DRIVER_CODE, BRANCH, LOG_DATE, LOG_ON) SELECT ?, ?, ?, ? FROM DUAL "
    "WHERE NOT EXISTS (SELECT 1 FROM drivlog WHERE DRIVER_CODE = ? AND LOG_DATE = ?)";
constexpr const char* kLogOnWithChannel =
    "INSERT INTO drivlog (DRIVER_CODE, BRANCH, LOG_DATE, LOG_ON, CHANNEL_NUM) SELECT ?, ?, ?, ?, ? FROM DUAL "
    "WHERE NOT EXISTS (SELECT 1 FROM drivlog WHERE DRIVER_CODE = ? AND LOG_DATE = ?)";

// `st` must already be prepared with the text that fits `channel`: seven placeholders with one,
// six without. False covers both a failed write and a driver who already has a row that day, since
// then no row is affected.
bool addLogOn(db::Statement& st, std::int16_t driver, std::string_view branch, Date date, Time time,
              std::optional<std::uint8_t> channel) {
  std::vector<db::Param> params{static_cast<int>(driver), clip(branch), date.toSql(), logTime(time)};
  if (channel) params.emplace_back(static_cast<int>(*channel));
  // Driver and day are bound a second time for the NOT EXISTS test. Placeholders go by position,
  // so these two must stay last, after the optional channel.
  params.emplace_back(static_cast<int>(driver));
  params.emplace_back(date.toSql());
  // A failed write is not reported: the board shows the driver without a mark.
  return st.execute(params) && st.rowsAffected() == 1;
}

}  // namespace

LogCondition todaysDriverLogs(Date today) { return table::eq(&dict::DRIVLOG_Record::LOG_DATE, today); }

LogCondition driverLogCondition(DriverLogSelection& sel, Date today) {
  using R = dict::DRIVLOG_Record;
  if (sel.from.empty()) sel.from = sel.to;
  if (sel.to.empty()) sel.to = sel.from;
  LogCondition c;
  if (sel.driver != 0) c = table::eq(&R::DRIVER_CODE, sel.driver);
  // A range whose start lies after its end is not swapped and matches no record.
  if (!sel.from.empty()) c = c && table::ge(&R::LOG_DATE, sel.from) && table::le(&R::LOG_DATE, sel.to);
  if (c.empty()) return todaysDriverLogs(today);
  return c;
}

bool readDriverRecord(std::int16_t code) {
  // `END_DATE IS NULL` gives 1 for a driver without an end date, so descending order puts that row
  // first; among ended rows the latest end date leads.
  return ACCESS_DRIVFILE.sendSql(
             "SELECT * FROM drivfile WHERE DRIVER_CODE = ? ORDER BY END_DATE IS NULL DESC, END_DATE DESC "
             "LIMIT 1",
             {static_cast<int>(code)}) == 0 &&
         ACCESS_DRIVFILE.nextRow() == 0;
}

bool logDriverOn(std::int16_t driver, std::string_view branch, Date date, Time time,
                 std::optional<std::uint8_t> channel) {
  if (date.empty()) return false;  // a log-on belongs to a day
  db::Statement st;
  return st.prepare(channel ? kLogOnWithChannel : kLogOn) &&
         addLogOn(st, driver, branch, date, time, channel);
}

int createLogRecords(std::int16_t from, std::int16_t to, Date date, Time time) {
  if (date.empty()) return 0;
  struct Driver {
    std::int16_t code;
    std::string branch;
    std::uint8_t channel;
  };
  std::vector<Driver> drivers;
  {
    using Current = dict::DRIVFILE_Record;
    table::Rows<Current> current;
    current
        .where(table::isNull(&Current::END_DATE) && table::ge(&Current::DRIVER_CODE, from) &&
               table::le(&Current::DRIVER_CODE, to))
        .orderBy(&Current::DRIVER_CODE);
    for (Current d; current.next(d);)
      drivers.push_back({d.DRIVER_CODE, std::string(d.BRANCH.view()), d.CHANNEL_NO});
  }
  db::Statement insert;
  if (!insert.prepare(kLogOnWithChannel)) return 0;
  int added = 0;
  // One prepared statement serves the whole range. The channel is passed for each driver, a 0
  // included, so the seven-placeholder text fits every time. Drivers who already have a row are
  // passed over and not counted.
  for (const auto& d : drivers)
    if (addLogOn(insert, d.code, d.branch, date, time, d.channel)) ++added;
  return added;
}

std::optional<Time> loggedOnAt(std::int16_t driver, Date date) {
  if (date.empty()) return std::nullopt;
  dict::DRIVLOG_Record log;
  if (!dict::readRow(log, driver, date)) return std::nullopt;
  return log.LOG_ON;
}

}  // namespace vok::despatch
