// A job save whose connection is lost part-way (killed while its insert waits for a
// lock): the save is refused in plain words, and the same window's next OK saves
// the job under the number it showed; Cancel instead gives that number back. Before, the
// lost transaction stayed marked on the thread and every later save or number failed.
#include <atomic>
#include <chrono>
#include <thread>

#include "jobs/booking/windows/booking_windows.h"
#include "platform/db/statement.h"
#include "platform/ui/request.h"
#include "platform/ui/window.h"
#include "tests/jobs_booking/booking_fixture.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using namespace vok::test;

static auto* const lostSaveTestEnv = ::testing::AddGlobalTestEnvironment(new UiDatabase("lost_save"));

namespace {

constexpr const char* kNotSaved = "The job could not be saved";

// Holds the new job's place in the jobs table from another connection; when the save's
// insert waits for it, the save's connection is killed (as a server restart would end
// it) and the place let go.
class SaveCutter {
 public:
  void arm() {
    ASSERT_TRUE(holder_.connect(db::Connection::defaultConnectionString()));
    ASSERT_TRUE(holder_.begin());
    db::Statement hold(holder_);
    // The new job's number is held (a gap lock where its row will go): its insert waits.
    ASSERT_TRUE(hold.run("SELECT JOB_NO FROM inv WHERE JOB_NO = 6001 FOR UPDATE"));
    hold.closeCursor();
    watcher_ = std::thread([this] { cutWhenWaiting(); });
  }
  void join() {
    if (watcher_.joinable()) watcher_.join();
  }
  bool cut() const { return cut_; }

 private:
  void cutWhenWaiting() {
    db::Connection admin;
    if (!admin.connect(db::Connection::defaultConnectionString())) return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!cut_ && std::chrono::steady_clock::now() < until) {
      db::Statement waiting(admin);
      // The save's insert waiting on the held place: the one statement of this
      // database running for a while.
      if (waiting.run("SELECT ID FROM information_schema.PROCESSLIST WHERE ID <> CONNECTION_ID() AND DB = "
                      "DATABASE() AND COMMAND <> 'Sleep' AND INFO IS NOT NULL AND TIME_MS > 300") &&
          waiting.fetch()) {
        const long long id = waiting.integer(1).value_or(0);
        waiting.closeCursor();
        cut_ = admin.execute("KILL CONNECTION " + std::to_string(id));
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    (void)holder_.rollback();
  }
  db::Connection holder_;
  std::thread watcher_;
  std::atomic<bool> cut_{false};
};

class LostSave : public BookingTest {
 protected:
  void SetUp() override {
    BookingTest::SetUp();
    ErrorManager::current()->setSink(nullptr);
    installMessageWindows();
    previous_ = setEventSource(&script);
    putClient("ACME", [](auto& c) { c.NAME = "Acme Freight"; });
    runOk("INSERT INTO counters (COUNTER_NAME, LAST_NUM_USED) VALUES ('INV', 6000)");
  }
  void TearDown() override {
    cutter.join();
    setEventSource(previous_);
    BookingTest::TearDown();
  }
  ScriptedEventSource& typeNewJob() {
    return script.expectWindow("Adding a Job Record")
        .check([](Window&) { EXPECT_EQ(INV.JOB_NO, 6001u); })
        .type("INV:CLIENT_CODE", "ACME")
        .press("INV:QUOTED_JOB")
        .type("INV_CHG_EXFUEL", "100.00")
        .type("INV:JOB_DATE", "02/03/2026")
        .check([this](Window&) { cutter.arm(); })
        .press("&OK")
        .answer("Save it as it is?", Button::Yes)  // a quoted job, no address or weight
        .answer(kNotSaved, Button::Ok)
        .check([this](Window&) {
          cutter.join();
          EXPECT_TRUE(cutter.cut());
          EXPECT_EQ(count("SELECT COUNT(*) FROM inv"), 0);
        })
        .expectWindow("Adding a Job Record");
  }
  // Every message the operator saw said what happened in plain words, and the server's
  // being away was asked about at most once.
  void expectPlainMessages() {
    int unreachable = 0;
    for (const auto& m : script.messages()) {
      EXPECT_EQ(m.text.find("SQLSTATE"), std::string::npos) << m.text;
      if (m.text.find("cannot be reached") != std::string::npos) ++unreachable;
    }
    EXPECT_LE(unreachable, 1);
  }
  ScriptedEventSource script;
  SaveCutter cutter;

 private:
  EventSource* previous_ = nullptr;
};

TEST_F(LostSave, TheNextOkSavesTheJobUnderItsNumber) {
  typeNewJob().press("&OK").answer("Save it as it is?", Button::Yes);
  GLOBALREQUEST = request::Insert;
  UPDATEINVSTD();
  EXPECT_TRUE(script.problems().empty()) << ::testing::PrintToString(script.problems());
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(GLOBALRESPONSE, response::Completed);
  expectPlainMessages();
  EXPECT_EQ(text("SELECT CONCAT_WS('/', JOB_NO, CLIENT_CODE, INV_CHG) FROM inv"), "6001/ACME/100.00");
  // A new job after it takes the next number: none was lost or handed out twice.
  script.expectWindow("Adding a Job Record")
      .check([](Window&) { EXPECT_EQ(INV.JOB_NO, 6002u); })
      .press("&Cancel")
      .answer("You have decided not to create the job", Button::Ok);
  GLOBALREQUEST = request::Insert;
  UPDATEINVSTD();
  EXPECT_TRUE(script.finished());
}

TEST_F(LostSave, CancelAfterItGivesTheNumberBack) {
  typeNewJob().press("&Cancel").answer("You have decided not to create the job", Button::Ok);
  GLOBALREQUEST = request::Insert;
  UPDATEINVSTD();
  EXPECT_TRUE(script.problems().empty()) << ::testing::PrintToString(script.problems());
  EXPECT_TRUE(script.finished());
  expectPlainMessages();
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv"), 0);
  EXPECT_EQ(text("SELECT CONCAT_WS('/', COUNTER_NAME, UNUSED_NUMBER) FROM unused_num_pool"), "INV/6001");
}

}  // namespace
