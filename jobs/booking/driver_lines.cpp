/*
 * Keeps a job's driver lines and its despatch time in step. Lines edited on the form stay in
 * memory until writeHeldDriverLines compares them with the opening copy and deletes, inserts or
 * updates rows; takeLineOff instead deals with one driver at once inside a given unit of work.
 * Both queue a withdrawal for the driver's device where one is owed. The despatch time follows the
 * drivers who hold the job, counted from the database by checkJobDrivers or from the form's lines
 * by checkHeldDrivers, and both hand the number to settleDespatch.
 */
#include "jobs/booking/driver_lines.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "dictionary/library/glo.h"
#include "jobs/booking/booking_messages.h"
#include "jobs/booking/booking_sql.h"
#include "jobs/booking/job_audit.h"
#include "jobs/despatch/devices/device_queue.h"
#include "jobs/rules/device_has.h"
#include "jobs/rules/job_holders.h"
#include "jobs/rules/job_roads.h"
#include "jobs/rules/job_stages.h"
#include "jobs/rules/last_holder.h"
#include "jobs/rules/revenue_split.h"
#include "platform/db/connection.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "platform/table/row_changes.h"

namespace vok::booking {

using table::FieldList;

DriverCount checkJobDrivers(JobFormState& form, bool write) {
  // Only with `write` are the lines' dates and the revenue split touched; the despatch time is
  // settled on INV either way.
  if (write)
    runSql("UPDATE inv_driv SET JOB_DATE = ? WHERE JOB_NO = ?",
           {db::Param::textOrNull(INV.JOB_DATE.toSql()), INV.JOB_NO});
  db::Statement st;
  if (!st.run("SELECT COUNT(*) AS DRIVER_LINES FROM inv_driv WHERE JOB_NO = ?", {INV.JOB_NO})) {
    tell("Cannot get correct driver information for this job. You should check this job again.", "Warning");
    return {};
  }
  if (!st.fetch()) {
    // A count that could not be read says nothing of the drivers: the job's despatch, its
    // pick-up and its proof of delivery stay as they are.
    tell("Failed to check if drivers are allocated to this job. The job's times were left as they are. " +
             db::plainReason(st.error()),
         "Warning");
    return {};
  }
  DriverCount count{true, db::integerOf(st, "DRIVER_LINES").value_or(0)};
  // The despatch follows the drivers who hold the job (job_holders.h), not every line.
  const std::optional<std::vector<std::int16_t>> holders =
      jobrules::holdersOf(jobrules::Road::JobForm, INV.JOB_NO);
  if (!holders) {
    tell("Cannot get correct driver information for this job. You should check this job again.", "Warning");
    return {};
  }
  const auto held = static_cast<long long>(holders->size());
  // The split depends on there being lines, the despatch on holders: a job with two lines that
  // nobody holds still has its revenue split, while settleDespatch gets 0.
  if (count.lines > 0 && write) jobrules::splitJobRevenue(INV.JOB_NO, INV.INV_CHG);
  if (settleDespatch(INV, held)) form.cancelAllowed = false;
  return count;
}

// Works from the lines held by the form, so unsaved ones count too, and leaves cancelAllowed as it
// is.
void checkHeldDrivers(JobFormState& form) {
  settleDespatch(INV, std::count_if(form.driverLines.begin(), form.driverLines.end(),
                                    [](const HeldDriverLine& h) { return jobrules::lineHolds(h.line); }));
}

// True can come only from the stage rule, for a job that has a despatch time but no holder. With
// holders a time already set is kept, so calling this again does not move it; without holders and
// without a time nothing changes.
bool settleDespatch(dict::INV_Record& job, long long lines) {
  if (lines > 0) {
    if (job.TIME_DESPATCHED.empty()) job.TIME_DESPATCHED = Time::now();
    return false;
  }
  if (job.TIME_DESPATCHED.empty()) return false;
  // Nobody holds it: left as the last holder's going leaves a job at its stage.
  return jobrules::leaveUnheldAsItsStageSays(job);
}

// An empty text means the change is allowed. Only the driver is compared, so another truck for the
// same driver passes here.
std::string lineChangeRefusal(const dict::INV_DRIV_Record& opened, const dict::INV_DRIV_Record& now) {
  if (opened.DRIVER_CODE == now.DRIVER_CODE) return {};
  // His paid line is the record of that payment: it stays his.
  if (jobrules::linePaid(opened.STATUS.clip()))
    return "Driver " + std::to_string(opened.DRIVER_CODE) + " has been paid for job " +
           std::to_string(opened.JOB_NO) + ": his line cannot be given to driver " +
           std::to_string(now.DRIVER_CODE) + ".";
  if (!jobrules::lineHolds(opened)) return {};
  return "Driver " + std::to_string(opened.DRIVER_CODE) + " holds job " + std::to_string(opened.JOB_NO) +
         ": his line cannot be given to driver " + std::to_string(now.DRIVER_CODE) +
         " here. Take him off the job and allocate driver " + std::to_string(now.DRIVER_CODE) +
         " on the driver jobs board.";
}

std::string paidLineDeleteText(std::int16_t driver) {
  return "Driver " + std::to_string(driver) + " has been paid for this job: his line cannot be deleted.";
}

bool takeLineOff(db::Work& work, std::uint32_t jobNo, std::int16_t driver) {
  // Asked before the holding test below, so a driver whose line holds nothing still gets his
  // withdrawal queued when one is owed.
  const auto owed = jobrules::owesWithdrawal(jobrules::Road::JobForm, jobNo, driver);
  if (!work.step(owed.has_value())) return false;
  if (*owed && !work.step(jobs::queueUnallocate(driver, jobNo) != jobs::DeviceRow::Failed)) return false;
  const auto his = jobrules::holdsJob(jobrules::Road::JobForm, jobNo, driver);
  if (!work.step(his.has_value())) return false;
  if (!*his) return true;  // a line that holds nothing goes alone
  // For a holder the job row is locked and read afresh; lastHolderGoes works from this copy, not
  // from the form's INV.
  dict::INV_Record stored;
  const table::RowRead job = jobrules::lockJob(jobNo, stored);
  if (!work.step(!job.failed)) return false;
  if (!job.found) return true;
  jobrules::LastHolderGone gone;
  bool held = false;
  if (!jobrules::lastHolderGoes(work, jobrules::Road::JobForm, stored, driver, "Delete Driver from Job",
                                GLO.LOGIN_ID.view(), gone, held))
    return false;
  // Lines that went with his are told; the rest is what the form's delete says.
  if (!gone.removed.empty()) tell(gone.said, "Information");
  return true;
}

namespace {

std::string driverText(const dict::INV_DRIV_Record& line) {
  return "Driver: " + std::to_string(line.DRIVER_CODE);
}

// The three values follow the order of the placeholders in kLineWhere; change both together.
std::vector<db::Param> lineKey(const dict::INV_DRIV_Record& line) {
  return {line.JOB_NO, static_cast<int>(line.DRIVER_CODE), line.TRUCK_REG.clip()};
}
constexpr const char* kLineWhere = "JOB_NO = ? AND DRIVER_CODE = ? AND TRUCK_REG = ?";

HeldLinesWrite removeLine(const dict::INV_DRIV_Record& line) {
  db::Statement st;
  if (!st.run(std::string("DELETE FROM inv_driv WHERE ") + kLineWhere, lineKey(line)))
    return HeldLinesWrite::Failed;
  // A line another user took off meanwhile is gone either way; only a real removal is audited.
  // (The audit row is built only on that path, never as a temporary of a condition.)
  if (st.rowsAffected() != 1) return HeldLinesWrite::Done;
  // His device is sent the withdrawal when it has or will get the job.
  const auto owed = jobrules::owesWithdrawal(jobrules::Road::JobForm, line.JOB_NO, line.DRIVER_CODE);
  if (!owed) return HeldLinesWrite::Failed;
  if (*owed && jobs::queueUnallocate(line.DRIVER_CODE, line.JOB_NO) == jobs::DeviceRow::Failed)
    return HeldLinesWrite::Failed;
  const std::vector<AuditRow> removed = {{"Delete Driver from Job", driverText(line), ""}};
  return writeAuditRows(line.JOB_NO, removed) ? HeldLinesWrite::Done : HeldLinesWrite::Failed;
}

HeldLinesWrite addLine(dict::INV_DRIV_Record line, const dict::INV_Record& job) {
  line.JOB_NO = job.JOB_NO;
  line.JOB_DATE = job.JOB_DATE;
  const auto taken =
      numberOf(std::string("SELECT COUNT(*) FROM inv_driv WHERE ") + kLineWhere, lineKey(line));
  if (!taken) return HeldLinesWrite::Failed;
  if (*taken > 0) return HeldLinesWrite::Conflict;
  const dict::INV_DRIV_Record kept = INV_DRIV;
  INV_DRIV = line;
  const int rc = ACCESS_INV_DRIV.tryInsert();
  const int code = ACCESS_INV_DRIV.errorCode();
  INV_DRIV = kept;
  // The count above does not stop another user adding the same line before this insert; the
  // duplicate key then gives the same Conflict.
  if (rc != 0)
    return code == table::errcode::DuplicateKey ? HeldLinesWrite::Conflict : HeldLinesWrite::Failed;
  if (!writeAuditRows(line.JOB_NO, {{"Add Driver to Job", "", driverText(line)}}))
    return HeldLinesWrite::Failed;
  return HeldLinesWrite::Done;
}

// The row is found by its opening key, since `now` may carry a new driver or truck. It is locked,
// checked against the opening copy and then updated in the changed columns only, so what others
// stored in other columns stays.
HeldLinesWrite changeLine(const dict::INV_DRIV_Record& opening, const dict::INV_DRIV_Record& now) {
  const FieldList fields = changedFields(dict::INV_DRIV_meta, &opening, &now);
  if (fields.empty()) return HeldLinesWrite::Done;
  db::Statement st;
  if (!st.run(std::string("SELECT * FROM inv_driv WHERE ") + kLineWhere + " FOR UPDATE", lineKey(opening)))
    return HeldLinesWrite::Failed;
  if (!st.fetch()) return st.failed() ? HeldLinesWrite::Failed : HeldLinesWrite::Conflict;
  dict::INV_DRIV_Record stored{};
  if (!ACCESS_INV_DRIV.readRow(st, &stored)) return HeldLinesWrite::Failed;
  st.closeCursor();
  if (!stillAsRead(fields, &opening, &stored, &now)) return HeldLinesWrite::Conflict;
  return updateColumns(dict::INV_DRIV_meta, fields, &now, kLineWhere, lineKey(opening))
             ? HeldLinesWrite::Done
             : HeldLinesWrite::Failed;
}

}  // namespace

// Stops at the first line that is not Done and undoes nothing itself: rows already written stay
// until the caller rolls back.
HeldLinesWrite writeHeldDriverLines(const JobFormState& form, const dict::INV_Record& job) {
  const auto& opening = form.opening.driverLines;
  std::vector<bool> kept(opening.size(), false);
  for (const auto& held : form.driverLines)
    if (held.opening >= 0 && held.opening < static_cast<int>(opening.size())) kept[held.opening] = true;
  // Deletions run first, so a line removed on the form and entered again with the same driver and
  // truck does not meet its old row in addLine.
  for (std::size_t i = 0; i < opening.size(); ++i) {
    if (kept[i]) continue;
    if (const auto r = removeLine(opening[i]); r != HeldLinesWrite::Done) return r;
  }
  for (const auto& held : form.driverLines) {
    const auto r = held.opening < 0 ? addLine(held.line, job) : changeLine(opening[held.opening], held.line);
    if (r != HeldLinesWrite::Done) return r;
  }
  return HeldLinesWrite::Done;
}

}  // namespace vok::booking
