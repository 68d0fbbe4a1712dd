// Numbering on the real server: counters, the pool of numbers given back, failures that
// must undo the whole step, and many threads asking at once.
#include "services/settings/counters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "dictionary/library/glo.h"
#include "dictionary/tables/unused_num_pool.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "tests/services_core/service_test_support.h"
#include "tests/support/dictionary_db.h"

using namespace vok;

static auto* const countersTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("svc_counters"));

namespace {

long long scalar(const std::string& sql, const std::vector<db::Param>& params = {}) {
  db::Statement st;
  EXPECT_TRUE(st.run(sql, params)) << st.error().describe();
  if (!st.fetch()) return -1;
  return st.integer(1).value_or(-2);
}

long long lastUsed(const char* name) {
  return scalar("SELECT LAST_NUM_USED FROM counters WHERE COUNTER_NAME = ?", {name});
}

std::vector<long long> pooled(const char* name) {
  db::Statement st;
  EXPECT_TRUE(st.run(
      "SELECT UNUSED_NUMBER FROM unused_num_pool WHERE COUNTER_NAME = ? ORDER BY UNUSED_NUMBER", {name}));
  std::vector<long long> out;
  while (st.fetch()) out.push_back(*st.integer(1));
  return out;
}

void exec(const std::string& sql) {
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(c.execute(sql)) << c.lastError().describe();
}

class Counters : public ::testing::Test {
 protected:
  void SetUp() override {
    test::emptyTables({"COUNTERS", "UNUSED_NUM_POOL"});
    GLO.USE_NUM_POOL.clear();
  }
  void TearDown() override {
    exec("DROP TRIGGER IF EXISTS refuse_counter_update");
    exec("DROP TRIGGER IF EXISTS refuse_pool_delete");
    GLO.USE_NUM_POOL.clear();
  }
};

}  // namespace

TEST_F(Counters, NewCounterStartsAtOneThenAdvances) {
  test::CapturedMessages shown;
  EXPECT_EQ(GET_NEXT_NUMBER("PCJ  "), 1u);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM counters WHERE COUNTER_NAME = 'PCJ' AND DESCRIPTION = ''"), 1);
  EXPECT_EQ(GET_NEXT_NUMBER("PCJ"), 2u);
  EXPECT_EQ(GET_NEXT_NUMBER("PCJ"), 3u);
  EXPECT_EQ(lastUsed("PCJ"), 3);
  EXPECT_TRUE(shown.all().empty());
}

TEST_F(Counters, PoolIsUsedLowestFirstUnlessSwitchedOff) {
  exec("INSERT INTO counters (COUNTER_NAME, LAST_NUM_USED, DESCRIPTION) VALUES ('INV', 200, '')");
  SET_UNUSED_NUMBER("INV", 105);
  SET_UNUSED_NUMBER("INV", 103);
  SET_UNUSED_NUMBER("INV", 0);    // never handed out
  SET_UNUSED_NUMBER("PJOB", 50);  // another counter's pool

  struct Step {
    const char* pool;
    std::uint32_t expected;
    long long counterAfter;
  } steps[] = {{"", 103, 200}, {"Y", 105, 200}, {"", 201, 201}, {"N", 202, 202}};
  for (const auto& s : steps) {
    GLO.USE_NUM_POOL = s.pool;
    EXPECT_EQ(GET_NEXT_NUMBER("INV"), s.expected);
    EXPECT_EQ(lastUsed("INV"), s.counterAfter);
  }
  EXPECT_EQ(pooled("INV"), std::vector<long long>{0});
  EXPECT_EQ(pooled("PJOB"), std::vector<long long>{50});

  GLO.USE_NUM_POOL = "N";
  SET_UNUSED_NUMBER("INV", 150);
  EXPECT_EQ(GET_NEXT_NUMBER("INV"), 203u) << "pooled numbers are ignored with the pool off";
}

TEST_F(Counters, GivingBackTheSameNumberTwiceWarns) {
  test::CapturedMessages shown;
  SET_UNUSED_NUMBER("INV", 7);
  SET_UNUSED_NUMBER("INV", 7);
  ASSERT_EQ(shown.all().size(), 1u);
  EXPECT_EQ(shown.all()[0].text, "Failed to store job number for reuse.");
  EXPECT_EQ(shown.all()[0].caption, "Warning");
}

