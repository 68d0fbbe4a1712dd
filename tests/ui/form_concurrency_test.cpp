// Two operators, one record: the record form writes only what its operator changed,
// over the row it opened, and refuses to save over another operator's change of the
// same values, showing the row again as it is now. The other operator works through a
// connection of its own, on a thread of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "dictionary/tables/service.h"
#include "platform/base/text_util.h"
#include "platform/ui/request.h"
#include "tests/ui/service_rows.h"
#include "tests/ui/service_windows.h"
#include "tests/ui/table_rows.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using V = std::vector<std::string>;

static auto* const formConcurrencyTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("ui_form_concurrency"));

namespace {

constexpr const char* kChanged =
    "This record was changed by another user. Your changes were not saved; the record will be shown again as "
    "it is now.";

// `sql` run by another operator, through another connection.
void otherOperator(const std::string& sql) {
  std::thread other([&sql] { test::exec(sql); });
  other.join();
}

constexpr const char* kHeld =
    "Another user holds this record; nothing of this work was saved. Please try again.";

V storedService() { return test::rowsOf("SELECT SERVICE, DESCR, CHANNEL_NUM1, CUB_CONV FROM service"); }

ScriptedEventSource::Check shows(const char* descr, const char* channel) {
  return [descr, channel](Window& w) {
    EXPECT_EQ(clip(w["SER:DESCR"].value), descr);
    EXPECT_EQ(clip(left(w["SER:CHANNEL_NUM1"].value)), channel);
  };
}

class FormConcurrency : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    putLocal();
  }
  static void putLocal() {
    test::emptyTables({"SERVICE"});
    test::addService("LOC", "Local");
  }
  // Opens the form on LOC for a change, as the list does, driven by `s`.
  void changeLocal(ScriptedEventSource& s) {
    setEventSource(&s);
    SERVICE.SERVICE = "LOC";
    ASSERT_EQ(ACCESS_SERVICE.open(), 0);
    ASSERT_EQ(ACCESS_SERVICE.fetch(SERVICE.BY_SERVICE), 0);
    GLOBALREQUEST = request::Change;
    test::UpdateSERVICE();
    ACCESS_SERVICE.close();
    setEventSource(&script);
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    EXPECT_TRUE(s.finished());
  }
};

TEST_F(FormConcurrency, OnlyChangedColumnsAreWrittenAndAClashIsRefusedUntilReloaded) {
  struct Case {
    const char* name;
    const char* other;  // what the other operator does while the form is open
    V stored;           // after the first OK
    bool refused;
  };
  for (const Case& c : {
           Case{"another column changed", "UPDATE service SET CHANNEL_NUM1 = 3, CUB_CONV = 250",
                V{"LOC|Mine|3|250"}, false},
           Case{"the same column changed to the same value", "UPDATE service SET DESCR = 'Mine'",
                V{"LOC|Mine|0|0"}, false},
           Case{"the same column changed", "UPDATE service SET DESCR = 'Theirs', CHANNEL_NUM1 = 3",
                V{"LOC|Theirs|3|0"}, true},
       }) {
    SCOPED_TRACE(c.name);
    putLocal();
    ScriptedEventSource s;
    s.expectWindow("Record Will Be Changed")
        .type("SER:DESCR", "Mine")
        .check([&](Window&) { otherOperator(c.other); })
        .press("&OK");
    if (c.refused) {
      s.answer(kChanged, Button::Ok)
          .check([&](Window& w) {
            EXPECT_EQ(storedService(), c.stored);  // nothing of the form's was written
            EXPECT_EQ(w.focus, w["SER:SERVICE"].id);
          })
          .check(shows("Theirs", "3"))
          .type("SER:DESCR", "Mine after all")
          .press("&OK");
    }
    changeLocal(s);
    EXPECT_EQ(GLOBALRESPONSE, response::Completed);
    EXPECT_EQ(storedService(), c.refused ? V{"LOC|Mine after all|3|0"} : c.stored);
    const auto messages = s.messages();
    ASSERT_EQ(messages.size(), c.refused ? 1u : 0u);
    if (c.refused) {
      EXPECT_EQ(messages[0].caption, "Record Changed");
      EXPECT_EQ(messages[0].text, kChanged);
    }
  }
}

TEST_F(FormConcurrency, ARowDeletedMeanwhileIsSaidToBeGone) {
  script.type("SER:DESCR", "Mine")
      .check([](Window&) { otherOperator("DELETE FROM service"); })
      .press("&OK")
      .answer("Record Deleted", Button::Ok);
  changeLocal(script);
  EXPECT_EQ(GLOBALRESPONSE, response::Cancelled);
  EXPECT_TRUE(storedService().empty());
}

