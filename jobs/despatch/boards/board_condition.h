#pragma once
// The rows a board shows: a where clause with its bound values.
#include <string>
#include <vector>

#include "platform/db/param.h"

namespace vok::despatch {

struct BoardCondition {
  std::string sql;
  std::vector<db::Param> params;
};

}  // namespace vok::despatch
