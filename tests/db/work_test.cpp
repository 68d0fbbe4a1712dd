// The unit of work on the real server: all or nothing, the first failure kept with its
// statement and told in plain words, a savepoint inside the caller's work, a connection
// killed part-way that leaves the thread free for its next work, and the run again of a
// deadlock victim.
#include "platform/db/work.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/fault_injection.h"
#include "platform/db/statement.h"
#include "tests/support/test_db.h"

using namespace vok;

namespace {

class WorkTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { database = new test::TestDatabase("work"); }
  static void TearDownTestSuite() { delete database; }
  void SetUp() override {
    ASSERT_TRUE(database->ready()) << database->problem();
    auto& c = db::Connection::forThread();
    ASSERT_TRUE(c.execute("DROP TABLE IF EXISTS w"));
    ASSERT_TRUE(c.execute("CREATE TABLE w (id INT PRIMARY KEY, note VARCHAR(4)) ENGINE=InnoDB"));
  }
  // The rows another connection sees: only committed ones.
  static std::string committed() {
    db::Connection other;
    EXPECT_TRUE(other.connect(database->connectionString()));
    db::Statement st(other);
    EXPECT_TRUE(st.run("SELECT COALESCE(GROUP_CONCAT(id ORDER BY id), '') FROM w"));
    EXPECT_TRUE(st.fetch());
    return st.text(1).value_or("?");
  }
  // Ends this thread's connection from another one, as a server restart or an
  // administrator would.
  static void killThisThreadsConnection() {
    db::Statement id;
    ASSERT_TRUE(id.run("SELECT CONNECTION_ID()") && id.fetch());
    const long long mine = id.integer(1).value_or(0);
    id.closeCursor();
    db::Connection admin;
    ASSERT_TRUE(admin.connect(database->connectionString()));
    ASSERT_TRUE(admin.execute("KILL CONNECTION " + std::to_string(mine)));
  }
  static test::TestDatabase* database;
};
test::TestDatabase* WorkTest::database = nullptr;

TEST_F(WorkTest, AllStepsCommitAndAFailedStepUndoesEverything) {
  {
    db::Work work;
    ASSERT_TRUE(work.ok());
    EXPECT_TRUE(work.run("INSERT INTO w VALUES (1, 'a')"));
    EXPECT_TRUE(work.run("INSERT INTO w VALUES (2, 'b')"));
    EXPECT_EQ(committed(), "");
    const db::Outcome o = work.finish();
    EXPECT_TRUE(o.done) << o.message;
  }
  EXPECT_EQ(committed(), "1,2");
  {
    db::Work work;
    EXPECT_TRUE(work.run("INSERT INTO w VALUES (3, 'c')"));
    EXPECT_FALSE(work.run("INSERT INTO w VALUES (?, 'd')", {1}));  // the key is taken
    // Later steps are not sent once the work has stopped.
    EXPECT_FALSE(work.run("INSERT INTO w VALUES (4, 'e')"));
    const db::Outcome o = work.finish();
    EXPECT_FALSE(o.done);
    EXPECT_EQ(o.error.kind, db::ErrorKind::DuplicateKey);
    EXPECT_EQ(o.statement, "INSERT INTO w VALUES (?, 'd')");  // the first failure, not a later one
    EXPECT_EQ(o.caption, "Error");
    EXPECT_EQ(o.message, "A record with the same key is already stored.");
  }
  EXPECT_EQ(committed(), "1,2");
  // Leaving scope unfinished undoes as well.
  {
    db::Work work;
    EXPECT_TRUE(work.run("INSERT INTO w VALUES (5, 'f')"));
  }
  EXPECT_EQ(committed(), "1,2");
  EXPECT_FALSE(db::Connection::forThread().inTransaction());
}

TEST_F(WorkTest, AStepOfTheCallersOwnKeepsTheStatementThatFailed) {
  db::Work work;
  db::Statement st;
  EXPECT_TRUE(work.step(st.run("INSERT INTO w VALUES (1, 'a')")));
  EXPECT_FALSE(work.step(st.run("INSERT INTO w VALUES (2, 'toolong')")));
  const db::Outcome o = work.finish();
  EXPECT_EQ(o.error.kind, db::ErrorKind::DataError);
  EXPECT_EQ(o.statement, "INSERT INTO w VALUES (2, 'toolong')");
  // The operator's words name the field, not the driver's codes nor its text.
  EXPECT_EQ(o.message, "A value does not fit the field note; nothing of this work was saved.");
  EXPECT_EQ(committed(), "");
}

