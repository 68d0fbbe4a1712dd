#pragma once
// Drivers' daily log-on records (DRIVLOG): the selection of the office's list, the
// driver defaults a record takes, and the log-ons written from the drivers board.
//
// A driver has at most one record per day. The database cannot hold that rule as a
// unique index (the day is a nullable date column), so every log-on written here adds
// its row only when the driver has none for the day, in one statement.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/reads/drivlog.h"
#include "platform/base/date_time.h"
#include "platform/table/row_query.h"

namespace vok::despatch {

// The filter fields of the driver log list.
struct DriverLogSelection {
  std::int16_t driver = 0;  // SEL_DRIVER, 0 = every driver
  Date from, to;            // FR_DATE, TO_DATE
};

using LogCondition = table::Where<dict::DRIVLOG_Record>;

// The records of `today` (the list's opening condition).
LogCondition todaysDriverLogs(Date today);

// "Get Records": a lone date stands for both ends of the range (written back into the
// selection); then the driver and the date range, joined with AND; nothing given gives
// the records of `today`.
LogCondition driverLogCondition(DriverLogSelection& sel, Date today);

// Reads driver `code` into DRIVFILE, former drivers included; when the number was used
// more than once, the current driver's record wins. False when there is none.
bool readDriverRecord(std::int16_t code);

// Writes the log-on of `driver` for `date` at `time` (whole seconds; no time when
// empty) with the branch and, when given, the channel, unless the driver already has a
// record for that day. True when a row was added.
bool logDriverOn(std::int16_t driver, std::string_view branch, Date date, Time time,
                 std::optional<std::uint8_t> channel = std::nullopt);

// Log-ons for every current driver numbered `from` to `to` (both included) without a
// record for `date`, each with the driver's branch and default channel. Returns the
// rows added.
int createLogRecords(std::int16_t from, std::int16_t to, Date date, Time time);

// The log-on time of the driver's record for `date`: nullopt without a record, an
// empty time when the record has none.
std::optional<Time> loggedOnAt(std::int16_t driver, Date date);

}  // namespace vok::despatch
