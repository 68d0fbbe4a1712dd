/*
 * Turns a cycle code into the period end and thirteen ageing dates held in the company's control
 * record, and sorts a date into one of those periods. columnsOf picks the columns and datesFrom
 * copies them into a PeriodDates. SETPERIODDATES puts the result in GLO, where currentPeriodDates
 * reads it back, so it must have run for the wanted cycle first; periodDatesOf returns the dates
 * of a cycle without touching GLO.
 */
#include "services/settings/period_dates.h"

#include <array>
#include <string>

#include "dictionary/library/glo.h"
#include "dictionary/tables/control.h"
#include "platform/base/text_util.h"
#include "services/settings/company_row.h"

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

// "D" shares the weekly columns. Another code, a lower-case one included, gives null, which
// callers must test before use.
const CycleColumns* columnsOf(const std::string& cycle) {
  if (cycle == "W" || cycle == "D") return &kWeekly;
  if (cycle == "F") return &kFortnightly;
  if (cycle == "M") return &kMonthly;
  return nullptr;
}

vok::PeriodDates datesFrom(const R& company, const CycleColumns& columns) {
  vok::PeriodDates d;
  d.current = company.*(columns.nextEnd);
  for (std::size_t n = 0; n < 13; ++n) d.ends[n] = company.*(columns.ages[n]);
  return d;
}

}  // namespace

void SETPERIODDATES(std::string_view cycle) {
  const CycleColumns* columns = columnsOf(vok::clip(cycle));
  (void)vok::readCompanyRow();  // none: empty dates
  // An unknown cycle leaves the dates in GLO as they were, and nothing is published.
  if (!columns) return;
  const vok::PeriodDates d = datesFrom(CONTROL, *columns);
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
  const CycleColumns* columns = columnsOf(clip(cycle));
  if (!columns) return std::nullopt;
  dict::CONTROL_Record company;
  if (!readCompanyRow(company)) return std::nullopt;
  return datesFrom(company, *columns);
}

PeriodDates currentPeriodDates() {
  return {Date(GLO.CURR_PERIOD),
          {GLO.DATE1, GLO.DATE2, GLO.DATE3, GLO.DATE4, GLO.DATE5, GLO.DATE6, GLO.DATE7, GLO.DATE8, GLO.DATE9,
           GLO.DATE10, GLO.DATE11, GLO.DATE12, GLO.DATE13}};
}

int periodBucket(Date d, const PeriodDates& dates) {
  // From the oldest period upward: the first period whose end the date does not pass.
  if (d <= dates.ends[12]) return 13;
  // ends[n - 1] closes period n, so the dates must run from newest to oldest. With ends[1] 31
  // March, ends[2] 28 February and the others earlier, 15 March is past ends[2] and gives 2, while
  // 28 February itself gives 3. ends[0] is never compared: a date after ends[1] gives 1, however
  // late.
  for (int n = 12; n >= 2; --n)
    if (d <= dates.ends[static_cast<std::size_t>(n - 1)]) return n;
  return 1;
}

}  // namespace vok