TEST_F(WorkTest, ARefusalIsWhatTheOperatorIsTold) {
  const db::Outcome o = db::runWork([](db::Work& work) {
    work.run("INSERT INTO w VALUES (1, 'a')");
    work.refuse("Warning", "The client is on stop.");
    work.run("INSERT INTO w VALUES (2, 'b')");
  });
  EXPECT_FALSE(o.done);
  EXPECT_EQ(o.caption, "Warning");
  EXPECT_EQ(o.message, "The client is on stop.");
  EXPECT_FALSE(o.error.failed());
  EXPECT_EQ(committed(), "");
}

TEST_F(WorkTest, InsideACallersWorkItIsASavepoint) {
  db::Work outer;
  ASSERT_TRUE(outer.run("INSERT INTO w VALUES (1, 'a')"));
  {
    db::Work inner;
    EXPECT_TRUE(inner.joined());
    inner.run("INSERT INTO w VALUES (2, 'b')");
    inner.refuse("Warning", "no");
    EXPECT_FALSE(inner.finish().done);  // only its own row is undone
  }
  {
    db::Work inner;
    inner.run("INSERT INTO w VALUES (3, 'c')");
    EXPECT_TRUE(inner.finish().done);
  }
  EXPECT_EQ(committed(), "");
  EXPECT_TRUE(outer.finish().done);
  EXPECT_EQ(committed(), "1,3");
}

// A connection lost part-way fails the work (nothing of it kept, nothing sent again), and
// the thread's next work begins afresh on a new connection: nothing stays marked lost.
TEST_F(WorkTest, AConnectionKilledPartWayLeavesTheThreadFreeForItsNextWork) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    {
      db::Work work;
      ASSERT_TRUE(work.run("INSERT INTO w VALUES (?, 'x')", {10 + round}));
      killThisThreadsConnection();
      EXPECT_FALSE(work.run("INSERT INTO w VALUES (?, 'y')", {20 + round}));
      const db::Outcome o = work.finish();
      EXPECT_FALSE(o.done);
      EXPECT_TRUE(o.connectionLost());
      EXPECT_EQ(o.message.find("SQLSTATE"), std::string::npos) << o.message;
    }
    EXPECT_FALSE(db::Connection::forThread().transactionLost());
    const db::Outcome next =
        db::runWork([&](db::Work& work) { work.run("INSERT INTO w VALUES (?, 'z')", {30 + round}); });
    EXPECT_TRUE(next.done) << next.message;
  }
  EXPECT_EQ(committed(), "30,31");
}

TEST_F(WorkTest, ADeadlockVictimRunsAgainWholeButNotInsideItsCaller) {
  int runs = 0;
  const db::Outcome o = db::runWork([&](db::Work& work) {
    ++runs;
    work.run("INSERT INTO w VALUES (?, 'a')", {runs});
    // The server picks the first run as a deadlock victim (told through the gate: a
    // live deadlock cannot be had on demand).
    if (runs == 1)
      db::failNextCall("execute failed", {"40001", 1213, "Deadlock found", db::ErrorKind::Deadlock});
    work.run("INSERT INTO w VALUES (?, 'b')", {100 + runs});
  });
  EXPECT_TRUE(o.done) << o.message;
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(committed(), "2,102");

  // Joined to a caller's work the deadlock fails the caller too: it is not run again.
  db::Work outer;
  runs = 0;
  const db::Outcome inner = db::runWork([&](db::Work& work) {
    ++runs;
    db::failNextCall("execute failed", {"40001", 1213, "Deadlock found", db::ErrorKind::Deadlock});
    work.run("INSERT INTO w VALUES (50, 'c')");
  });
  EXPECT_FALSE(inner.done);
  EXPECT_TRUE(inner.deadlocked());
  EXPECT_EQ(runs, 1);
}

