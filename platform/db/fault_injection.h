#pragma once
// For tests of failure paths that a live server cannot be made to take on demand: the
// next driver call on this thread whose gate text is `what` is treated as failed with
// `error` (the call itself has run). Unset, the gate costs one empty-string test.
#include <string>

#include "platform/db/db_error.h"

namespace vok::db {

void failNextCall(std::string what, DbError error);

// Gate texts of calls that tests provoke.
inline constexpr const char* kRestoreAutocommit = "restoring autocommit failed";

}  // namespace vok::db
