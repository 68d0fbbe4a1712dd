#pragma once
// Who holds a job: the one answer every road asks (holdsJob, holdersOf, ...). The model,
// its definitions and invariants are written once, in docs/architecture.md ("Who holds a
// job"); what each device may have of a job is in device_has.h.
//
// Read as `road` reads under the job's lock (lockJob, writesDriverLines): the desk and
// the office plainly, every other road with a lock, as committed when it is granted.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/tables/inv_driv.h"
#include "jobs/rules/device_has.h"
#include "jobs/rules/job_roads.h"
#include "platform/base/date_time.h"
#include "platform/base/decimal.h"
#include "platform/db/work.h"
#include "platform/table/row_query.h"

namespace vok::jobrules {

// The roles of a driver line that does not hold its job (INV_DRIV.LINE_ROLE); blank holds.
inline constexpr std::string_view kHandedOverFrom = "H";
inline constexpr std::string_view kMessageOnly = "M";

// Whether `line` is one that holds its job (a line the job form has, stored or not).
bool lineHolds(const dict::INV_DRIV_Record& line);

// A despatcher's word for a line that does not hold its job ("Handed over", "Message
// only"); "" for a line that holds it.
std::string_view lineWord(const dict::INV_DRIV_Record& line);

// The same for `driver`'s line on the job, read ("" when he has none); nullopt when the
// read failed.
std::optional<std::string> lineWordOf(Road road, std::uint32_t jobNo, std::int16_t driver);

// Whether `driver` holds the job (his line is on it and holds); nullopt when a read failed.
std::optional<bool> holdsJob(Road road, std::uint32_t jobNo, std::int16_t driver);

// Whether any driver holds the job; nullopt when a read failed.
std::optional<bool> anyDriverHoldsJob(Road road, std::uint32_t jobNo);

// The drivers who hold the job, by driver code; nullopt when a read failed.
std::optional<std::vector<std::int16_t>> holdersOf(Road road, std::uint32_t jobNo);

// What giving a driver a line on the job did (giveLine).
enum class LineGiven { Added, HoldsAgain, AlreadyOn, Failed };

// The desk gives `driver` the held job (allocation, the pre-allocation run, a hand-over to
// him): a new line that holds it (`revenue` until the caller splits the charge again), or,
// with `holdAgain`, his line that held nothing (handed over from, sent a message only)
// made to hold again. A line of his that holds the job already, or any line of his without
// `holdAgain` (a "Message Only" hand-over), is AlreadyOn and changes nothing. A step of the
// caller's work.
LineGiven giveLine(std::uint32_t jobNo, std::int16_t driver, Date jobDate, const Decimal& revenue,
                   bool holdAgain);

// The desk's hand-over: `driver`'s line no longer holds the job (`role` kHandedOverFrom or
// kMessageOnly). A step of the caller's work on the held job.
table::Changed markNotHolding(std::uint32_t jobNo, std::int16_t driver, std::string_view role);

// The lines of the drivers who do not hold the job deleted (a cancellation), but a paid
// one (last_holder.h); `removed` gets their drivers.
table::Changed removeLinesNotHolding(std::uint32_t jobNo, std::vector<std::int16_t>& removed);

}  // namespace vok::jobrules
