#pragma once
// What the device server tests share: the booking fixture's jobs and clients, a driver
// with a device, temporary folders for the server's log, signatures and pictures, and a
// fake device gateway of our own that takes what the server wrote into WS_MESSAGE_OUT
// and puts the devices' replies into WS_MESSAGE_IN.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "devices/server/device_server.h"
#include "devices/server/reply_handlers.h"
#include "devices/server/send_cycle.h"
#include "dictionary/tables/drivfile.h"
#include "services/settings/settings_access.h"
#include "tests/jobs_booking/booking_fixture.h"
#include "tests/support/temp_folder.h"

namespace vok::test {

struct TempDir : TempFolder {
  TempDir() : TempFolder("vok-devices") {}
};

inline std::string fileText(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// What the server handed to the gateway.
struct GatewayRow {
  long long id = 0;
  long long refId = 0;
  long long driver = 0;
  std::string msg;
};

// The device gateway's side of the two tables.
class FakeGateway {
 public:
  // Reads and empties WS_MESSAGE_OUT, oldest first, as the gateway does.
  std::vector<GatewayRow> take() {
    std::vector<GatewayRow> rows;
    db::Statement st;
    EXPECT_TRUE(st.run("SELECT ID, REF_ID, DRIVER, MSG FROM ws_message_out ORDER BY ID"))
        << st.error().describe();
    while (st.fetch())
      rows.push_back({st.integer(1).value_or(0), st.integer(2).value_or(0), st.integer(3).value_or(0),
                      st.text(4).value_or("")});
    st.closeCursor();
    db::Statement del;
    EXPECT_TRUE(del.run("DELETE FROM ws_message_out"));
    return rows;
  }
  // A device's message, as the gateway adds it.
  void reply(const std::string& message, long long refId = 0) {
    db::Statement st;
    ASSERT_TRUE(st.run("INSERT INTO ws_message_in (REF_ID, MSG) VALUES (?, ?)", {refId, message}))
        << st.error().describe();
  }
  long long waiting() {
    db::Statement st;
    EXPECT_TRUE(st.run("SELECT COUNT(*) FROM ws_message_in") && st.fetch());
    return st.integer(1).value_or(-1);
  }
};

class DeviceServerTest : public BookingTest {
 protected:
  void SetUp() override {
    BookingTest::SetUp();
    for (const char* t : {"ws_message_in", "ws_message_out", "drivlog", "completedjobs", "drivmsghist",
                          "drivfyimsg", "inv_misc", "inv_driv"})
      runOk(std::string("DELETE FROM ") + t);
    GLO.MDT_SYSTEM = "Y";
    std::filesystem::create_directories(dir.path / "logs");
    services::writeSystableValue("Message Exchange Log Folder", (dir.path / "logs").string());
    services::writeSystableValue("QuilloCon Log Folder", (dir.path / "logs").string());
    services::writeSystableValue("tarnhold Log Folder", (dir.path / "logs").string());
    services::writeSystableValue("Job Signature Folder", (dir.path / "signatures").string());
    services::writeSystableValue("Signature Folder", (dir.path / "signatures").string());
    services::writeSystableValue("Job Images Folder", (dir.path / "images").string());
  }
  void TearDown() override {
    GLO.MDT_SYSTEM.clear();
    BookingTest::TearDown();
  }

  // A current driver with a device of `type`, unit "UNIT<code>".
  void putDeviceDriver(std::int16_t code, const char* type = "ABC", const char* branch = "SYD") {
    DRIVFILE = {};
    DRIVFILE.DRIVER_CODE = code;
    DRIVFILE.NAME = "Driver " + std::to_string(code);
    DRIVFILE.BRANCH = branch;
    DRIVFILE.MDT_FLAG = "Y";
    DRIVFILE.MDT_TYPE = type;
    DRIVFILE.MDT_ID = "UNIT" + std::to_string(code);
    ASSERT_EQ(ACCESS_DRIVFILE.add(), 0) << ACCESS_DRIVFILE.errorText();
  }

  // ACME and a job of today from its depot to a customer, ready to allocate.
  void putTodaysJob(std::uint32_t no) {
    if (count("SELECT COUNT(*) FROM custfile WHERE CLIENT_CODE = 'ACME'") == 0)
      putClient("ACME", [](auto& c) {
        c.NAME = "Acme Pty";
        c.BRANCH = "SYD";
      });
    putJob(no, [](auto& j) {
      j.JOB_DATE = Date::today();
      j.TIME_READY = Time::fromHms(9, 30, 0);
      j.SERVICE = "STD";
      j.ITEMS = 3;
      j.WEIGHT = dec("12.5");
      j.CUBIC = dec("0.25");
      j.FR_DET1 = "Acme Depot";
      j.FR_DET2 = "1 Dock Rd";
      j.FR_LOC = "BOTANY";
      j.TO_DET1 = "Smith Hardware";
      j.TO_DET2 = "Unit 4, 10 Main St";
      j.TO_LOC = "PARRAMATTA";
      j.DRIVER_INSTR = "Ring the bell";
    });
  }

  // The job allocated to `driver` as the despatch board leaves it: despatched, with the
  // driver's line (a device answers only for a job its driver has).
  void putOnDriver(std::uint32_t job, std::int16_t driver) {
    runOk("INSERT INTO inv_driv (JOB_NO, DRIVER_CODE, JOB_DATE) VALUES (?, ?, CURDATE())",
          {static_cast<long long>(job), static_cast<int>(driver)});
    runOk("UPDATE inv SET DATE_DESPATCHED = CURDATE(), TIME_DESPATCHED = '08:00:00' WHERE JOB_NO = ?",
          {static_cast<long long>(job)});
  }

  long long number(const std::string& sql, const std::vector<db::Param>& params = {}) {
    return count(sql, params);
  }

  TempDir dir;
  FakeGateway gateway;
};

// A few bytes of a GIF picture and their base64 text.
inline const std::string kGifBytes = std::string("GIF89a\x01\x00\x01\x00\x00\xff\x00", 13);
inline const std::string kGifBase64 = "R0lGODlhAQABAAD/AA==";

}  // namespace vok::test
