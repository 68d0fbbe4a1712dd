/*
 * Runs the job form's small statements and adds up waiting times. The list reads go through the
 * shared INV_FOJ and INV_DRIV records and put them back afterwards, so values being edited there
 * survive; the job row is read straight into the caller's record.
 */
#include "jobs/booking/booking_sql.h"

#include "platform/db/statement.h"

namespace vok::booking {

std::optional<long long> numberOf(std::string_view sql, const std::vector<db::Param>& params) {
  db::Statement st;
  if (!st.run(sql, params)) return std::nullopt;
  // No row gives 0 only when the fetch itself did not fail, so a caller can tell an empty result
  // from a broken one.
  if (!st.fetch()) {
    if (st.failed()) return std::nullopt;
    return 0;
  }
  return st.integer(1).value_or(0);
}

bool runSql(std::string_view sql, const std::vector<db::Param>& params) {
  db::Statement st;
  return st.run(sql, params);
}

std::vector<dict::INV_FOJ_Record> readLegs(std::uint32_t jobNo) {
  std::vector<dict::INV_FOJ_Record> legs;
  const dict::INV_FOJ_Record kept = INV_FOJ;
  if (ACCESS_INV_FOJ.sendSql("SELECT * FROM inv_foj WHERE JOB_NO = ? ORDER BY POSITION", {jobNo}) == 0) {
    while (ACCESS_INV_FOJ.nextRow() == 0) legs.push_back(INV_FOJ);
  }
  INV_FOJ = kept;
  return legs;
}

std::vector<dict::INV_DRIV_Record> readDriverLines(std::uint32_t jobNo) {
  std::vector<dict::INV_DRIV_Record> lines;
  const dict::INV_DRIV_Record kept = INV_DRIV;
  if (ACCESS_INV_DRIV.sendSql("SELECT * FROM inv_driv WHERE JOB_NO = ? ORDER BY DRIVER_CODE, TRUCK_REG",
                              {jobNo}) == 0) {
    while (ACCESS_INV_DRIV.nextRow() == 0) lines.push_back(INV_DRIV);
  }
  INV_DRIV = kept;
  return lines;
}

JobRead lockJobRow(std::uint32_t jobNo, dict::INV_Record& row) {
  db::Statement st;
  if (!st.run("SELECT * FROM inv WHERE JOB_NO = ? FOR UPDATE", {jobNo})) return JobRead::Failed;
  if (!st.fetch()) return st.failed() ? JobRead::Failed : JobRead::Missing;
  // Cleared only once a row was fetched: after Missing the caller's record is as it was.
  row = {};
  return ACCESS_INV.readRow(st, &row) ? JobRead::Found : JobRead::Failed;
}

// Each value is its length plus one, so 101 and 51 hold 100 and 50 and give 151. Empty times are
// skipped, and a total length of 0 comes back as an empty time.
Time sumDurations(std::initializer_list<Time> times) {
  long long length = 0;
  for (Time t : times) {
    if (!t.empty()) length += t.value() - 1;
  }
  return length == 0 ? Time() : Time(static_cast<std::int32_t>(length + 1));
}

Time legWaitingSum(const std::vector<dict::INV_FOJ_Record>& legs) {
  Time sum;
  for (const auto& leg : legs) sum = sumDurations({sum, leg.WAIT_TIME});
  return sum;
}

}  // namespace vok::booking
