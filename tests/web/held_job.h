#pragma once
// The office's driver-line form at work on a job while a portal asks something of it: the
// office's transaction holds the job's row locked, the portal's request is made on another
// thread, and once that request waits on the lock the office adds a driver's line and
// commits. What the portal answered comes back.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include "platform/db/connection.h"
#include "platform/db/statement.h"

namespace vok::test {

template <class Reply>
Reply whileTheOfficeAddsADriverLine(std::uint32_t job, std::int16_t driver,
                                    const std::function<Reply()>& ask) {
  db::Connection office;
  EXPECT_TRUE(office.connect(db::Connection::defaultConnectionString()));
  EXPECT_TRUE(office.begin());
  {
    db::Statement held(office);
    EXPECT_TRUE(held.run("SELECT JOB_NO FROM inv WHERE JOB_NO = ? FOR UPDATE", {job}) && held.fetch())
        << office.lastError().describe();
    held.closeCursor();
  }
  Reply answer;
  std::thread portal([&] { answer = ask(); });
  // The portal's locked read of the job, waiting for this transaction.
  bool waiting = false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!waiting && std::chrono::steady_clock::now() < until) {
    db::Statement st(office);
    waiting = st.run(
                  "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID <> CONNECTION_ID() AND DB = "
                  "DATABASE() AND INFO LIKE '%FOR UPDATE%'") &&
              st.fetch() && st.integer(1).value_or(0) > 0;
    st.closeCursor();
    if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(waiting) << "the portal's request never waited on the job";
  EXPECT_TRUE(office.execute("INSERT INTO inv_driv (JOB_NO, DRIVER_CODE, TRUCK_REG) VALUES (?, ?, 'HELD')",
                             {job, driver}))
      << office.lastError().describe();
  EXPECT_TRUE(office.commit());
  portal.join();
  return answer;
}

}  // namespace vok::test
