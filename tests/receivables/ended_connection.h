#pragma once
// Ends this thread's connection from another one, as the server's idle time-out does
// overnight, and waits until the server has let go of the lock `name` it held.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/db/connection.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"

namespace vok::test {

inline void endThisThreadsConnection(const std::string& name) {
  db::Statement id;
  ASSERT_TRUE(id.run("SELECT CONNECTION_ID() AS ID") && id.fetch());
  const std::string mine = db::textOf(id, "ID").value_or("0");
  id.closeCursor();
  db::Connection admin;
  ASSERT_TRUE(admin.connect(db::Connection::defaultConnectionString()));
  ASSERT_TRUE(admin.execute("KILL CONNECTION " + mine));
  for (int i = 0; i < 400; ++i) {
    db::Statement st(admin);
    if (st.run("SELECT IS_USED_LOCK(CONCAT(?, DATABASE())) IS NULL AS FREE", {name}) && st.fetch() &&
        db::integerOf(st, "FREE") == 1)
      return;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  FAIL() << "the server kept the lock of the ended connection";
}

}  // namespace vok::test
