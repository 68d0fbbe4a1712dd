#include "services/settings/period_dates.h"

#include <array>
#include <map>
#include <memory>
#include <string>

#include "dictionary/library/glo.h"
#include "dictionary/tables/control.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"

namespace {

using R = vok::dict::CONTROL_Record;
using DateField = vok::Date R::*;

// The control record's columns of one cycle: next period end, then ageing dates 1..13.
struct CycleColumns {
  DateField nextEnd;
  std::array<DateField, 13> ages;
};

constexpr CycleColumns kWeekly{
    &R::NEXT_PEND_W,
    {&R::AGE_PER1_W, &R::AGE_PER2_W, &R::AGE_PER3_W, &R::AGE_PER4_W, &R::AGE_PER5_W, &R::AGE_PER6_W,
     &R::AGE_PER7_W, &R::AGE_PER8_W, &R::AGE_PER9_W, &R::AGE_PER10_W, &R::AGE_PER11_W, &R::AGE_PER12_W,
     &R::AGE_PER13_W}};
constexpr CycleColumns kFortnightly{
    &R::NEXT_PEND_F,
    {&R::AGE_PER1_F, &R::AGE_PER2_F, &R::AGE_PER3_F, &R::AGE_PER4_F, &R::AGE_PER5_F, &R::AGE_PER6_F,
     &R::AGE_PER7_F, &R::AGE_PER8_F, &R::AGE_PER9_F, &R::AGE_PER10_F, &R::AGE_PER11_F, &R::AGE_PER12_F,
     &R::AGE_PER13_F}};
constexpr CycleColumns kMonthly{
    &R::NEXT_PEND_M,
    {&R::AGE_PER1_M, &R::AGE_PER2_M, &R::AGE_PER3_M, &R::AGE_PER4_M, &R::AGE_PER5_M, &R::AGE_PER6_M,
     &R::AGE_PER7_M, &R::AGE_PER8_M, &R::AGE_PER9_M, &R::AGE_PER10_M, &R::AGE_PER11_M, &R::AGE_PER12_M,
     &R::AGE_PER13_M}};

const CycleColumns* columnsOf(const std::string& cycle) {
  if (cycle == "W" || cycle == "D") return &kWeekly;
  if (cycle == "F") return &kFortnightly;
  if (cycle == "M") return &kMonthly;
  return nullptr;
}

// Reads the control record into the thread's CONTROL buffer; false when no row came.
bool readControl() {
  namespace lv = vok::table::level;
  if (ACCESS_CONTROL.open() != lv::Benign) return false;
  bool read = false;
  // Without a control row the buffer keeps what it holds.
  if (ACCESS_CONTROL.sendSql("SELECT * FROM control WHERE REC_NO = ?", {1}) == lv::Benign)
    read = ACCESS_CONTROL.nextRow() == lv::Benign;
  ACCESS_CONTROL.close();
  return read;
}

vok::PeriodDates datesFrom(const CycleColumns& columns) {
  vok::PeriodDates d;
  d.current = CONTROL.*(columns.nextEnd);
  for (std::size_t n = 0; n < 13; ++n) d.ends[n] = CONTROL.*(columns.ages[n]);
  return d;
}

}  // namespace

void SETPERIODDATES(std::string_view cycle) {
  const CycleColumns* columns = columnsOf(vok::clip(cycle));
  readControl();
  if (!columns) return;
  const vok::PeriodDates d = datesFrom(*columns);
  vok::Date* targets[13] = {&GLO.DATE1,  &GLO.DATE2,  &GLO.DATE3, &GLO.DATE4, &GLO.DATE5,
                            &GLO.DATE6,  &GLO.DATE7,  &GLO.DATE8, &GLO.DATE9, &GLO.DATE10,
                            &GLO.DATE11, &GLO.DATE12, &GLO.DATE13};
  GLO.CURR_PERIOD = d.current.value();
  for (std::size_t n = 0; n < 13; ++n) *targets[n] = d.ends[n];
  // Threads started from now on begin with these dates too.
  vok::dict::publishPeriodDates();
}

namespace vok {

std::optional<PeriodDates> periodDatesOf(std::string_view cycle) {
  const std::string c = clip(cycle);
  if (!columnsOf(c)) return std::nullopt;
  // One prepared read per cycle and thread: posting ages every statement it touches.
  const char suffix = c == "D" ? 'W' : c.front();
  auto& connection = db::Connection::forThread();  // made first, so it outlives the statements
  thread_local std::map<char, std::unique_ptr<db::Statement>> reads;
  auto& st = reads[suffix];
  if (!st) {
    std::string sql = std::string("SELECT NEXT_PEND_") + suffix;
    for (int n = 1; n <= 13; ++n) sql += ", AGE_PER" + std::to_string(n) + "_" + suffix;
    st = std::make_unique<db::Statement>(connection);
    (void)st->prepare(sql + " FROM control WHERE REC_NO = 1");  // a failure shows at execute
  }
  if (!st->execute() || !st->fetch()) return std::nullopt;
  PeriodDates d;
  d.current = Date::fromSql(st->text(1).value_or(""));
  for (int n = 0; n < 13; ++n)
    d.ends[static_cast<std::size_t>(n)] = Date::fromSql(st->text(n + 2).value_or(""));
  st->closeCursor();
  return d;
}

PeriodDates currentPeriodDates() {
  return {Date(GLO.CURR_PERIOD),
          {GLO.DATE1, GLO.DATE2, GLO.DATE3, GLO.DATE4, GLO.DATE5, GLO.DATE6, GLO.DATE7, GLO.DATE8, GLO.DATE9,
           GLO.DATE10, GLO.DATE11, GLO.DATE12, GLO.DATE13}};
}

int periodBucket(Date d, const PeriodDates& dates) {
  // From the oldest period upward: the first period whose end the date does not pass.
  if (d <= dates.ends[12]) return 13;
  for (int n = 12; n >= 2; --n)
    if (d <= dates.ends[static_cast<std::size_t>(n - 1)]) return n;
  return 1;
}

}  // namespace vok
