#include "jobs/booking/driver_lines.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "jobs/booking/booking_messages.h"
#include "jobs/booking/booking_sql.h"
#include "jobs/booking/job_audit.h"
#include "platform/db/connection.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "platform/table/row_changes.h"

namespace vok::booking {

using table::FieldList;

namespace {

struct Line {
  std::int16_t driver;
  std::optional<std::string> truck;  // with the driver code and the job, the row's key
  Decimal percent;
};

// Rounds exact shares to cents so that they add up to their exact total rounded to
// cents (the job's charge, unless fixed percentages leave part of it unassigned):
// largest remainder, each share first cut down to whole cents and the cents left over
// going one each to the shares that lost most (the earlier row first when equal).
std::vector<Decimal> centsAddingUp(const std::vector<Decimal>& exact) {
  constexpr int kPlaces = Decimal::kMaxPlaces;
  Int128 scale = 1;
  for (int i = 2; i < kPlaces; ++i) scale *= 10;
  Decimal total;
  std::vector<Int128> cents(exact.size()), lost(exact.size());
  for (std::size_t i = 0; i < exact.size(); ++i) {
    total += exact[i];
    const Int128 u = exact[i].rescaled(kPlaces).units();
    Int128 c = u / scale;
    if (u % scale != 0 && u < 0) --c;  // down, also below zero
    cents[i] = c;
    lost[i] = u - c * scale;
  }
  Int128 leftOver = total.rescaled(2).units();
  for (const Int128 c : cents) leftOver -= c;
  std::vector<std::size_t> order(exact.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return lost[a] > lost[b]; });
  for (std::size_t k = 0; k < order.size() && leftOver > 0; ++k, --leftOver) ++cents[order[k]];
  std::vector<Decimal> shares(exact.size());
  for (std::size_t i = 0; i < exact.size(); ++i) shares[i] = Decimal::fromUnits(cents[i], 2);
  return shares;
}

// The shares of `lines` (read highest percentage first): one line takes everything; a
// line with a percentage takes that part of the full amount; the lines without one share
// equally what the others leave. Every share is worked out exactly, then rounded to
// cents together, so that the shares add up to the amount to the cent.
std::vector<Decimal> sharesOf(const std::vector<Line>& lines, const Decimal& amount) {
  std::vector<Decimal> shares(lines.size());
  if (lines.size() == 1) {
    shares[0] = amount;
    return centsAddingUp(shares);
  }
  Decimal rest = amount;
  long long without = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].percent.isZero()) {
      ++without;
      continue;
    }
    shares[i] = (amount * lines[i].percent).divide(Decimal(100), Decimal::kMaxPlaces);
    rest -= shares[i];
  }
  // The count comes from the rows read, so it cannot go stale and is never 0 where it is
  // used.
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].percent.isZero()) shares[i] = rest.divide(Decimal(without), Decimal::kMaxPlaces);
  return centsAddingUp(shares);
}

bool writeShares(std::uint32_t jobNo, const Decimal& amount) {
  std::vector<Line> lines;
  {
    db::Statement st;
    if (!st.run("SELECT DRIVER_CODE, TRUCK_REG, JOB_REVENUE_PERCENT FROM inv_driv WHERE JOB_NO = ?"
                " ORDER BY JOB_REVENUE_PERCENT DESC, DRIVER_CODE, TRUCK_REG FOR UPDATE",
                {jobNo}))
      return false;
    while (st.fetch()) {
      lines.push_back(
          {static_cast<std::int16_t>(db::integerOf(st, "DRIVER_CODE").value_or(0)),
           db::textOf(st, "TRUCK_REG"),
           Decimal::parse(db::textOf(st, "JOB_REVENUE_PERCENT").value_or("0")).value_or(Decimal())});
    }
    if (st.failed()) return false;
  }
  const std::vector<Decimal> shares = sharesOf(lines, amount);
  // Each row is written by its whole key, so two rows of one driver (two trucks) keep
  // their own shares.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Dec<7, 2> share = shares[i];
    const db::Param truck = lines[i].truck ? db::Param(*lines[i].truck) : db::Param();
    if (!runSql(
            "UPDATE inv_driv SET JOB_REVENUE = ? WHERE JOB_NO = ? AND DRIVER_CODE = ? AND TRUCK_REG <=> ?",
            {share.toSql(), jobNo, static_cast<int>(lines[i].driver), truck}))
      return false;
  }
  return true;
}

}  // namespace

bool splitJobRevenue(std::uint32_t jobNo, const Decimal& amount) {
  return bool(db::runWork([&](db::Work& work) { work.step(writeShares(jobNo, amount)); }));
}

bool splitStoredJobRevenue(std::uint32_t jobNo) {
  return bool(db::runWork([&](db::Work& work) {
    dict::INV_Record job{};
    work.step(lockJobRow(jobNo, job) == JobRead::Found && writeShares(jobNo, job.INV_CHG));
  }));
}

DriverCount checkJobDrivers(JobFormState& form, bool write) {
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
    const auto& e = st.error();
    tell("Failed to check if drivers are allocated to this job. The job's times were left as they are. " +
             std::to_string(e.nativeCode) + " " + e.message,
         "Warning");
    return {};
  }
  DriverCount count{true, db::integerOf(st, "DRIVER_LINES").value_or(0)};
  if (count.lines > 0) {
    if (write) splitJobRevenue(INV.JOB_NO, INV.INV_CHG);
    settleDespatch(INV, count.lines);
  } else if (settleDespatch(INV, 0)) {
    form.cancelAllowed = false;
  }
  return count;
}

void checkHeldDrivers(JobFormState& form) {
  settleDespatch(INV, static_cast<long long>(form.driverLines.size()));
}

bool settleDespatch(dict::INV_Record& job, long long lines) {
  if (lines > 0) {
    if (job.TIME_DESPATCHED.empty()) job.TIME_DESPATCHED = Time::now();
    return false;
  }
  if (job.TIME_DESPATCHED.empty()) return false;
  job.DATE_DESPATCHED = Date();
  job.TIME_DESPATCHED = Time();
  job.DATE_ACCEPTED = Date();
  job.TIME_ACCEPTED = Time();
  job.DATE_PICKED_UP = Date();
  job.TIME_PICKED_UP = Time();
  job.DATE_DELIVERED = Date();
  job.TIME_DELIVERED = Time();
  job.POD_NAME.clear();
  return true;
}

namespace {

std::string driverText(const dict::INV_DRIV_Record& line) {
  return "Driver: " + std::to_string(line.DRIVER_CODE);
}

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
  if (rc != 0)
    return code == table::errcode::DuplicateKey ? HeldLinesWrite::Conflict : HeldLinesWrite::Failed;
  if (!writeAuditRows(line.JOB_NO, {{"Add Driver to Job", "", driverText(line)}}))
    return HeldLinesWrite::Failed;
  return HeldLinesWrite::Done;
}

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

HeldLinesWrite writeHeldDriverLines(const JobFormState& form, const dict::INV_Record& job) {
  const auto& opening = form.opening.driverLines;
  std::vector<bool> kept(opening.size(), false);
  for (const auto& held : form.driverLines)
    if (held.opening >= 0 && held.opening < static_cast<int>(opening.size())) kept[held.opening] = true;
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
