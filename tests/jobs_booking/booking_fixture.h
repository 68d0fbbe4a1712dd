/*
 * Gives each booking test a known starting state and simple ways to fill and read the tables.
 * SetUp empties the listed tables, puts a recording sink in place of the current one, resets the
 * shared record buffers and stores one control record; TearDown puts the old sink back. The put
 * methods fill a global buffer such as INV and add it through its table's access object, so the
 * buffer still holds that record afterwards. The SQL helpers use the thread's own connection or a
 * statement and report failures with the query text.
 */
#pragma once
// Small fixtures for the job booking tests: a test database with every table, a message
// sink that records what the job form said and answers questions from a script, and rows
// put straight into the tables.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "dictionary/library/glo.h"
#include "dictionary/tables/config.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/counters.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/drivfile.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_addc.h"
#include "dictionary/tables/inv_audit.h"
#include "dictionary/tables/inv_can.h"
#include "dictionary/tables/inv_cont.h"
#include "dictionary/tables/inv_detail.h"
#include "dictionary/tables/inv_dim.h"
#include "dictionary/tables/inv_driv.h"
#include "dictionary/tables/inv_foj.h"
#include "dictionary/tables/inv_notes.h"
#include "dictionary/tables/inv_triggers.h"
#include "dictionary/tables/locfile.h"
#include "dictionary/tables/mdtxout.h"
#include "dictionary/tables/pudeladdr.h"
#include "dictionary/tables/rates.h"
#include "dictionary/tables/service.h"
#include "dictionary/tables/systable.h"
#include "dictionary/tables/timezone.h"
#include "dictionary/tables/unused_num_pool.h"
#include "platform/base/error_object.h"
#include "platform/base/message_sink.h"
#include "platform/db/statement.h"
#include "tests/support/dictionary_db.h"
#include "tests/support/test_values.h"

namespace vok::test {

inline Time hm(int h, int m) { return Time::fromHms(h, m, 0); }

struct Said {
  std::string caption, text;
};

// Stands in for the operator at message boxes: it keeps each message in order and replies at once,
// so no test waits for input.
class RecordingSink : public MessageSink {
 public:
  int show(std::string_view caption, std::string_view text, Icon, unsigned buttons,
           unsigned defaultButton) override {
    said.push_back({std::string(caption), std::string(text)});
    // Only a message offering Yes uses up an answer. With answers {false, true}, an OK-only
    // message in between takes nothing, and the second question still gets Yes; once the queue is
    // empty the default button is returned.
    if ((buttons & Button::Yes) && !answers.empty()) {
      const bool yes = answers.front();
      answers.pop_front();
      return yes ? Button::Yes : Button::No;
    }
    return static_cast<int>(defaultButton);
  }
  // Matches part of a text, over everything said since the list was last cleared; a test that
  // separates stages must clear said itself.
  bool saw(std::string_view text) const {
    for (const auto& s : said)
      if (s.text.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<Said> said;
  std::deque<bool> answers;
};

// These are dictionary labels, which SetUp turns into SQL names through the registry. A table
// missing here keeps its rows from test to test, so a fixture that uses others must empty them
// itself.
inline constexpr const char* kBookingTables[] = {
    "INV",       "INV_FOJ",    "INV_DRIV", "INV_ADDC",  "INV_AUDIT", "INV_TRIGGERS",    "INV_CAN",
    "INV_NOTES", "INV_DETAIL", "INV_DIM",  "INV_CONT",  "MDTXOUT",   "MDTJOB",          "CUSTFILE",
    "CONTROL",   "SERVICE",    "LOCFILE",  "PUDELADDR", "COUNTERS",  "UNUSED_NUM_POOL", "TIMEZONE",
    "DRIVFILE",  "RATES",      "CONFIG",   "SYSTABLE"};

class BookingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& c = db::Connection::forThread();
    for (const char* label : kBookingTables) {
      const auto* t = dict::registry().find(label);
      // A label the registry lacks ends SetUp here, before the null pointer is used below.
      ASSERT_NE(t, nullptr) << label;
      ASSERT_TRUE(c.execute(std::string("DELETE FROM `") + t->sqlName + "`")) << c.lastError().describe();
    }
    // The previous sink is remembered because this one is a member and dies with the fixture.
    previous_ = ErrorManager::current()->setSink(&sink);
    GLO.LOGIN_ID = "TESTER";
    GLO.MDT_SYSTEM.clear();
    // Lets a number that was given up be handed out again, which the numbering tests rely on.
    GLO.USE_NUM_POOL = "Y";
    // The buffers are globals, so values left by an earlier test would otherwise leak into the
    // next record.
    INV = {};
    INV_FOJ = {};
    CUSTFILE = {};
    CONTROL = {};
    putControl([](auto&) {});
  }
  void TearDown() override { ErrorManager::current()->setSink(previous_); }