TEST_F(Counters, AFailedStepUndoesTheWholeNumbering) {
  exec("INSERT INTO counters (COUNTER_NAME, LAST_NUM_USED, DESCRIPTION) VALUES ('INV', 41, '')");
  exec("INSERT INTO unused_num_pool (COUNTER_NAME, UNUSED_NUMBER) VALUES ('WEBUSER', 9)");
  exec(
      "CREATE TRIGGER refuse_counter_update BEFORE UPDATE ON counters FOR EACH ROW "
      "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'counter locked for test'");
  exec(
      "CREATE TRIGGER refuse_pool_delete BEFORE DELETE ON unused_num_pool FOR EACH ROW "
      "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'pool locked for test'");

  {
    test::CapturedMessages shown;
    EXPECT_EQ(GET_NEXT_NUMBER("INV"), 0u);
    auto all = shown.all();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].text.rfind("SQL error, failed to update update counter INV: ", 0), 0u) << all[0].text;
    EXPECT_EQ(all[1].text,
              "SQL error in attempting to retrieve next job number. Please cancel and try again.");
    EXPECT_EQ(all[1].caption, "Error");
    EXPECT_EQ(all[2].text, "Failed to obtain next record number. Please try again.");
    EXPECT_EQ(all[2].caption, "Warning");
    EXPECT_EQ(all[2].icon, Icon::Exclamation);
  }
  EXPECT_EQ(lastUsed("INV"), 41);

  {
    test::CapturedMessages shown;
    EXPECT_EQ(GET_NEXT_NUMBER("WEBUSER"), 0u);
    EXPECT_EQ(shown.all().size(), 2u);
  }
  EXPECT_EQ(pooled("WEBUSER"), std::vector<long long>{9}) << "the pool row is kept";
  EXPECT_EQ(lastUsed("WEBUSER"), -1) << "no counter row was left behind";
  EXPECT_FALSE(db::Connection::forThread().inTransaction());
}

TEST_F(Counters, ManyThreadsNeverGetTheSameNumber) {
  constexpr int kThreads = 8;
  constexpr int kEach = 200;
  // Numbers 3 and 5 were issued earlier and given back; the counter stands at 10.
  exec("INSERT INTO counters (COUNTER_NAME, LAST_NUM_USED, DESCRIPTION) VALUES ('INV', 10, '')");
  SET_UNUSED_NUMBER("INV", 3);
  SET_UNUSED_NUMBER("INV", 5);
  std::vector<std::vector<std::uint32_t>> got(kThreads);
  test::CapturedMessages shown;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        std::uint32_t n = GET_NEXT_NUMBER("INV");
        got[t].push_back(n);
        // Some threads give numbers back, which others must take exactly once.
        if (t % 2 == 0 && i % 25 == 0) SET_UNUSED_NUMBER("INV", n);
      }
      db::Connection::forThread().disconnect();
    });
  for (auto& th : threads) th.join();

  std::multiset<std::uint32_t> handedOut;
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kEach; ++i) {
      bool givenBack = t % 2 == 0 && i % 25 == 0;
      if (!givenBack) handedOut.insert(got[t][i]);
    }
  EXPECT_EQ(handedOut.count(0), 0u) << "no request failed";
  EXPECT_EQ(std::set<std::uint32_t>(handedOut.begin(), handedOut.end()).size(), handedOut.size())
      << "a number kept by one caller was handed to another";
  EXPECT_TRUE(shown.all().empty()) << shown.all().front().text;
  // Everything handed out plus what still waits in the pool is exactly 3, 5 and
  // 11..counter: nothing lost, nothing twice.
  std::set<long long> all(handedOut.begin(), handedOut.end());
  for (long long p : pooled("INV")) EXPECT_TRUE(all.insert(p).second) << p;
  std::set<long long> expected{3, 5};
  for (long long n = 11; n <= lastUsed("INV"); ++n) expected.insert(n);
  EXPECT_EQ(all, expected);
}

// A lost job counter row: a company without jobs starts at 1, one with jobs is told and
// given no number, so that numbering never starts again among numbers already given.
TEST_F(Counters, MissingJobCounterIsRefusedOnceJobsExist) {
  exec("DELETE FROM inv");
  {
    test::CapturedMessages shown;
    EXPECT_EQ(GET_NEXT_NUMBER("INV"), 1u) << "a new company's first job";
    EXPECT_TRUE(shown.all().empty());
  }
  exec("DELETE FROM counters");
  exec("INSERT INTO inv (JOB_NO) VALUES (100007)");
  for (const char* pool : {"", "N"}) {
    GLO.USE_NUM_POOL = pool;
    test::CapturedMessages shown;
    EXPECT_EQ(GET_NEXT_NUMBER("INV"), 0u) << "pool '" << pool << "'";
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM counters"), 0) << "no counter made up";
    const auto texts = shown.texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("The job number counter INV is missing"), std::string::npos) << texts[0];
    EXPECT_EQ(shown.all()[0].caption, "Error");
    EXPECT_EQ(texts[1], "Failed to obtain next record number. Please try again.");
  }
  // A number given back is still handed out; other counters still start at 1.
  GLO.USE_NUM_POOL.clear();
  SET_UNUSED_NUMBER("INV", 100003);
  EXPECT_EQ(GET_NEXT_NUMBER("INV"), 100003u);
  EXPECT_EQ(GET_NEXT_NUMBER("PJOB"), 1u);
  exec("DELETE FROM inv");
}

