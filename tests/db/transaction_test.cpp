// The scoped transaction, the restore of autocommit after a transaction ends, and the
// gate's classification of lost connections, on the real server.
#include "platform/db/transaction.h"

#include <gtest/gtest.h>

#include "platform/db/connection.h"
#include "platform/db/fault_injection.h"
#include "platform/db/statement.h"
#include "tests/support/test_db.h"

using namespace vok;

namespace {

class TransactionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { database = new test::TestDatabase("transaction"); }
  static void TearDownTestSuite() { delete database; }
  void SetUp() override {
    ASSERT_TRUE(database->ready()) << database->problem();
    auto& c = db::Connection::forThread();
    ASSERT_TRUE(c.execute("DROP TABLE IF EXISTS t"));
    ASSERT_TRUE(c.execute("CREATE TABLE t (id INT PRIMARY KEY) ENGINE=InnoDB"));
  }
  static long long rows() {
    db::Statement st;
    EXPECT_TRUE(st.run("SELECT COUNT(*) FROM t"));
    EXPECT_TRUE(st.fetch());
    return st.integer(1).value_or(-1);
  }
  // What another connection sees: only committed rows.
  static long long committedRows() {
    db::Connection other;
    EXPECT_TRUE(other.connect(database->connectionString()));
    db::Statement st(other);
    EXPECT_TRUE(st.run("SELECT COUNT(*) FROM t"));
    EXPECT_TRUE(st.fetch());
    return st.integer(1).value_or(-1);
  }
  static long long serverValue(const char* sql) {
    db::Statement st;
    EXPECT_TRUE(st.run(sql)) << st.error().describe();
    EXPECT_TRUE(st.fetch());
    return st.integer(1).value_or(-1);
  }
  static test::TestDatabase* database;
};
test::TestDatabase* TransactionTest::database = nullptr;

TEST_F(TransactionTest, CommitKeepsAndLeavingScopeUndoes) {
  auto& c = db::Connection::forThread();
  {
    db::Transaction tx;
    ASSERT_TRUE(tx.ok());
    ASSERT_TRUE(c.execute("INSERT INTO t VALUES (1)"));
    ASSERT_TRUE(tx.commit());
  }
  {
    db::Transaction tx;
    ASSERT_TRUE(tx.ok());
    ASSERT_TRUE(c.execute("INSERT INTO t VALUES (2)"));
    EXPECT_EQ(committedRows(), 1);
  }  // no commit: rolled back
  EXPECT_FALSE(c.inTransaction());
  EXPECT_EQ(rows(), 1);
  EXPECT_EQ(serverValue("SELECT @@autocommit"), 1);
}

TEST_F(TransactionTest, InsideACallersTransactionItIsASavepoint) {
  auto& c = db::Connection::forThread();
  db::Transaction outer;
  ASSERT_TRUE(outer.ok());
  ASSERT_TRUE(c.execute("INSERT INTO t VALUES (1)"));
  {
    db::Transaction inner;
    ASSERT_TRUE(inner.ok());
    EXPECT_TRUE(inner.joined());
    ASSERT_TRUE(c.execute("INSERT INTO t VALUES (2)"));
  }  // only the inner work is undone
  {
    db::Transaction inner;
    ASSERT_TRUE(c.execute("INSERT INTO t VALUES (3)"));
    ASSERT_TRUE(inner.commit());  // released: still part of the outer transaction
  }
  EXPECT_TRUE(c.inTransaction());
  EXPECT_EQ(committedRows(), 0);
  ASSERT_TRUE(outer.commit());
  EXPECT_EQ(committedRows(), 2);
}

TEST_F(TransactionTest, AFailedCommitIsReportedAndTheWorkUndone) {
  auto& c = db::Connection::forThread();
  db::Transaction tx;
  ASSERT_TRUE(tx.ok());
  ASSERT_TRUE(c.execute("INSERT INTO t VALUES (1)"));
  tx.rollback();
  EXPECT_FALSE(tx.commit());  // a transaction that was rolled back cannot be committed
  EXPECT_TRUE(tx.error().failed());
  EXPECT_EQ(rows(), 0);
}

// When autocommit cannot be switched back on after a commit, the thread must not run
// its later statements in one transaction that is never committed: the connection is
// made afresh. The driver cannot be made to refuse on demand, so the gate is told to
// take the call as failed.
TEST_F(TransactionTest, AutocommitNotRestoredResetsTheConnection) {
  auto& c = db::Connection::forThread();
  long long before = serverValue("SELECT CONNECTION_ID()");
  for (bool commit : {true, false}) {
    SCOPED_TRACE(commit ? "commit" : "rollback");
    ASSERT_TRUE(c.begin());
    ASSERT_TRUE(c.execute("INSERT INTO t VALUES (?)", {commit ? 1 : 2}));
    db::failNextCall(db::kRestoreAutocommit, {"HY000", 2013, "lost", db::ErrorKind::Connection});
    EXPECT_TRUE(commit ? c.commit() : c.rollback());  // the transaction itself did end
    EXPECT_FALSE(c.inTransaction());
    ASSERT_TRUE(c.execute("INSERT INTO t VALUES (?)", {commit ? 10 : 20}));
    EXPECT_EQ(serverValue("SELECT @@autocommit"), 1);
    EXPECT_EQ(serverValue("SELECT @@in_transaction"), 0);
    EXPECT_NE(serverValue("SELECT CONNECTION_ID()"), before);
    before = serverValue("SELECT CONNECTION_ID()");
  }
  EXPECT_EQ(committedRows(), 3);  // 1, 10 and 20; 2 was rolled back
}

TEST(LostConnection, ClassifiedBySqlStateAndNativeCode) {
  struct Case {
    const char* state;
    int native;
    bool lost;
  };
  const Case cases[] = {
      {"08S01", 2013, true},  {"HY000", 2006, true},  {"HY000", 2013, true},  {"08003", 0, true},
      {"08001", 2002, true},  {"HY000", 1927, true},  {"HY000", 4031, true},  {"28000", 1045, false},
      {"42000", 1049, false}, {"23000", 1062, false}, {"HY000", 1205, false}, {"42S02", 1146, false},
  };
  for (const auto& k : cases) {
    db::DbError e{k.state, k.native, "x", db::classify(k.state, k.native)};
    EXPECT_EQ(db::connectionLost(e), k.lost) << k.state << " " << k.native;
  }
}

}  // namespace
