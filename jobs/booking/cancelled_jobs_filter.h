#pragma once
// The "Get Records" condition of the cancelled jobs list, with bound values. An
// operator bound to a branch sees only that branch, also when searching by job number.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/date_time.h"
#include "platform/db/param.h"

namespace vok::booking {

struct CancelledJobsSelection {
  std::string client;
  Date from, to;
  std::uint32_t jobNo = 0;
  std::string branch;       // SEL_BRANCH
  std::string loginBranch;  // GLO.LOGIN_BRANCH
};

struct Condition {
  std::string sql;  // empty: keep the list as it is
  std::vector<db::Param> params;
};

Condition cancelledJobsCondition(CancelledJobsSelection s);

}  // namespace vok::booking
