// A database server that restarts under a running program: the thread whose connection
// was open connects again and prepares its statements again, without a word when the
// server is back; while it is not, the operator is asked once ("The database server
// cannot be reached. Please try again.") per loss, not per statement, and Retry goes on; a
// thread without windows tries again on its own; a transaction that was open is reported
// failed and nothing of it is kept. The server here is the test's own, killed with SIGKILL.
#include <condition_variable>
#include <mutex>
#include <thread>

#include "jobs/booking/windows/booking_windows.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/table/schema.h"
#include "platform/ui/request.h"
#include "platform/ui/window_manager.h"
#include "tests/jobs_booking/window_test_support.h"
#include "tests/support/private_database.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using namespace vok::test;

namespace {

constexpr const char* kUnreachable = "The database server cannot be reached. Please try again.";

PrivateDatabase database;
PrivateServer* server = nullptr;

// The suite's own server, made for the suite only: the other files of the test program
// share the ordinary test database and must not see this one.
class PrivateServerDatabase {
 public:
  void SetUp() {
    ini_ = privateIni("server_restart");
    database.open("vokrestart");
    server = database.server();
    installMessageWindows();
  }
  void TearDown() {
    database.close();
    server = nullptr;
    std::filesystem::remove(ini_);
  }

 private:
  std::filesystem::path ini_;
};

PrivateServerDatabase privateDatabase;

void restartServer() {
  server->kill();
  ASSERT_TRUE(server->start()) << server->problem();
}

class ServerRestart : public BookingWindowTest {
 protected:
  static void SetUpTestSuite() { privateDatabase.SetUp(); }
  static void TearDownTestSuite() { privateDatabase.TearDown(); }
  int shown(std::string_view text) const {
    int n = 0;
    for (const auto& m : script.messages())
      if (m.text.find(text) != std::string::npos) ++n;
    return n;
  }
};

// The clerk starts the server again while the question is on the screen, then answers.
class ServerStartedWhileAsked : public DialogScript {
 public:
  unsigned message(const ui::MessageRequest& r) override {
    if (r.text == kUnreachable && !server->running()) {
      EXPECT_TRUE(server->start()) << server->problem();
    }
    return DialogScript::message(r);
  }
};

// A server that restarted while the form stood open is back when the form saves: the
// thread connects again without a word. One still down is asked about once, and Retry
// saves on the same window.
TEST_F(ServerRestart, JobSavedOnTheSameWindowOnceTheServerIsBack) {
  struct Case {
    const char* what;
    bool downAtSave;
    int asked;
  } cases[] = {{"restarted while the form was open", false, 0}, {"still down at the save", true, 1}};
  int jobNo = 8010;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    putJob(++jobNo, [](auto&) {});
    putLeg(jobNo, 10, [](auto& l) { l.TO_LOC = "EAST"; });
    ServerStartedWhileAsked clerk;
    ui::setEventSource(&clerk);
    clerk.answerAlways(kUnreachable, Button::Retry)
        .expectWindow("Changing a Job Record")
        .check([&](Window&) {
          server->kill();
          if (!c.downAtSave) {
            ASSERT_TRUE(server->start()) << server->problem();
          }
        })
        .type("INV:TO_TIME", "16:45")
        .press("&OK");
    INV = {};
    INV.JOB_NO = jobNo;
    ASSERT_EQ(ACCESS_INV.tryFetch(dict::INV_Record::JOB_NO_KEY), 0);
    GLOBALREQUEST = request::Change;
    UPDATEINVSTD();
    ui::setEventSource(&script);
    EXPECT_TRUE(clerk.problems().empty()) << ::testing::PrintToString(clerk.problems());
    EXPECT_TRUE(clerk.finished());
    EXPECT_EQ(GLOBALRESPONSE, response::Completed);
    int asked = 0;
    for (const auto& m : clerk.messages()) {
      asked += m.text == kUnreachable;
      EXPECT_EQ(m.text.find("SQLSTATE"), std::string::npos) << m.text;  // one clear message, no driver text
      EXPECT_NE(m.caption, "Database Error") << m.text;
    }
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(text("SELECT TIME_FORMAT(TO_TIME, '%H:%i') FROM inv WHERE JOB_NO = " + std::to_string(jobNo)),
              "16:45");
  }
}

TEST_F(ServerRestart, CancelFailsTheSaveAndTheNextTryWorks) {
  putJob(8002, [](auto&) {});
  bool down = false;
  script.answerAlways(kUnreachable, Button::Cancel)
      .expectWindow("Changing a Job Record")
      .check([&](Window&) {
        server->kill();
        down = true;
      })
      .type("INV:TO_TIME", "09:15")
      .press("&OK")
      // The form's check of the client could not read it: it offers the client list.
      // The operator closes it; the server is back; OK again saves.
      .expectWindow("Select Client")
      .check([&](Window&) {
        ASSERT_TRUE(server->start()) << server->problem();
        down = false;
      })
      .press("Cancel")
      .expectWindow("Changing a Job Record")
      .press("&OK");
  GLOBALREQUEST = request::Change;
  UPDATEINVSTD();
  EXPECT_FALSE(down);
  EXPECT_TRUE(script.finished());
  EXPECT_GE(shown(kUnreachable), 1);
  for (const auto& m : script.messages()) EXPECT_EQ(m.text.find("SQLSTATE"), std::string::npos) << m.text;
  EXPECT_EQ(GLOBALRESPONSE, response::Completed);
  EXPECT_EQ(text("SELECT TIME_FORMAT(TO_TIME, '%H:%i') FROM inv WHERE JOB_NO = 8002"), "09:15");
}