// The other operator's transaction has changed the row but not yet committed when the
// form saves: the form's read of the row waits for it, so it sees the change and
// refuses, where an unlocked read would have seen the old value and overwritten it.
TEST_F(FormConcurrency, TheSaveWaitsForAnotherWritersTransactionAndSeesItsChange) {
  std::atomic<bool> changed{false};
  std::thread other;
  script.type("SER:DESCR", "Mine")
      .check([&](Window&) {
        other = std::thread([&changed] {
          auto& c = db::Connection::forThread();
          const bool begun = c.begin() && c.execute("UPDATE service SET DESCR = 'Theirs'");
          changed = true;
          ASSERT_TRUE(begun) << c.lastError().describe();
          // Commit once the form's save is waiting for this transaction's lock.
          const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
          bool waiting = false;
          while (!waiting && std::chrono::steady_clock::now() < until) {
            waiting = test::column(
                          "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID <> CONNECTION_ID() "
                          "AND DB = DATABASE() AND INFO LIKE '%FOR UPDATE%'") != V{"0"};
            std::this_thread::yield();
          }
          EXPECT_TRUE(waiting);
          ASSERT_TRUE(c.commit());
        });
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!changed && std::chrono::steady_clock::now() < until) std::this_thread::yield();
        ASSERT_TRUE(changed);
      })
      .press("&OK")
      .answer(kChanged, Button::Ok)
      .check(shows("Theirs", "0"))
      .press("Cancel");
  changeLocal(script);
  if (other.joinable()) other.join();
  EXPECT_EQ(GLOBALRESPONSE, response::Cancelled);
  EXPECT_EQ(storedService(), (V{"LOC|Theirs|0|0"}));
}

// Another operator's transaction holds the very row past the lock wait (a short one in
// this session): the save is told once, in plain words, and the form stays open with
// what was typed, to be saved once the row is free.
TEST_F(FormConcurrency, ARowAnotherUserHoldsIsToldOnceAndTheFormKeepsTheTyping) {
  std::atomic<bool> held{false};
  std::atomic<bool> release{false};
  std::thread other([&] {
    auto& c = db::Connection::forThread();
    const bool ok = c.begin() && c.execute("SELECT * FROM service WHERE SERVICE = 'LOC' FOR UPDATE");
    EXPECT_TRUE(ok) << c.lastError().describe();
    held = true;
    // Held until the form has told it, or long enough for a form that asks again and
    // again to have failed the test.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!release && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    (void)c.rollback();
  });
  while (!held) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  test::exec("SET SESSION innodb_lock_wait_timeout = 1");
  script.type("SER:DESCR", "Mine")
      .press("&OK")
      .answer(kHeld, Button::Ok)
      .check(shows("Mine", "0"))
      .check([&](Window&) {
        EXPECT_EQ(storedService(), (V{"LOC|Local|0|0"}));
        release = true;
        other.join();
      })
      .press("&OK");
  changeLocal(script);
  if (other.joinable()) {
    release = true;
    other.join();
  }
  test::exec("SET SESSION innodb_lock_wait_timeout = DEFAULT");
  EXPECT_EQ(GLOBALRESPONSE, response::Completed);
  EXPECT_EQ(storedService(), (V{"LOC|Mine|0|0"}));
  const auto messages = script.messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, kHeld);
}

// A deadlock made on purpose, with the form's save its victim: the other operator holds a
// shared lock on the row, the save waits for it, and the other then asks for the row
// itself. The other has written more, so the server undoes the save, whose work runs again
// once the other commits: it saves, and tells nothing.
TEST_F(FormConcurrency, ASaveThatIsADeadlocksVictimRunsAgainAndTellsNothing) {
  test::exec("DROP TABLE IF EXISTS deadlock_weight");
  test::exec("CREATE TABLE deadlock_weight (n INT) ENGINE=InnoDB");
  std::atomic<bool> shared{false};
  std::atomic<bool> updated{false};
  std::thread other;
  script.type("SER:DESCR", "Mine")
      .check([&](Window&) {
        other = std::thread([&] {
          auto& c = db::Connection::forThread();
          std::string rows = "INSERT INTO deadlock_weight VALUES (0)";
          for (int i = 1; i < 200; ++i) rows += ", (" + std::to_string(i) + ")";
          const bool begun = c.begin() && c.execute(rows) &&
                             c.execute("SELECT * FROM service WHERE SERVICE = 'LOC' LOCK IN SHARE MODE");
          shared = true;
          ASSERT_TRUE(begun) << c.lastError().describe();
          // Once the save waits for the shared lock, this asks for the row: a deadlock.
          const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
          bool waiting = false;
          while (!waiting && std::chrono::steady_clock::now() < until) {
            waiting = test::column(
                          "SELECT COUNT(*) FROM information_schema.INNODB_TRX WHERE trx_state = 'LOCK WAIT' "
                          "AND trx_query LIKE '%FOR UPDATE%'") != V{"0"};
            if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(150));
          }
          EXPECT_TRUE(waiting);
          const bool changed = c.execute("UPDATE service SET CHANNEL_NUM1 = 3 WHERE SERVICE = 'LOC'");
          EXPECT_TRUE(changed) << c.lastError().describe();
          updated = changed;
          EXPECT_TRUE(c.commit());
        });
        while (!shared) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      })
      .press("&OK");
  changeLocal(script);
  if (other.joinable()) other.join();
  test::exec("DROP TABLE deadlock_weight");
  EXPECT_TRUE(updated) << "the other operator was the victim";
  EXPECT_EQ(GLOBALRESPONSE, response::Completed);
  EXPECT_EQ(storedService(), (V{"LOC|Mine|3|0"}));
  EXPECT_TRUE(script.messages().empty()) << script.messages()[0].text;
}

}  // namespace
