#include "services/settings/work_mark.h"

#include <cstdint>
#include <random>

#include "dictionary/reads/work_mark.h"
#include "platform/base/clock_time.h"
#include "platform/base/date.h"
#include "platform/table/row_query.h"

namespace vok::services {

namespace {

using R = dict::WORK_MARK_Record;

std::string newMark() {
  thread_local std::mt19937_64 gen((static_cast<std::uint64_t>(std::random_device{}()) << 32) ^
                                   std::random_device{}());
  static constexpr char kHex[] = "0123456789abcdef";
  std::string mark;
  for (int half = 0; half < 2; ++half) {
    std::uint64_t bits = gen();
    for (int i = 0; i < 16; ++i, bits >>= 4) mark += kHex[bits & 15];
  }
  return mark;
}

// The mark looked for with a lock: a commit the server is still finishing (or undoing)
// for the lost connection holds the row, and is waited for.
db::Landing lookFor(const std::string& mark) {
  const table::RowRead found = table::Rows<R>().where(table::eq(&R::MARK, mark)).forUpdate().exists();
  if (found.failed) return db::Landing::Unknown;
  return found.found ? db::Landing::Landed : db::Landing::NotLanded;
}

}  // namespace

bool WorkMark::write(db::Work& work) {
  mark_ = newMark();
  auto& access = ACCESS_WORK_MARK;
  if (!work.step(access.open() == Level::Benign)) return false;
  WORK_MARK = {};
  WORK_MARK.MARK = mark_;
  WORK_MARK.DATE_CREATED = Date::today();
  WORK_MARK.TIME_CREATED = Time::now();
  const bool added = access.tryAdd() == Level::Benign;
  access.close();
  if (!work.step(added)) return false;
  work.whenCommitLost([mark = mark_] { return lookFor(mark); });
  return true;
}

void WorkMark::remove() {
  if (mark_.empty()) return;
  (void)table::deleteWhere(table::eq(&R::MARK, mark_));  // a mark left behind does no harm
  mark_.clear();
}

}  // namespace vok::services