// The portal's and the import services' numbering: no pool, and a counter that is not
// there is a failure, not a new counter starting at 1 beside the real job numbers.
TEST_F(Counters, WebCounterSkipsThePoolAndNeverCreatesACounter) {
  exec("INSERT INTO counters (COUNTER_NAME, LAST_NUM_USED, DESCRIPTION) VALUES ('INV', 500, '')");
  SET_UNUSED_NUMBER("INV", 17);
  EXPECT_EQ(GetNextCounterNumber("INV "), 501u);
  EXPECT_EQ(GetNextCounterNumber("INV"), 502u);
  EXPECT_EQ(pooled("INV"), std::vector<long long>{17});

  test::CapturedMessages shown;
  EXPECT_EQ(GetNextCounterNumber("NOSUCH"), 0u);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM counters WHERE COUNTER_NAME = 'NOSUCH'"), 0);
  ASSERT_FALSE(shown.all().empty());
  EXPECT_EQ(shown.all().back().text, "Failed to obtain next record number. Please try again.");

  std::vector<std::uint32_t> got[4];
  std::vector<std::thread> threads;
  for (auto& mine : got)
    threads.emplace_back([&mine] {
      for (int i = 0; i < 50; ++i) mine.push_back(GetNextCounterNumber("INV"));
      db::Connection::forThread().disconnect();
    });
  for (auto& th : threads) th.join();
  std::set<std::uint32_t> all;
  for (auto& mine : got) all.insert(mine.begin(), mine.end());
  EXPECT_EQ(all.size(), 200u);
  EXPECT_EQ(*all.begin(), 503u);
  EXPECT_EQ(lastUsed("INV"), 702);
}

// A block of web-counter numbers for the jobs of one imported file: taken at once,
// given back whole when the caller's transaction is undone, never past the largest.
TEST_F(Counters, WebCounterBlockIsTakenAtOnceAndUndoneWithTheCaller) {
  exec("INSERT INTO counters (COUNTER_NAME, LAST_NUM_USED, DESCRIPTION) VALUES ('INV', 500, '')");
  EXPECT_EQ(GetNextCounterNumbers("INV", 3), 501u);
  EXPECT_EQ(GetNextCounterNumber("INV"), 504u);
  {
    db::Transaction tx;
    ASSERT_TRUE(tx.ok());
    EXPECT_EQ(GetNextCounterNumbers("INV", 100), 505u);
    tx.rollback();
  }
  EXPECT_EQ(lastUsed("INV"), 504);
  test::CapturedMessages shown;
  EXPECT_EQ(GetNextCounterNumbers("INV", 0), 0u);
  exec("UPDATE counters SET LAST_NUM_USED = 4294967290 WHERE COUNTER_NAME = 'INV'");
  EXPECT_EQ(GetNextCounterNumbers("INV", 10), 0u) << "past the largest number";
  EXPECT_EQ(GetNextCounterNumbers("INV", 5), 4294967291u);
  EXPECT_EQ(lastUsed("INV"), 4294967295LL);
}

