#include "platform/db/database_lock.h"

#include <utility>

#include "platform/db/named_columns.h"
#include "platform/db/statement.h"

namespace vok::db {

DatabaseLock::DatabaseLock(std::string name, int waitSeconds) : name_(std::move(name)) {
  Statement st;
  held_ = st.run("SELECT GET_LOCK(CONCAT(?, DATABASE()), ?) AS HELD", {name_, waitSeconds}) && st.fetch() &&
          integerOf(st, "HELD").value_or(0) == 1;
  st.closeCursor();
}

std::optional<bool> DatabaseLock::heldByAnyone(const std::string& name) {
  Statement st;
  if (!st.run("SELECT IS_USED_LOCK(CONCAT(?, DATABASE())) IS NOT NULL AS USED", {name}) || !st.fetch())
    return std::nullopt;
  const bool used = integerOf(st, "USED").value_or(1) != 0;
  st.closeCursor();
  return used;
}

DatabaseLock::~DatabaseLock() {
  if (!held_) return;
  Statement st;
  if (st.run("SELECT RELEASE_LOCK(CONCAT(?, DATABASE()))", {name_})) st.closeCursor();
}

}  // namespace vok::db
