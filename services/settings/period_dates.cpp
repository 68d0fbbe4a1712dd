#include "services/settings/period_dates.h"

#include <array>

#include "dictionary/library/glo.h"
#include "dictionary/tables/control.h"
#include "platform/base/text_util.h"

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

}  // namespace

void SETPERIODDATES(std::string_view cycle) {
  namespace lv = vok::table::level;
  const CycleColumns* columns = columnsOf(vok::clip(cycle));
  if (ACCESS_CONTROL.open() != lv::Benign) return;
  // Without a control row the buffer keeps what it holds; the dates are taken from it as they are.
  if (ACCESS_CONTROL.sendSql("SELECT * FROM control WHERE REC_NO = ?", {1}) == lv::Benign)
    (void)ACCESS_CONTROL.nextRow();
  ACCESS_CONTROL.close();
  if (!columns) return;

  vok::Date* targets[13] = {&GLO.DATE1,  &GLO.DATE2,  &GLO.DATE3, &GLO.DATE4, &GLO.DATE5,
                            &GLO.DATE6,  &GLO.DATE7,  &GLO.DATE8, &GLO.DATE9, &GLO.DATE10,
                            &GLO.DATE11, &GLO.DATE12, &GLO.DATE13};
  GLO.CURR_PERIOD = (CONTROL.*(columns->nextEnd)).value();
  for (int n = 0; n < 13; ++n) *targets[n] = CONTROL.*(columns->ages[n]);
  // Threads started from now on begin with these dates too.
  vok::dict::publishPeriodDates();
}
