// The ODBC layer on the real server: bound parameters, several cursors at once on one
// connection, transactions, error codes, one connection per thread.
#include "platform/db/connection.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "platform/db/statement.h"
#include "tests/support/test_db.h"

using namespace vok;

// One test database serves the whole suite, while table t is made afresh for each test, so rows
// never carry over from one test to the next. Tests use the connection of the thread they run on,
// the same one SetUp used.
class OdbcTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { database = new test::TestDatabase("odbc"); }
  static void TearDownTestSuite() { delete database; }
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so an unreachable server is
    // reported with its reason rather than as a string of failed queries.
    ASSERT_TRUE(database->ready()) << database->problem();
    auto& c = db::Connection::forThread();
    ASSERT_TRUE(c.execute("DROP TABLE IF EXISTS t"));
    ASSERT_TRUE(c.execute("CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(30), amt DECIMAL(9,2))"));
  }
  // Owned by the suite: created before its first test and deleted after its last. It is static
  // because a new fixture object is built for each test.
  static test::TestDatabase* database;
};
test::TestDatabase* OdbcTest::database = nullptr;

TEST_F(OdbcTest, BoundTextWithQuotesAndNullRoundTrips) {
  auto& c = db::Connection::forThread();
  // The values travel as parameters, so the quotes and the comment mark in the name never become
  // part of the SQL. The amount is bound as text and comes back with the column's two decimals.
  ASSERT_TRUE(c.execute("INSERT INTO t VALUES (?, ?, ?)", {1, "O'Brien \"x\" ;--", "12.50"}));
  ASSERT_TRUE(c.execute("INSERT INTO t VALUES (?, ?, ?)", {2, nullptr, nullptr}));
  db::Statement st;
  ASSERT_TRUE(st.run("SELECT id, name, amt FROM t ORDER BY id"));
  ASSERT_TRUE(st.fetch());
  EXPECT_EQ(st.integer(1), 1);
  EXPECT_EQ(st.text(2), "O'Brien \"x\" ;--");
  EXPECT_EQ(st.text(3), "12.50");
  ASSERT_TRUE(st.fetch());
  EXPECT_EQ(st.text(2), std::nullopt);
  EXPECT_FALSE(st.fetch());
  // A false fetch() alone doesn't tell the end of the rows from an error; this check does.
  EXPECT_FALSE(st.failed());
}

TEST_F(OdbcTest, LikeLiteralMatchesPercentAndUnderscoreLiterally) {
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(c.execute("INSERT INTO t VALUES (1,'100% sure',0),(2,'1000 sure',0),(3,'a_b',0),(4,'axb',0)"));
  // The "%" is added after escaping, so it alone acts as a wildcard. Unescaped, "100%" would match
  // "1000 sure" as well and "a_" would match "axb", giving 2 instead of 1. The checks inside are
  // EXPECT because ASSERT can't be used in a lambda that returns a value.
  auto count = [&](std::string typed) {
    db::Statement st;
    EXPECT_TRUE(st.run("SELECT COUNT(*) FROM t WHERE name LIKE ?", {db::likeLiteral(typed) + "%"}));
    EXPECT_TRUE(st.fetch());
    return *st.integer(1);
  };
  EXPECT_EQ(count("100%"), 1);
  EXPECT_EQ(count("a_"), 1);
  EXPECT_EQ(count("1"), 2);
}

TEST_F(OdbcTest, SecondCursorStaysOpenWhileOtherStatementsWrite) {
  auto& c = db::Connection::forThread();
  for (int i = 1; i <= 50; ++i) ASSERT_TRUE(c.execute("INSERT INTO t VALUES (?, 'n', 1)", {i}));
  ASSERT_TRUE(c.begin());
  db::Statement reader;
  ASSERT_TRUE(reader.run("SELECT id FROM t ORDER BY id"));
  int seen = 0;
  // Every pass runs an update on the connection the reader is still fetching from. The commit
  // waits until the loop is done, as ending a transaction may close open cursors.
  while (reader.fetch()) {
    ++seen;
    ASSERT_TRUE(c.execute("UPDATE t SET amt = amt + 1 WHERE id = ?", {*reader.integer(1)}));
  }
  EXPECT_FALSE(reader.failed()) << reader.error().describe();
  ASSERT_TRUE(c.commit());
  EXPECT_EQ(seen, 50);
  db::Statement sum;
  ASSERT_TRUE(sum.run("SELECT SUM(amt) FROM t"));
  ASSERT_TRUE(sum.fetch());
  // Each of the 50 rows goes from 1 to 2, so a lost or repeated update would show in the total.
  EXPECT_EQ(sum.text(1), "100.00");
}

