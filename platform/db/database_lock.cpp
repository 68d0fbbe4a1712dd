/*
 * Ties a server named lock to an object's scope through a token from the constructing thread's
 * connection, so the object must be destroyed on that same thread.
 */
#include "platform/db/database_lock.h"

#include <utility>

#include "platform/db/connection.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"

namespace vok::db {

// The members are initialised in declaration order, so whenLost_ is already filled when it is
// tested here.
DatabaseLock::DatabaseLock(std::string name, int waitSeconds, std::function<void()> whenLost)
    : connection_(Connection::forThread()),
      whenLost_(std::move(whenLost)),
      token_(connection_.takeNamedLock(name, waitSeconds, whenLost_ ? this : nullptr)) {}

DatabaseLock::~DatabaseLock() {
  if (token_ != 0) connection_.releaseNamedLock(token_);
}

// namedLockLost() answers false for an unknown token, so without the zero test a lock never taken
// would count as held.
bool DatabaseLock::held() const { return token_ != 0 && !connection_.namedLockLost(token_); }

bool DatabaseLock::lost() const { return token_ != 0 && connection_.namedLockLost(token_); }

void DatabaseLock::lockLost() { whenLost_(); }

unsigned DatabaseLock::takenBack() const { return token_ != 0 ? connection_.namedLockTakenBack(token_) : 0; }

std::optional<bool> DatabaseLock::heldByAnyone(const std::string& name) {
  Statement st;
  if (!st.run("SELECT IS_USED_LOCK(CONCAT(?, DATABASE())) IS NOT NULL AS USED", {name}) || !st.fetch())
    return std::nullopt;
  // A missing value counts as used.
  const bool used = integerOf(st, "USED").value_or(1) != 0;
  st.closeCursor();
  return used;
}

}  // namespace vok::db
