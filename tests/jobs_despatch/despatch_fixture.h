#pragma once
// What the despatch tests share: a script that keeps the progress texts a window showed
// while it worked, drivers put straight into the driver file, plain statements and
// their rows, the cells a list window shows and the dates typed into a selection. The
// booking tests that run windows from a script: despatch_booking_fixture.h.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "dictionary/tables/drivfile.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/db/connection.h"
#include "platform/db/param.h"
#include "platform/db/statement.h"
#include "platform/ui/scripted_event_source.h"
#include "platform/ui/window.h"
#include "tests/ui/table_rows.h"

namespace vok::test {

class ProgressScript : public ui::ScriptedEventSource {
 public:
  void windowChanged(ui::Window& w) override {
    if (const ui::Control* m = w.find("MSG1"); m && !clip(m->value).empty()) shown.push_back(clip(m->value));
    ui::ScriptedEventSource::windowChanged(w);
  }
  std::vector<std::string> shown;
};

// A driver of `branch` who takes `channel` when logged on; `left` is the day the driver
// left (empty: still driving).
inline void putDriver(std::int16_t code, const char* branch, std::uint8_t channel, Date left) {
  DRIVFILE = {};
  DRIVFILE.DRIVER_CODE = code;
  DRIVFILE.BRANCH = branch;
  DRIVFILE.CHANNEL_NO = channel;
  DRIVFILE.END_DATE = left;
  DRIVFILE.NAME = "Driver " + std::to_string(code);
  ASSERT_EQ(ACCESS_DRIVFILE.add(), 0) << ACCESS_DRIVFILE.errorText();
}

// A driver with a device: unit "UNIT<code>", device type `type`, device flag `flag`;
// `left` puts an end date on the driver.
inline void putDeviceDriver(std::int16_t code, const char* flag, const char* type = "ABC",
                            bool left = false) {
  DRIVFILE = {};
  DRIVFILE.DRIVER_CODE = code;
  DRIVFILE.NAME = "Driver " + std::to_string(code);
  DRIVFILE.MDT_FLAG = flag;
  DRIVFILE.MDT_TYPE = type;
  DRIVFILE.MDT_ID = "UNIT" + std::to_string(code);
  if (left) DRIVFILE.END_DATE = Date::fromYmd(2020, 1, 31);
  ASSERT_EQ(ACCESS_DRIVFILE.add(), 0) << ACCESS_DRIVFILE.errorText();
}

// A driver on channel 1 with device flag `device` and unit "UNIT<code>"; `left` is the
// day the driver left (empty: still driving).
inline void putDevicedDriver(std::int16_t code, const char* device, Date left = {}, const char* branch = "") {
  putDriver(code, branch, 1, left);
  exec("UPDATE drivfile SET MDT_FLAG = ?, MDT_ID = ? WHERE DRIVER_CODE = ?",
       {std::string(device), "UNIT" + std::to_string(code), static_cast<int>(code)});
}

// The date `offset` days from today as typed into a selection's date entry.
inline std::string typedDay(int offset) { return formatDate(Date::today() + offset, "@D6"); }

// Another session holding the end of the drivers' device queue, so that a despatcher
// writing to it waits there. `releaseOnceWaiting` lets it go (rolls back) on a thread of
// its own once `running` (a count of this database's other sessions' statements) reaches
// two, or after forty seconds (a loaded machine is slow to get both there; the held
// insert itself gives up at the server's lock wait limit, fifty seconds).
class HeldDeviceQueue {
 public:
  HeldDeviceQueue() {
    EXPECT_TRUE(holder_.connect(db::Connection::defaultConnectionString()));
    EXPECT_TRUE(holder_.begin());
    db::Statement hold(holder_);
    EXPECT_TRUE(hold.run("SELECT REC_ID FROM mdtxout WHERE REC_ID >= 0 FOR UPDATE"));
    hold.closeCursor();
  }

  std::thread releaseOnceWaiting(std::string running) {
    return std::thread([this, running = std::move(running)] {
      db::Connection watch;
      if (watch.connect(db::Connection::defaultConnectionString()))
        for (int i = 0; i < 4000; ++i) {
          db::Statement waits(watch);
          if (waits.run(running) && waits.fetch() && waits.integer(1).value_or(0) >= 2) break;
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
      (void)holder_.rollback();
    });
  }

 private:
  db::Connection holder_;
};

}  // namespace vok::test
