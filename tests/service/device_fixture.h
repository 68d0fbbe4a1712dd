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
                          "drivfyimsg", "inv_misc", "inv_driv", "owed_effect"})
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

  // A job of `driver`'s, delivered and billed by the invoice run, with its sent job row.
  void putBilledJob(std::uint32_t no, std::int16_t driver) {
    putTodaysJob(no);
    putOnDriver(no, driver);
    runOk(
        "UPDATE inv SET DATE_PICKED_UP = CURDATE(), TIME_PICKED_UP = '09:00:00', TO_DATE = CURDATE(), "
        "TO_TIME = '10:00:00', DATE_DELIVERED = CURDATE(), TIME_DELIVERED = '10:00:00', POD_NAME = "
        "'FIRST POD', DATE_BILLED = CURDATE(), INVOICE_BILLED = 4711 WHERE JOB_NO = ?",
        {static_cast<long long>(no)});
    runOk(
        "INSERT INTO mdtxout (MSG_SENT_FLAG, MSG_TYPE, MSG_DATE_CREATED, MSG_TIME_CREATED, DRIVER, JOB_NO, "
        "MDT_ID, MSG_STATUS, MSG_STATUS_DESCR, MSG_SENT_DATE, MSG_SENT_TIME, RETRY_COUNT) VALUES ('Y', "
        "'JOB', CURDATE(), '07:00:00', ?, ?, ?, 'A', 'In PDA', CURDATE(), '07:00:01', 0)",
        {static_cast<int>(driver), static_cast<long long>(no), "UNIT" + std::to_string(driver)});
  }

  // What the devices and the fleet record on a job: its stamps, proof of delivery, events,
  // audit rows and queue rows.
  std::string progressOf(std::uint32_t no) {
    return text(
        "SELECT CONCAT_WS('|', IFNULL(TIME_ACCEPTED, '-'), IFNULL(TIME_PICKED_UP, '-'), IFNULL(FR_TIME, "
        "'-'), "
        "IFNULL(TO_TIME, '-'), IFNULL(TIME_DELIVERED, '-'), POD_NAME, GOODS_COND, (SELECT COUNT(*) FROM "
        "inv_triggers t WHERE t.JOB_NO = i.JOB_NO), (SELECT COUNT(*) FROM inv_audit a WHERE a.JOB_NO = "
        "i.JOB_NO), (SELECT GROUP_CONCAT(CONCAT(m.MSG_STATUS, m.MSG_STATUS_DESCR)) FROM mdtxout m WHERE "
        "m.JOB_NO = i.JOB_NO)) FROM inv i WHERE JOB_NO = ?",
        {static_cast<long long>(no)});
  }

  long long number(const std::string& sql, const std::vector<db::Param>& params = {}) {
    return count(sql, params);
  }

  // The replies set aside for the office whose queue row tells `words` (the reason).
  long long setAside(const std::string& words) {
    return number("SELECT COUNT(*) FROM mdtxout WHERE MSG_TYPE = 'REPLY' AND INSTR(MSG_DATA, ?) > 0",
                  {words});
  }
  static std::string refusedFor(std::string_view reason) { return "refused (" + std::string(reason) + ")"; }

  TempDir dir;
  FakeGateway gateway;
};

// A few bytes of a GIF picture and their base64 text.
inline const std::string kGifBytes = std::string("GIF89a\x01\x00\x01\x00\x00\xff\x00", 13);
inline const std::string kGifBase64 = "R0lGODlhAQABAAD/AA==";

}  // namespace vok::test