TEST_F(OdbcTest, RollbackLeavesNothingAndTextWordsMapToTransactions) {
  auto& c = db::Connection::forThread();
  // Transaction words sent as plain SQL must also change the connection's own state, or
  // inTransaction() would disagree with the server.
  ASSERT_TRUE(c.execute("START TRANSACTION"));
  EXPECT_TRUE(c.inTransaction());
  ASSERT_TRUE(c.execute("INSERT INTO t VALUES (1,'a',0)"));
  ASSERT_TRUE(c.execute("ROLLBACK"));
  EXPECT_FALSE(c.inTransaction());
  db::Statement st;
  ASSERT_TRUE(st.run("SELECT COUNT(*) FROM t"));
  ASSERT_TRUE(st.fetch());
  EXPECT_EQ(st.integer(1), 0);
}

TEST_F(OdbcTest, FailuresCarryStateNativeCodeAndKind) {
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(c.execute("INSERT INTO t VALUES (1,'a',0)"));
  // The key 1 is already taken. The error is read straight after each failing call, because the
  // next failure replaces it. State class 23 is the standard's integrity constraint violation.
  EXPECT_FALSE(c.execute("INSERT INTO t VALUES (1,'b',0)"));
  EXPECT_EQ(c.lastError().kind, db::ErrorKind::DuplicateKey);
  EXPECT_EQ(c.lastError().nativeCode, 1062);
  EXPECT_EQ(c.lastError().sqlState.substr(0, 2), "23");
  // DECIMAL(9,2) holds at most 9999999.99; without strict mode the server would clamp the value
  // and report success.
  EXPECT_FALSE(c.execute("INSERT INTO t VALUES (2,'b',12345678901)"));  // strict mode
  EXPECT_EQ(c.lastError().kind, db::ErrorKind::DataError);
  EXPECT_FALSE(c.execute("SELECT * FROM no_such_table"));
  EXPECT_NE(c.lastError().message.find("no_such_table"), std::string::npos);
}

TEST_F(OdbcTest, EachThreadHasItsOwnConnection) {
  std::set<long long> ids;
  std::mutex m;
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&] {
      // ASSERT leaves only this lambda, so a thread that fails adds no id and the count of four
      // below fails too.
      db::Statement st;
      ASSERT_TRUE(st.run("SELECT CONNECTION_ID()")) << st.error().describe();
      ASSERT_TRUE(st.fetch());
      std::lock_guard lock(m);
      ids.insert(*st.integer(1));
    });
  // All threads are joined before ids is read, which is why the read needs no lock.
  for (auto& t : threads) t.join();
  EXPECT_EQ(ids.size(), 4u);
}

// A thread's statement for a text is prepared once and kept for that thread alone; a
// second run closes what the first left open; after its connection was made afresh it
// prepares again on its next use.
TEST_F(OdbcTest, ThreadStatementsArePreparedOncePerThreadAndSurviveANewConnection) {
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(c.execute("INSERT INTO t (id, name) VALUES (1, 'one'), (2, 'two'), (3, 'three')"));
  const std::string text = "SELECT name FROM t WHERE id >= ? ORDER BY id";
  db::Statement& st = db::threadStatement(text);
  // The same text gives the same object, so references to it must expect an earlier run's state.
  EXPECT_EQ(&st, &db::threadStatement(text));
  ASSERT_TRUE(st.execute({1})) << st.error().describe();
  ASSERT_TRUE(st.fetch());
  EXPECT_EQ(st.text(1), "one");  // rows left unread
  ASSERT_TRUE(st.execute({3})) << st.error().describe();
  ASSERT_TRUE(st.fetch());
  EXPECT_EQ(st.text(1), "three");
  EXPECT_FALSE(st.fetch());

  c.disconnect();
  ASSERT_TRUE(st.execute({2})) << st.error().describe();
  ASSERT_TRUE(st.fetch());
  EXPECT_EQ(st.text(1), "two");
  // The row "three" is still unread, and the statement outlives this test, so its cursor is closed
  // by hand.
  st.closeCursor();

  const db::Statement* other = nullptr;
  // The thread has ended by the time of the comparison, so only the address is used and the
  // pointer is never followed.
  std::thread([&] { other = &db::threadStatement(text); }).join();
  EXPECT_NE(other, &st);
}

TEST(OdbcWords, TransactionWordsAreRecognised) {
  using W = db::Connection::TxWord;
  // Case, extra blanks and a closing semicolon don't matter, but the whole text must match:
  // rolling back to a savepoint leaves the transaction open, so it must not count as Rollback.
  EXPECT_EQ(db::Connection::transactionWord(" start   transaction; "), W::Begin);
  EXPECT_EQ(db::Connection::transactionWord("COMMIT"), W::Commit);
  EXPECT_EQ(db::Connection::transactionWord("rollback"), W::Rollback);
  EXPECT_EQ(db::Connection::transactionWord("ROLLBACK TO SAVEPOINT a"), W::None);
  EXPECT_EQ(db::Connection::transactionWord("SELECT 1"), W::None);
}
