/*
 * Takes a named server lock without waiting when constructed, and gives it back when destroyed if
 * it was granted.
 */
#include "integration/transfer/transfer_lock.h"

#include "platform/db/named_columns.h"
#include "platform/db/statement.h"

namespace vok::integration {

TransferLock::TransferLock(std::string name) : name_(std::move(name)) {
  db::Statement st;
  // GET_LOCK yields NULL on an error, which counts here as not held.
  held_ = st.run("SELECT GET_LOCK(CONCAT(?, DATABASE()), 0) AS HELD", {name_}) && st.fetch() &&
          db::integerOf(st, "HELD").value_or(0) == 1;
  st.closeCursor();
}

TransferLock::~TransferLock() {
  if (!held_) return;
  db::Statement st;
  if (st.run("SELECT RELEASE_LOCK(CONCAT(?, DATABASE()))", {name_})) st.closeCursor();
}

}  // namespace vok::integration