// A real deadlock: the work holds row 1 and asks for row 2, which another session holds;
// that session, the heavier (it has written rows of its own), then asks for row 1, and
// the server undoes the work. Its body passes over the failed statement and writes on:
// what it wrote after the deadlock ran outside the work and is not committed; the work
// runs again, whole, and only that try is committed.
TEST_F(WorkTest, AWorkTheServerUndidCommitsNothingOfItAndRunsAgain) {
  ASSERT_TRUE(db::Connection::forThread().execute("INSERT INTO w VALUES (1, 'a'), (2, 'b')"));
  db::Connection other;
  ASSERT_TRUE(other.connect(database->connectionString()) && other.begin());
  std::string ballast = "INSERT INTO w VALUES (1000, 'x')";
  for (int id = 1001; id < 1200; ++id) ballast += ", (" + std::to_string(id) + ", 'x')";
  ASSERT_TRUE(other.execute(ballast));
  {
    db::Statement hold(other);
    ASSERT_TRUE(hold.run("SELECT id FROM w WHERE id = 2 FOR UPDATE"));
  }
  bool otherGotRow1 = false, sawTheWait = false;
  std::thread closer([&] {
    db::Connection watch;
    if (watch.connect(database->connectionString()))
      for (int i = 0; i < 3000 && !sawTheWait; ++i) {
        db::Statement st(watch);
        sawTheWait = st.run(
                         "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = DATABASE() AND "
                         "INFO LIKE 'SELECT note FROM w WHERE id = 2 FOR UPDATE'") &&
                     st.fetch() && st.integer(1).value_or(0) > 0;
        if (!sawTheWait) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    {
      db::Statement row1(other);
      otherGotRow1 = row1.run("SELECT id FROM w WHERE id = 1 FOR UPDATE");
    }
    (void)other.rollback();
  });
  int runs = 0;
  const db::Outcome o = db::runWork([&](db::Work& work) {
    ++runs;
    work.run("UPDATE w SET note = ? WHERE id = 1", {"r" + std::to_string(runs)});
    if (runs > 1) return;
    db::Statement row2, late;
    (void)row2.run("SELECT note FROM w WHERE id = 2 FOR UPDATE");  // the deadlock, passed over
    (void)late.run("INSERT INTO w VALUES (3, 'late')");
  });
  closer.join();
  EXPECT_TRUE(sawTheWait);
  EXPECT_TRUE(otherGotRow1) << "the session, not the work, was undone";
  EXPECT_TRUE(o.done) << o.message;
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(committed(), "1,2");
  db::Statement note;
  ASSERT_TRUE(note.run("SELECT note FROM w WHERE id = 1") && note.fetch());
  EXPECT_EQ(note.text(1).value_or(""), "r2");
}

// A read on the caller's statement and a step told in the caller's words stop the work
// as a run does; the words reach the operator, the error and statement the log.
TEST_F(WorkTest, AReadAndAStepInTheCallersWordsKeepTheFirstFailure) {
  ASSERT_TRUE(db::Connection::forThread().execute("INSERT INTO w VALUES (1, 'a')"));
  db::Work work;
  db::Statement st;
  ASSERT_TRUE(work.read(st, "SELECT note FROM w WHERE id = ?", {1}));
  ASSERT_TRUE(st.fetch());
  EXPECT_EQ(st.text(1).value_or(""), "a");
  st.closeCursor();
  EXPECT_FALSE(work.step(db::Connection::forThread().execute("INSERT INTO w VALUES (1, 'b')"), "Warning",
                         "The stock could not be put back."));
  EXPECT_FALSE(work.read(st, "SELECT note FROM w"));  // not sent: the work has stopped
  const db::Outcome o = work.finish();
  EXPECT_EQ(o.caption, "Warning");
  EXPECT_EQ(o.message, "The stock could not be put back.");
  EXPECT_EQ(o.error.kind, db::ErrorKind::DuplicateKey);
  EXPECT_EQ(o.statement, "INSERT INTO w VALUES (1, 'b')");

  db::Work failing;
  EXPECT_FALSE(failing.read(st, "SELECT nothing FROM w"));
  const db::Outcome bad = failing.finish();
  EXPECT_TRUE(bad.error.failed());
  EXPECT_EQ(bad.statement, "SELECT nothing FROM w");
}

}  // namespace

