#pragma once
// The "Get Records" condition of the cancelled jobs list, every value bound. An operator
// bound to a branch sees only that branch, also when searching by job number.
#include <cstdint>
#include <string>

#include "dictionary/reads/inv_can.h"
#include "platform/base/date_time.h"
#include "platform/table/row_query.h"

namespace vok::booking {

struct CancelledJobsSelection {
  std::string client;
  Date from, to;
  std::uint32_t jobNo = 0;
  std::string branch;       // SEL_BRANCH
  std::string loginBranch;  // GLO.LOGIN_BRANCH
};

// The cancelled jobs chosen; no condition: keep the list as it is.
table::Where<dict::INV_CAN_Record> cancelledJobsCondition(CancelledJobsSelection s);

}  // namespace vok::booking
