// Named locks of the server across a lost connection, on the real server: a connection
// that holds one outlives the server's idle time-out; when the server ends it all the
// same, the connection made again takes its locks back before anything else runs, and
// when another connection took one meanwhile, the thread's work fails until it lets go of
// the lost lock (or, for a lock taken with a notice, only that lock's work stops).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/db/connection.h"
#include "platform/db/database_lock.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "tests/support/test_db.h"

using namespace vok;

namespace {

constexpr const char* kName = "vok.test.lock.";

class NamedLockTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { database = new test::TestDatabase("named_lock"); }
  static void TearDownTestSuite() { delete database; }
  void SetUp() override {
    ASSERT_TRUE(database->ready()) << database->problem();
    auto& c = db::Connection::forThread();
    ASSERT_TRUE(c.execute("DROP TABLE IF EXISTS t"));
    ASSERT_TRUE(c.execute("CREATE TABLE t (id INT PRIMARY KEY) ENGINE=InnoDB"));
    ASSERT_TRUE(other.connect(database->connectionString()));
  }
  static long long idOf(db::Connection& c) {
    db::Statement id(c);
    if (!id.run("SELECT CONNECTION_ID()") || !id.fetch()) return 0;
    const long long n = id.integer(1).value_or(0);
    id.closeCursor();
    return n;
  }
  // Ends this thread's connection from another one, as the server's idle time-out does.
  void killThisThreadsConnection() {
    const long long mine = idOf(db::Connection::forThread());
    ASSERT_NE(mine, 0);
    ASSERT_TRUE(other.execute("KILL CONNECTION " + std::to_string(mine)));
  }
  // The connection that holds the lock `name` now (0: none).
  long long holderOf(const std::string& name) {
    db::Statement st(other);
    if (!st.run("SELECT COALESCE(IS_USED_LOCK(CONCAT(?, DATABASE())), 0)", {name}) || !st.fetch()) return -1;
    const long long n = st.integer(1).value_or(-1);
    st.closeCursor();
    return n;
  }
  std::string rows() {
    db::Statement st(other);
    if (!st.run("SELECT COALESCE(GROUP_CONCAT(id ORDER BY id), '') FROM t") || !st.fetch()) return "?";
    return st.text(1).value_or("?");
  }
  static test::TestDatabase* database;
  db::Connection other;  // another program's connection
};
test::TestDatabase* NamedLockTest::database = nullptr;

TEST_F(NamedLockTest, AConnectionMadeAgainTakesItsLocksBackFirst) {
  auto& c = db::Connection::forThread();
  db::DatabaseLock lock(kName, 0);
  ASSERT_TRUE(lock.held());
  const unsigned connects = c.connectCount();
  killThisThreadsConnection();
  // The thread's next statement connects again without a word, and the lock is its own
  // again before that statement runs.
  db::Statement st;
  ASSERT_TRUE(st.run("SELECT COALESCE(IS_USED_LOCK(CONCAT(?, DATABASE())), 0) = CONNECTION_ID()", {kName}));
  ASSERT_TRUE(st.fetch());
  EXPECT_EQ(st.integer(1), 1);
  st.closeCursor();
  EXPECT_EQ(c.connectCount(), connects + 1);
  EXPECT_TRUE(lock.held());
  EXPECT_FALSE(lock.lost());
  EXPECT_EQ(lock.takenBack(), 1u);  // another may have held it in the gap
  // The session made again is kept from idling out too, while it holds the lock.
  db::Statement timeout;
  ASSERT_TRUE(timeout.run("SELECT @@SESSION.wait_timeout > @@GLOBAL.wait_timeout") && timeout.fetch());
  EXPECT_EQ(timeout.integer(1), 1);
  timeout.closeCursor();
  // Another program cannot have it meanwhile.
  EXPECT_EQ(other.takeNamedLock(kName, 0), 0u);
  EXPECT_EQ(holderOf(kName), idOf(c));
}