// What the server cannot take back waits for the commit: an undone try does nothing of
// it, the try that commits does it once; a work joined to its caller's does it when the
// caller's commits, and nothing when the caller's is undone. The server undoes the first
// try for real (a trigger that raises the deadlock error stands in for a deadlock).
TEST_F(WorkTest, WhatFollowsTheCommitIsDoneOnceAndNeverForAnUndoneTry) {
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(c.execute("CREATE TABLE undo_left (n INT) ENGINE=MyISAM"));  // kept by an undone try
  ASSERT_TRUE(c.execute("INSERT INTO undo_left VALUES (1)"));
  ASSERT_TRUE(c.execute(
      "CREATE TRIGGER w_undone BEFORE INSERT ON w FOR EACH ROW BEGIN IF (SELECT n FROM undo_left) > 0 THEN "
      "UPDATE undo_left SET n = n - 1; SIGNAL SQLSTATE '40001' SET MYSQL_ERRNO = 1213, MESSAGE_TEXT = "
      "'Deadlock found when trying to get lock'; END IF; END"));
  std::vector<std::string> done;
  int runs = 0;
  const db::Outcome o = db::runWork([&](db::Work& work) {
    ++runs;
    work.afterCommit([&, runs] { done.push_back("mail of try " + std::to_string(runs)); });
    work.run("INSERT INTO w VALUES (1, 'a')");
  });
  EXPECT_TRUE(o.done) << o.message;
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(done, std::vector<std::string>{"mail of try 2"});
  EXPECT_EQ(committed(), "1");

  done.clear();
  for (const bool callerCommits : {false, true}) {
    SCOPED_TRACE(callerCommits ? "caller commits" : "caller undone");
    db::Work outer;
    ASSERT_TRUE(outer.run("INSERT INTO w VALUES (?, 'o')", {callerCommits ? 11 : 10}));
    const db::Outcome inner = db::runWork([&](db::Work& work) {
      work.afterCommit([&] { done.push_back("inner"); });
      work.run("INSERT INTO w VALUES (?, 'i')", {callerCommits ? 21 : 20});
    });
    EXPECT_TRUE(inner.done) << inner.message;
    EXPECT_EQ(done, std::vector<std::string>{}) << "not before the caller's commit";
    if (!callerCommits) outer.refuse("Error", "no");
    EXPECT_EQ(bool(outer.finish()), callerCommits);
    EXPECT_EQ(done, callerCommits ? std::vector<std::string>{"inner"} : std::vector<std::string>{});
  }
  EXPECT_EQ(committed(), "1,11,21");
  ASSERT_TRUE(c.execute("DROP TRIGGER w_undone"));
  ASSERT_TRUE(c.execute("DROP TABLE undo_left"));
}

// A commit the server made whose answer is lost on its way: what follows the commit is
// done once when the probe finds the work landed, and not at all while that is not known
// (what must not be lost is recorded with the work, and done by whoever finds it owed).
TEST_F(WorkTest, WhatFollowsALostCommitIsDoneOnceWhenItLandedAndNotWhileUnknown) {
  const struct {
    db::Landing found;
    int runs;
  } cases[] = {{db::Landing::Landed, 1}, {db::Landing::Unknown, 0}};
  int id = 30;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.found == db::Landing::Landed ? "landed" : "unknown");
    db::setCommitWatchForTests([](db::Connection&, bool sent) { return sent; });
    int runs = 0;
    db::Work work;
    ASSERT_TRUE(work.run("INSERT INTO w VALUES (?, 'l')", {++id}));
    work.afterCommit([&] { ++runs; });
    work.whenCommitLost([&] { return c.found; });
    const db::Outcome o = work.finish();
    db::setCommitWatchForTests(nullptr);
    EXPECT_EQ(o.done, c.found == db::Landing::Landed) << o.message;
    EXPECT_EQ(o.mayHaveLanded, c.found == db::Landing::Unknown);
    EXPECT_EQ(runs, c.runs);
  }
  EXPECT_EQ(committed(), "31,32") << "both landed";
}

// A lock wait that timed out is not run again: the server undid only the statement that
// waited, and the record is another user's still. The work waits once and says so.
TEST_F(WorkTest, ALockWaitIsNotRunAgainAndSaysAnotherUserHoldsTheRecord) {
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(c.execute("INSERT INTO w VALUES (1, 'a')"));
  ASSERT_TRUE(c.execute("SET SESSION innodb_lock_wait_timeout = 1"));
  db::Connection other;
  ASSERT_TRUE(other.connect(database->connectionString()) && other.begin());
  {
    db::Statement hold(other);
    ASSERT_TRUE(hold.run("SELECT id FROM w WHERE id = 1 FOR UPDATE"));
  }
  int runs = 0;
  const auto start = std::chrono::steady_clock::now();
  const db::Outcome o = db::runWork([&](db::Work& work) {
    ++runs;
    work.run("INSERT INTO w VALUES (2, 'b')");
    work.run("UPDATE w SET note = 'x' WHERE id = 1");
  });
  const auto waited = std::chrono::steady_clock::now() - start;
  (void)other.rollback();
  ASSERT_TRUE(c.execute("SET SESSION innodb_lock_wait_timeout = DEFAULT"));
  EXPECT_FALSE(o.done);
  EXPECT_EQ(runs, 1);
  EXPECT_LT(waited, std::chrono::milliseconds(2500)) << "one wait";
  EXPECT_EQ(o.error.nativeCode, 1205);
  EXPECT_EQ(o.message, "Another user holds this record; nothing of this work was saved. Please try again.");
  EXPECT_EQ(committed(), "1") << "nothing of the work is kept";
}
