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

DatabaseLock::~DatabaseLock() {
  if (!held_) return;
  Statement st;
  if (st.run("SELECT RELEASE_LOCK(CONCAT(?, DATABASE()))", {name_})) st.closeCursor();
}

}  // namespace vok::db
