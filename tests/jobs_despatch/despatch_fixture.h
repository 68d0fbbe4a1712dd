#pragma once
// What the despatch tests share: a script that keeps the progress texts a window showed
// while it worked, drivers put straight into the driver file, plain statements and
// their rows, the cells a list window shows and the dates typed into a selection. The
// booking tests that run windows from a script: despatch_booking_fixture.h.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dictionary/tables.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/db/connection.h"
#include "platform/db/param.h"
#include "platform/db/statement.h"
#include "platform/ui/scripted_event_source.h"
#include "platform/ui/window.h"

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

// Runs `sql` on the thread's connection; a failure fails the test.
inline void exec(const std::string& sql, const std::vector<db::Param>& params = {}) {
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(c.execute(sql, params)) << sql << ": " << c.lastError().describe();
}

// A driver on channel 1 with device flag `device` and unit "UNIT<code>"; `left` is the
// day the driver left (empty: still driving).
inline void putDevicedDriver(std::int16_t code, const char* device, Date left = {}, const char* branch = "") {
  putDriver(code, branch, 1, left);
  exec("UPDATE drivfile SET MDT_FLAG = ?, MDT_ID = ? WHERE DRIVER_CODE = ?",
       {std::string(device), "UNIT" + std::to_string(code), static_cast<int>(code)});
}

// The first column of every row of `sql`, NULL as "<null>".
inline std::vector<std::string> column(const std::string& sql, const std::vector<db::Param>& params = {}) {
  db::Statement st;
  EXPECT_TRUE(st.run(sql, params)) << sql << ": " << st.error().describe();
  std::vector<std::string> out;
  while (st.fetch()) out.push_back(st.text(1).value_or("<null>"));
  return out;
}

// The rows of `sql` as "a|b|..." texts, NULL as "<null>".
inline std::vector<std::string> rowsOf(const std::string& sql, const std::vector<db::Param>& params = {}) {
  db::Statement st;
  EXPECT_TRUE(st.run(sql, params)) << sql << ": " << st.error().describe();
  std::vector<std::string> out;
  while (st.fetch()) {
    std::string row;
    for (int c = 1; c <= st.columnCount(); ++c) row += (c > 1 ? "|" : "") + st.text(c).value_or("<null>");
    out.push_back(row);
  }
  return out;
}

// Column `col` of the rows the window's list `list` holds, trimmed on both sides.
inline std::vector<std::string> listColumn(ui::Window& w, const char* list, int col) {
  std::vector<std::string> out;
  for (const auto& r : w.listOf(w[list]).rows)
    out.push_back(clip(left(r.cells[static_cast<std::size_t>(col)].text)));
  return out;
}
inline std::vector<std::string> listColumn(ui::Window& w, int col) { return listColumn(w, "List", col); }

// The date `offset` days from today as typed into a selection's date entry.
inline std::string typedDay(int offset) { return formatDate(Date::today() + offset, "@D6"); }

}  // namespace vok::test