TEST_F(NamedLockTest, ALockAnotherTookMeanwhileFailsTheWorkUntilItIsLetGo) {
  auto& c = db::Connection::forThread();
  {
    db::DatabaseLock lock(kName, 0);
    ASSERT_TRUE(lock.held());
    killThisThreadsConnection();
    // Another program takes the lock once the server has ended the killed session.
    const unsigned others = other.takeNamedLock(kName, 10);
    ASSERT_NE(others, 0u);
    // The thread's next statement connects again, and fails: the lock is another's.
    db::Statement st;
    EXPECT_FALSE(st.run("SELECT 1"));
    EXPECT_EQ(st.error().kind, db::ErrorKind::LockTaken);
    EXPECT_TRUE(lock.lost());
    EXPECT_FALSE(lock.held());
    // So does every later statement and work of the thread: nothing of it is written.
    EXPECT_FALSE(c.execute("INSERT INTO t VALUES (1)"));
    const db::Outcome work = db::runWork([](db::Work& w) { w.run("INSERT INTO t VALUES (2)"); });
    EXPECT_FALSE(work.done);
    EXPECT_EQ(work.message,
              "The connection to the database server was lost, and what this work held is held by another "
              "user now; nothing of this work was saved.");
    db::DatabaseLock second("vok.test.second.", 0);
    EXPECT_FALSE(second.held());
    EXPECT_EQ(rows(), "");
  }
  // The lock was let go: the thread goes on, and the lock stays the other program's.
  EXPECT_TRUE(c.execute("INSERT INTO t VALUES (3)"));
  EXPECT_EQ(rows(), "3");
  EXPECT_EQ(holderOf(kName), idOf(other));
  db::DatabaseLock again(kName, 0);
  EXPECT_FALSE(again.held());
}

// The server ends sessions idle for longer than their idle time-out (one second here, for
// this session only). One that holds a named lock is kept: the lock stays its own while
// it idles; once let go, the session's own time-out is back.
TEST_F(NamedLockTest, AConnectionHoldingALockOutlivesTheServersIdleTimeOut) {
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(c.execute("SET SESSION wait_timeout = 1"));
  const long long mine = idOf(c);
  const unsigned connects = c.connectCount();
  {
    db::DatabaseLock lock(kName, 0);
    ASSERT_TRUE(lock.held());
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_EQ(holderOf(kName), mine);
  }
  EXPECT_EQ(idOf(c), mine);
  EXPECT_EQ(c.connectCount(), connects);
  db::Statement timeout;
  ASSERT_TRUE(timeout.run("SELECT @@SESSION.wait_timeout") && timeout.fetch());
  EXPECT_EQ(timeout.integer(1), 1);
  timeout.closeCursor();
  ASSERT_TRUE(c.execute("SET SESSION wait_timeout = @@GLOBAL.wait_timeout"));
}

// A lock taken with a notice: found another's when the connection is made again, its
// notice is told before the statement that made the connection runs, and the thread's
// other statements go on; the lock is lost, and taken back no more.
TEST_F(NamedLockTest, ALockWithANoticeStopsOnlyItsOwnWork) {
  auto& c = db::Connection::forThread();
  std::vector<std::string> heard;
  db::DatabaseLock lock(kName, 0, [&] { heard.push_back("lost; rows: " + rows()); });
  ASSERT_TRUE(lock.held());
  EXPECT_EQ(lock.takenBack(), 0u);
  killThisThreadsConnection();
  const unsigned others = other.takeNamedLock(kName, 10);
  ASSERT_NE(others, 0u);
  ASSERT_TRUE(c.execute("INSERT INTO t VALUES (1)"));
  EXPECT_EQ(heard, (std::vector<std::string>{"lost; rows: "}));
  EXPECT_TRUE(lock.lost());
  EXPECT_EQ(lock.takenBack(), 0u);
  EXPECT_EQ(rows(), "1");
  EXPECT_EQ(holderOf(kName), idOf(other));
}

}  // namespace
