/*
 * Turns the tracking window's selection into one condition on the container rows, joining each
 * chosen part with AND. The opening filter and the button's filter share the same helpers, so the
 * default selection gives the same rows as the opening one.
 */
#include "jobs/subrecords/container_filter.h"

#include "platform/base/text_util.h"

namespace vok::jobs {

namespace {

using Cont = dict::INV_CONT_Record;

// Available today and not yet at the client.
ContainerFilter availableNow(Date today) {
  return table::isNull(&Cont::DATE_AT_CLIENT) && table::le(&Cont::FIRST_AVAILABLE_DATE, today);
}

ContainerFilter waitingOrAvailable(Date today) {
  return table::anyOf({table::isNull(&Cont::DOCS_RECEIVED_DATE), availableNow(today)});
}

}  // namespace

ContainerFilter openingContainerFilter(Date today) { return waitingOrAvailable(today); }

ContainerFilter buildContainerFilter(ContainerSelection& s, Date today) {
  ContainerFilter c;
  if (clip(s.impExp) != "ALL") c = c && table::eq(&Cont::IMP_EXP, clip(s.impExp));
  if (clip(s.fclLcl) != "ALL") c = c && table::eq(&Cont::FCL_LCL, clip(s.fclLcl));
  // With both boxes ticked either condition is enough; one box adds its own condition alone, and
  // none adds nothing.
  if (s.noDocs && s.availableNow)
    c = c && waitingOrAvailable(today);
  else if (s.noDocs)
    c = c && table::isNull(&Cont::DOCS_RECEIVED_DATE);
  else if (s.availableNow)
    c = c && availableNow(today);
  if (!s.availableFrom.empty() || !s.availableTo.empty()) {
    if (s.availableTo.empty()) s.availableTo = today;
    if (s.availableFrom.empty()) s.availableFrom = Date::fromYmd(2001, 1, 1);
    // The container's whole availability must lie inside the window: one available from 5 to 12
    // March is not found by a window from 1 to 10 March.
    c = c && table::isNull(&Cont::DATE_AT_CLIENT) &&
        table::ge(&Cont::FIRST_AVAILABLE_DATE, s.availableFrom) &&
        table::le(&Cont::LAST_AVAILABLE_DATE, s.availableTo);
  }
  return c;
}

}  // namespace vok::jobs
