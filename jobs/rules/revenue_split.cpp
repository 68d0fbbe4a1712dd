#include "jobs/rules/revenue_split.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "dictionary/tables/inv.h"
#include "jobs/rules/job_roads.h"
#include "platform/base/dec_field.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"

namespace vok::jobrules {

namespace {

struct ShareLine {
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
std::vector<Decimal> sharesOf(const std::vector<ShareLine>& lines, const Decimal& amount) {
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

bool writeShares(db::Work& work, std::uint32_t jobNo, const Decimal& amount) {
  std::vector<ShareLine> lines;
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
    if (!work.run(
            "UPDATE inv_driv SET JOB_REVENUE = ? WHERE JOB_NO = ? AND DRIVER_CODE = ? AND TRUCK_REG <=> ?",
            {share.toSql(), jobNo, static_cast<int>(lines[i].driver), truck}))
      return false;
  }
  return true;
}

}  // namespace

bool splitJobRevenue(std::uint32_t jobNo, const Decimal& amount) {
  return bool(db::runWork([&](db::Work& work) { work.step(writeShares(work, jobNo, amount)); }));
}

bool splitStoredJobRevenue(std::uint32_t jobNo) {
  return bool(db::runWork([&](db::Work& work) {
    dict::INV_Record job{};
    const table::RowRead read = lockJob(jobNo, job);
    work.step(read.found && writeShares(work, jobNo, job.INV_CHG));
  }));
}

}  // namespace vok::jobrules
