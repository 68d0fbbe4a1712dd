#include "jobs/booking/driver_lines.h"

#include <optional>
#include <string>
#include <vector>

#include "jobs/booking/booking_messages.h"
#include "jobs/booking/booking_sql.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"

namespace vok::booking {

namespace {

struct Line {
  std::int16_t driver;
  std::optional<std::string> truck;  // with the driver code and the job, the row's key
  Decimal percent;
};

// The shares of `lines` (read highest percentage first): one line takes everything; a
// line with a percentage takes that part of the full amount; the lines without one share
// equally what the others leave. A percentage share stays exact until it is written
// (rounded to cents there), so the remainder is reduced by the unrounded share; nothing
// corrects the rounded shares to add up to the amount.
std::vector<Decimal> sharesOf(const std::vector<Line>& lines, const Decimal& amount) {
  std::vector<Decimal> shares(lines.size());
  if (lines.size() == 1) {
    shares[0] = amount;
    return shares;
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
  // used. The equal share is rounded straight from the exact quotient.
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].percent.isZero()) shares[i] = rest.divide(Decimal(without), 2);
  return shares;
}

bool writeShares(std::uint32_t jobNo, const Decimal& amount) {
  std::vector<Line> lines;
  {
    db::Statement st;
    if (!st.run("SELECT DRIVER_CODE, TRUCK_REG, JOB_REVENUE_PERCENT FROM inv_driv WHERE JOB_NO = ?"
                " ORDER BY JOB_REVENUE_PERCENT DESC FOR UPDATE",
                {jobNo}))
      return false;
    while (st.fetch()) {
      lines.push_back({static_cast<std::int16_t>(st.integer(1).value_or(0)), st.text(2),
                       Decimal::parse(st.text(3).value_or("0")).value_or(Decimal())});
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
  auto& c = db::Connection::forThread();
  const bool own = !c.inTransaction();
  if (own && !c.begin()) return false;
  const bool done = writeShares(jobNo, amount);
  if (!own) return done;
  if (done) return c.commit();
  c.rollback();
  return false;
}

DriverCount checkJobDrivers(JobFormState& form, bool write) {
  if (write)
    runSql("UPDATE inv_driv SET JOB_DATE = ? WHERE JOB_NO = ?",
           {db::Param::textOrNull(INV.JOB_DATE.toSql()), INV.JOB_NO});
  db::Statement st;
  if (!st.run("SELECT COUNT(*) FROM inv_driv WHERE JOB_NO = ?", {INV.JOB_NO})) {
    tell("Cannot get correct driver information for this job. You should check this job again.", "Warning");
    return {};
  }
  if (!st.fetch()) {
    const auto& e = st.error();
    tell("Failed to check if drivers are allocated to this job. Will reset times to zero. " +
             std::to_string(e.nativeCode) + " " + e.message,
         "Warning");
    INV.TIME_DESPATCHED = Time();
    INV.TIME_ACCEPTED = Time();
    INV.TIME_PICKED_UP = Time();
    INV.TIME_DELIVERED = Time();
    INV.DATE_DELIVERED = Date();
    INV.POD_NAME.clear();
    return {};
  }
  DriverCount count{true, st.integer(1).value_or(0)};
  if (count.lines > 0) {
    if (write) splitJobRevenue(INV.JOB_NO, INV.INV_CHG);
    if (INV.TIME_DESPATCHED.empty()) INV.TIME_DESPATCHED = Time::now();
  } else if (!INV.TIME_DESPATCHED.empty()) {
    INV.DATE_DESPATCHED = Date();
    INV.TIME_DESPATCHED = Time();
    INV.DATE_ACCEPTED = Date();
    INV.TIME_ACCEPTED = Time();
    INV.DATE_PICKED_UP = Date();
    INV.TIME_PICKED_UP = Time();
    INV.DATE_DELIVERED = Date();
    INV.TIME_DELIVERED = Time();
    INV.POD_NAME.clear();
    form.cancelAllowed = false;
  }
  return count;
}

}  // namespace vok::booking