// A window whose timer reads while the server is down asks once, not on every tick:
// after Cancel its reads fail without a word; once the server is back they work again
// on their own, and a later loss is told again, once.
TEST_F(ServerRestart, OnePromptPerLossNotOnePerStatement) {
  struct Ticker : WindowManager {
    using WindowManager::WindowManager;
    int reads = 0, failures = 0;
    int takeTimer() override {
      db::Statement st;
      if (st.run("SELECT 1") && st.fetch())
        ++reads;
      else
        ++failures;
      return Level::Benign;
    }
  };
  Window w("Ticker", {0, 0, 100, 50});
  w.timer = 5;
  Control& close = w.button("Close", "Close");
  Ticker ticker("Ticker", w);
  ticker.setCancelControl(&close);
  int readsAtStart = 0, failuresWhileDown = 0;
  script.answerAlways(kUnreachable, Button::Cancel)
      .expectWindow("Ticker")
      .idle(std::chrono::milliseconds(400))
      .check([&](Window&) {
        readsAtStart = ticker.reads;
        server->kill();
      })
      .idle(std::chrono::milliseconds(1500))
      .check([&](Window&) {
        failuresWhileDown = ticker.failures;
        EXPECT_EQ(shown(kUnreachable), 1);
        ASSERT_TRUE(server->start()) << server->problem();
      })
      .idle(std::chrono::milliseconds(1500))
      .check([&](Window&) {
        EXPECT_GT(ticker.reads, readsAtStart);
        server->kill();
      })
      .idle(std::chrono::milliseconds(1500))
      .check([&](Window&) {
        EXPECT_EQ(shown(kUnreachable), 2);
        ASSERT_TRUE(server->start()) << server->problem();
      })
      .press("Close");
  ticker.run();
  expectCleanRun();
  EXPECT_GT(readsAtStart, 0);
  EXPECT_GT(failuresWhileDown, 3);  // many statements failed; one prompt
}

TEST_F(ServerRestart, ThreadWithoutWindowsReconnectsAndPreparesAgainOnItsOwn) {
  putJob(8003, [](auto& j) { j.POD_NAME = "Kim"; });
  std::mutex m;
  std::condition_variable cv;
  int phase = 0;  // 1: the worker has prepared its statements; 2: the server restarted
  std::string afterRestart, carrier, lostTransaction;
  std::thread worker([&] {
    db::Statement st;
    EXPECT_TRUE(st.prepare("SELECT POD_NAME FROM inv WHERE JOB_NO = ?"));
    EXPECT_TRUE(st.execute({8003}) && st.fetch());
    st.closeCursor();
    EXPECT_EQ(ACCESS_INV.sendSql("SELECT * FROM inv WHERE JOB_NO = ?", {8003}), 0);
    db::Transaction tx;
    EXPECT_TRUE(tx.ok());
    EXPECT_TRUE(db::Connection::forThread().execute("UPDATE inv SET POD_NAME = 'Lost' WHERE JOB_NO = 8003"));
    {
      std::unique_lock lock(m);
      phase = 1;
      cv.notify_all();
      cv.wait_for(lock, std::chrono::minutes(3), [&] { return phase == 2; });
    }
    // The open transaction died with the server: its next statement and its commit fail.
    EXPECT_FALSE(
        db::Connection::forThread().execute("UPDATE inv SET BOOKED_BY = 'Half' WHERE JOB_NO = 8003"));
    EXPECT_FALSE(tx.commit());
    lostTransaction = tx.error().message;
    // Outside it, the prepared statement and the carrier work again.
    if (st.execute({8003}) && st.fetch()) afterRestart = st.text(1).value_or("");
    INV = {};
    if (ACCESS_INV.sendSql("SELECT * FROM inv WHERE JOB_NO = ?", {8003}) == 0 && ACCESS_INV.nextRow() == 0)
      carrier = INV.POD_NAME.clip();
  });
  {
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::minutes(3), [&] { return phase == 1; }));
  }
  restartServer();
  {
    std::lock_guard lock(m);
    phase = 2;
  }
  cv.notify_all();
  worker.join();
  EXPECT_EQ(afterRestart, "Kim");
  EXPECT_EQ(carrier, "Kim");
  EXPECT_NE(lostTransaction.find("transaction"), std::string::npos) << lostTransaction;
  EXPECT_EQ(text("SELECT CONCAT(POD_NAME, '/', BOOKED_BY) FROM inv WHERE JOB_NO = 8003"), "Kim/");
}

}  // namespace
