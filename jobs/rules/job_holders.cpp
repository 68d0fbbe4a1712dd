/*
 * Reads and changes the driver lines that decide who holds a job: a line holds while its LINE_ROLE
 * is blank, and a role keeps the line but ends the holding. The queries and lineHolds state that
 * rule separately and must stay in step. Reads answer nullopt on failure, so a caller can't
 * mistake a failed read for a driver who holds nothing.
 */
#include "jobs/rules/job_holders.h"

#include "dictionary/reads/inv_driv.h"
#include "jobs/rules/last_holder.h"
#include "platform/db/param.h"
#include "platform/db/statement.h"

namespace vok::jobrules {

namespace {

using Line = dict::INV_DRIV_Record;

// A road that writes driver lines took the job's lock first and reads plainly; every other
// road reads with a lock (job_roads.h, lockJob).
template <class Record>
table::Rows<Record>& asRoadReads(Road road, table::Rows<Record>& rows) {
  // The lock is part of the query, so this must be applied before first, exists or next runs it.
  if (!writesDriverLines(road)) rows.forUpdate();
  return rows;
}

const auto holding = [] { return table::eq(&Line::LINE_ROLE, ""); };

}  // namespace

bool lineHolds(const Line& line) { return line.LINE_ROLE.clip().empty(); }

std::string_view lineWord(const Line& line) {
  // The role is a local copy; the words returned are literals, so the view outlives it.
  const std::string role = line.LINE_ROLE.clip();
  if (role.empty()) return {};
  if (role == kHandedOverFrom) return "Handed over";
  if (role == kMessageOnly) return "Message only";
  return "Not holding";
}

std::optional<std::string> lineWordOf(Road road, std::uint32_t jobNo, std::int16_t driver) {
  table::Rows<Line> lines;
  lines.where(table::eq(&Line::JOB_NO, jobNo) && table::eq(&Line::DRIVER_CODE, driver));
  Line line;
  const table::RowRead r = asRoadReads(road, lines).first(line);
  if (r.failed) return std::nullopt;
  // Empty text covers two cases: the driver has no line, or his line holds the job.
  return r.found ? std::string(lineWord(line)) : std::string();
}

std::optional<bool> holdsJob(Road road, std::uint32_t jobNo, std::int16_t driver) {
  table::Rows<Line> lines;
  lines.where(table::eq(&Line::JOB_NO, jobNo) && table::eq(&Line::DRIVER_CODE, driver) && holding());
  const table::RowRead r = asRoadReads(road, lines).exists();
  if (r.failed) return std::nullopt;
  return r.found;
}

std::optional<bool> anyDriverHoldsJob(Road road, std::uint32_t jobNo) {
  table::Rows<Line> lines;
  lines.where(table::eq(&Line::JOB_NO, jobNo) && holding());
  const table::RowRead r = asRoadReads(road, lines).exists();
  if (r.failed) return std::nullopt;
  return r.found;
}

std::optional<std::vector<std::int16_t>> holdersOf(Road road, std::uint32_t jobNo) {
  std::vector<std::int16_t> drivers;
  table::Rows<Line> lines;
  lines.where(table::eq(&Line::JOB_NO, jobNo) && holding()).orderBy(&Line::DRIVER_CODE);
  asRoadReads(road, lines);
  for (Line line; lines.next(line);) drivers.push_back(line.DRIVER_CODE);
  // The loop ends alike on the last row and on a failed read; without this test a cut-off list
  // would pass for all the holders.
  if (lines.failed()) return std::nullopt;
  return drivers;
}

LineGiven giveLine(std::uint32_t jobNo, std::int16_t driver, Date jobDate, const Decimal& revenue,
                   bool holdAgain) {
  // Added only when he has no line at all: a second line would count him twice in the split.
  db::Statement add;
  // Test and insert are one statement, so one row affected means the line was added, and none
  // means he already had one.
  if (!add.run(
          "INSERT INTO inv_driv (JOB_NO, DRIVER_CODE, JOB_DATE, JOB_REVENUE) SELECT ?, ?, ?, ? FROM DUAL "
          "WHERE NOT EXISTS (SELECT 1 FROM inv_driv WHERE JOB_NO = ? AND DRIVER_CODE = ?)",
          {jobNo, static_cast<int>(driver), db::Param::textOrNull(jobDate.toSql()), revenue.toString(), jobNo,
           static_cast<int>(driver)}))
    return LineGiven::Failed;
  if (add.rowsAffected() == 1) return LineGiven::Added;
  // The existing line is left with whatever role it has.
  if (!holdAgain) return LineGiven::AlreadyOn;
  // Only a line with a role matches, so the row count tells the cases apart: 1 means a role was
  // cleared and he holds again, 0 means he held the job already.
  const table::Changed again =
      table::updateWhere<Line>({table::set(&Line::LINE_ROLE, "")},
                               table::eq(&Line::JOB_NO, jobNo) && table::eq(&Line::DRIVER_CODE, driver) &&
                                   table::ne(&Line::LINE_ROLE, ""));
  if (!again) return LineGiven::Failed;
  return again.rows == 1 ? LineGiven::HoldsAgain : LineGiven::AlreadyOn;
}

// Overwrites whatever role the line had; the rest of the line stays as it is.
table::Changed markNotHolding(std::uint32_t jobNo, std::int16_t driver, std::string_view role) {
  return table::updateWhere<Line>({table::set(&Line::LINE_ROLE, role)},
                                  table::eq(&Line::JOB_NO, jobNo) && table::eq(&Line::DRIVER_CODE, driver));
}

// Picks the drivers first and deletes only once the read has ended well, so a failed read removes
// nothing. With driver 21 paid and 34 unpaid, both not holding, `removed` is {34} and 21's line
// stays.
table::Changed removeLinesNotHolding(std::uint32_t jobNo, std::vector<std::int16_t>& removed) {
  removed.clear();
  table::Rows<Line> lines;
  lines.where(table::eq(&Line::JOB_NO, jobNo) && table::ne(&Line::LINE_ROLE, "")).orderBy(&Line::DRIVER_CODE);
  // A paid line is the record of that payment (last_holder.h): it stays.
  for (Line line; lines.next(line);)
    if (!linePaid(line.STATUS.clip())) removed.push_back(line.DRIVER_CODE);
  if (lines.failed()) return {};
  table::Changed all{true, 0};
  for (const std::int16_t driver : removed) {
    const table::Changed one =
        table::deleteWhere(table::eq(&Line::JOB_NO, jobNo) && table::eq(&Line::DRIVER_CODE, driver));
    // `removed` was filled before the deletes, so after a refusal it also names drivers whose
    // lines are still there.
    if (!one) return one;
    all.rows += one.rows;
  }
  return all;
}

}  // namespace vok::jobrules