// The portal's numbering in one statement: the counter row locked and advanced, the
// number left as LAST_INSERT_ID() for the caller's next statement, all in the caller's
// transaction; refused outside a transaction, for a counter that is not there and for a
// full one.
TEST_F(Counters, CounterAdvancedForTheNextStatementIsTiedToTheCallersTransaction) {
  exec("INSERT INTO counters (COUNTER_NAME, LAST_NUM_USED, DESCRIPTION) VALUES ('INV', 500, '')");
  exec("INSERT INTO counters (COUNTER_NAME, LAST_NUM_USED, DESCRIPTION) VALUES ('FULL', 4294967295, '')");
  exec("INSERT INTO counters (COUNTER_NAME, LAST_NUM_USED, DESCRIPTION) VALUES ('ALMOST', 4294967294, '')");
  struct Case {
    const char* counter;
    bool inTransaction;
    bool committed;
    bool taken;
    long long number;     // LAST_INSERT_ID() after a number was taken
    long long lastAfter;  // -1: no such counter row
  };
  const Case cases[] = {
      {"INV", true, true, true, 501, 501},
      {"INV ", true, true, true, 502, 502},  // trailing blanks, as the desktop pads names
      {"INV", true, false, true, 503, 502},  // undone with the caller: the number comes back
      {"INV", false, false, false, 0, 502},
      {"NOSUCH", true, true, false, 0, -1},
      {"FULL", true, true, false, 0, 4294967295LL},
      {"ALMOST", true, true, true, 4294967295LL, 4294967295LL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.counter) + (c.inTransaction ? " in a transaction" : " alone"));
    std::optional<db::Transaction> tx;
    if (c.inTransaction) tx.emplace();
    // A refusal leaves LAST_INSERT_ID() as an earlier statement set it: it is no number.
    EXPECT_EQ(AdvanceCounterForNextStatement(c.counter), c.taken);
    if (c.taken) {
      EXPECT_EQ(scalar("SELECT LAST_INSERT_ID()"), c.number);
    }
    if (tx && c.committed) {
      EXPECT_TRUE(tx->commit());
    }
    if (tx && !c.committed) tx->rollback();
    EXPECT_EQ(lastUsed(c.counter), c.lastAfter);
  }
  EXPECT_FALSE(db::Connection::forThread().inTransaction());
}

// The number the counter left is written by the next statement and comes back into the
// buffer with the insert's reply.
TEST_F(Counters, RowInsertedWithTheServersNumberHoldsItInTheBuffer) {
  exec("INSERT INTO counters (COUNTER_NAME, LAST_NUM_USED, DESCRIPTION) VALUES ('INV', 41, '')");
  ASSERT_EQ(ACCESS_UNUSED_NUM_POOL.open(), 0);
  {
    db::Transaction tx;
    ASSERT_TRUE(AdvanceCounterForNextStatement("INV"));
    UNUSED_NUM_POOL.COUNTER_NAME = "INV";
    UNUSED_NUM_POOL.UNUSED_NUMBER = 0;
    ASSERT_TRUE(ACCESS_UNUSED_NUM_POOL.tryAddWithServerValue("UNUSED_NUMBER", "LAST_INSERT_ID()").done())
        << ACCESS_UNUSED_NUM_POOL.dbError().describe();
    EXPECT_EQ(UNUSED_NUM_POOL.UNUSED_NUMBER, 42u);
    ASSERT_TRUE(tx.commit());
  }
  EXPECT_EQ(pooled("INV"), std::vector<long long>{42});
  // A field the table does not have sends nothing.
  EXPECT_FALSE(ACCESS_UNUSED_NUM_POOL.tryAddWithServerValue("NO_SUCH_FIELD", "1").done());
  EXPECT_EQ(pooled("INV"), std::vector<long long>{42});
  ACCESS_UNUSED_NUM_POOL.close();
}

// The portal and the desktop take numbers from the same counter at the same moment:
// every number is handed out once, and together they are the counter's run.
TEST_F(Counters, PortalAndDesktopNumberingAtOnceNeverMeet) {
  constexpr int kEach = 100;
  exec("INSERT INTO counters (COUNTER_NAME, LAST_NUM_USED, DESCRIPTION) VALUES ('INV', 1000, '')");
  GLO.USE_NUM_POOL = "N";
  std::vector<std::vector<long long>> got(8);
  test::CapturedMessages shown;
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < got.size(); ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        if (t % 2 == 0) {
          got[t].push_back(GET_NEXT_NUMBER("INV"));
          continue;
        }
        db::Transaction tx;
        long long number = 0;
        if (tx.ok() && AdvanceCounterForNextStatement("INV")) {
          db::Statement st;
          if (st.run("SELECT LAST_INSERT_ID()") && st.fetch()) number = st.integer(1).value_or(0);
          st.closeCursor();
        }
        got[t].push_back(tx.commit() ? number : 0);
      }
      db::Connection::forThread().disconnect();
    });
  for (auto& th : threads) th.join();
  std::set<long long> all;
  std::size_t handed = 0;
  for (const auto& mine : got) {
    handed += mine.size();
    all.insert(mine.begin(), mine.end());
  }
  EXPECT_EQ(all.count(0), 0u) << "no request failed";
  EXPECT_EQ(all.size(), handed) << "a number was handed out twice";
  EXPECT_EQ(*all.begin(), 1001);
  EXPECT_EQ(*all.rbegin(), 1000 + static_cast<long long>(handed));
  EXPECT_EQ(lastUsed("INV"), 1000 + static_cast<long long>(handed));
  EXPECT_TRUE(shown.all().empty());
}