  template <class F>
  void putControl(F&& fill) {
    // Deleting first keeps a single control record, so a test may call this again to replace the
    // one from SetUp.
    runOk("DELETE FROM control");
    CONTROL = {};
    CONTROL.REC_NO = 1;
    fill(CONTROL);
    ASSERT_EQ(ACCESS_CONTROL.add(), 0) << ACCESS_CONTROL.errorText();
  }
  template <class F>
  void putClient(const char* code, F&& fill) {
    CUSTFILE = {};
    CUSTFILE.CLIENT_CODE = code;
    CUSTFILE.STATUS = "A";
    CUSTFILE.CREDIT_LIMIT = 999999;
    // The fill runs after the defaults, so a test can override any of them, the active status and
    // the high credit limit included.
    fill(CUSTFILE);
    ASSERT_EQ(ACCESS_CUSTFILE.add(), 0) << ACCESS_CUSTFILE.errorText();
  }
  // A stored job in operations; INV holds it as read back by its key.
  template <class F>
  void putJob(std::uint32_t jobNo, F&& fill) {
    INV = {};
    INV.JOB_NO = jobNo;
    INV.CLIENT_CODE = "ACME";
    INV.JOB_DATE = day(2026, 3, 2);
    INV.TO_ACTION = "D";
    INV.JOB_SOURCE = "Local";
    fill(INV);
    ASSERT_EQ(ACCESS_INV.add(), 0) << ACCESS_INV.errorText();
    loadJob(jobNo);
  }
  void loadJob(std::uint32_t jobNo) {
    // Clearing first leaves only the key in the buffer, so a failed read cannot pass off an
    // earlier job's fields as this one's.
    INV = {};
    INV.JOB_NO = jobNo;
    ASSERT_EQ(ACCESS_INV.tryFetch(dict::INV_Record::JOB_NO_KEY), 0) << ACCESS_INV.errorText();
  }
  template <class F>
  void putLeg(std::uint32_t jobNo, std::uint8_t pos, F&& fill) {
    // Only INV_FOJ is touched; INV keeps whichever job was loaded before.
    INV_FOJ = {};
    INV_FOJ.JOB_NO = jobNo;
    INV_FOJ.POSITION = pos;
    INV_FOJ.TO_ACTION = "D";
    fill(INV_FOJ);
    ASSERT_EQ(ACCESS_INV_FOJ.add(), 0) << ACCESS_INV_FOJ.errorText();
  }
  // The percentage is given as text and converted by dec, which avoids passing it through a
  // floating-point literal.
  void putDriverLine(std::uint32_t jobNo, std::int16_t driver, const char* pct = "0") {
    INV_DRIV = {};
    INV_DRIV.JOB_NO = jobNo;
    INV_DRIV.DRIVER_CODE = driver;
    INV_DRIV.JOB_REVENUE_PERCENT = dec(pct);
    INV_DRIV.STATUS = "A";
    ASSERT_EQ(ACCESS_INV_DRIV.add(), 0) << ACCESS_INV_DRIV.errorText();
  }

  // A current driver (no end date) and a town of the locations file.
  static void putCurrentDriver(std::int16_t driver, const char* name = "Test Driver") {
    runOk("INSERT INTO drivfile (DRIVER_CODE, NAME) VALUES (?, ?)",
          {static_cast<int>(driver), std::string(name)});
  }
  static void putTown(const char* town) {
    runOk("INSERT INTO locfile (LOC) VALUES (?)", {std::string(town)});
  }

  static void runOk(const std::string& sql, const std::vector<db::Param>& params = {}) {
    auto& c = db::Connection::forThread();
    // A fatal assertion returns only from this function; the calling test is marked failed but
    // carries on.
    ASSERT_TRUE(c.execute(sql, params)) << sql << ": " << c.lastError().describe();
  }
  static long long count(const std::string& sql, const std::vector<db::Param>& params = {}) {
    db::Statement st;
    EXPECT_TRUE(st.run(sql, params)) << sql << ": " << st.error().describe();
    EXPECT_TRUE(st.fetch()) << sql;
    // A NULL in the first column comes back as -1, which no COUNT(*) can give.
    return st.integer(1).value_or(-1);
  }
  static std::string text(const std::string& sql, const std::vector<db::Param>& params = {}) {
    db::Statement st;
    EXPECT_TRUE(st.run(sql, params)) << sql << ": " << st.error().describe();
    // A missing row and a NULL value give different marker texts, so a failed comparison shows
    // which of them happened.
    if (!st.fetch()) return "<no row>";
    return st.text(1).value_or("<null>");
  }

  RecordingSink sink;

 private:
  MessageSink* previous_ = nullptr;
};

}  // namespace vok::test
