#include "jobs/booking/booking_sql.h"

#include "platform/db/statement.h"

namespace vok::booking {

std::optional<long long> numberOf(std::string_view sql, const std::vector<db::Param>& params) {
  db::Statement st;
  if (!st.run(sql, params)) return std::nullopt;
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
