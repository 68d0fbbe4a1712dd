#pragma once
// The desk at work on a job while a device road wants it: the desk locks the job
// (jobrules::lockJob) in a work of its own on another thread's connection, and the road
// runs on the test's thread meanwhile. Once the server shows another connection waiting on
// the job's locked read (FOR UPDATE), the desk makes its move inside the work it holds and
// commits; the road then reads what the desk committed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "dictionary/library/glo.h"
#include "jobs/rules/job_roads.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"

namespace vok::test {

// What the desk did while it held the job.
struct DeskHeld {
  bool sawTheWait = false;  // another connection waited on the job's locked read
  bool moved = false;       // the desk's move, inside its work
  bool committed = false;   // the desk's work committed
};

// Other connections of this database whose statement is a locked read of the job table.
inline long long waitingOnTheJob() {
  db::Statement st;
  const std::string sql =
      "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = DATABASE() AND ID <> "
      "CONNECTION_ID() AND INFO LIKE 'SELECT % FROM `inv` WHERE %FOR UPDATE'";
  EXPECT_TRUE(st.run(sql)) << sql << ": " << st.error().describe();
  EXPECT_TRUE(st.fetch()) << sql;
  return st.integer(1).value_or(-1);
}

// The desk (login DESK; devices in use when `devicesInUse`) holds job `no` while `road`
// runs on this thread, and makes `move` once the road waits for the job (for a minute at
// the most), or at once when the desk could not lock it.
inline DeskHeld whileTheDeskHoldsTheJob(std::uint32_t no, bool devicesInUse,
                                        const std::function<bool()>& move,
                                        const std::function<void()>& road) {
  DeskHeld out;
  std::atomic<bool> holding{false};
  std::thread desk([&] {
    if (devicesInUse) GLO.MDT_SYSTEM = "Y";
    GLO.LOGIN_ID = "DESK";
    {
      db::Work held;
      dict::INV_Record stored;
      const bool locked = held.ok() && jobrules::lockJob(no, stored).found;
      holding = true;
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (locked && !out.sawTheWait && std::chrono::steady_clock::now() < until) {
        out.sawTheWait = waitingOnTheJob() > 0;
        if (!out.sawTheWait) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      out.moved = move();
      out.committed = held.finish().done;
    }
    db::Connection::forThread().disconnect();
  });
  while (!holding) std::this_thread::yield();
  road();
  desk.join();
  return out;
}

}  // namespace vok::test
