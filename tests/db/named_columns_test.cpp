// Result columns read by name: aliases, letter case, a moved column, a name not selected.
#include "platform/db/named_columns.h"

#include <gtest/gtest.h>

#include "tests/support/test_db.h"

using namespace vok;

class NamedColumnsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { database = new test::TestDatabase("named_cols"); }
  static void TearDownTestSuite() { delete database; }
  void SetUp() override {
    ASSERT_TRUE(database->ready()) << database->problem();
    auto& c = db::Connection::forThread();
    ASSERT_TRUE(c.execute("DROP TABLE IF EXISTS t"));
    ASSERT_TRUE(c.execute("CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(30), amt DECIMAL(9,2))"));
    ASSERT_TRUE(c.execute("INSERT INTO t VALUES (7, 'ACME', NULL)"));
  }
  static test::TestDatabase* database;
};
test::TestDatabase* NamedColumnsTest::database = nullptr;

TEST_F(NamedColumnsTest, ReadsByNameWhereverTheColumnStands) {
  for (const char* sql :
       {"SELECT id, name, amt, COUNT(*) AS n FROM t", "SELECT COUNT(*) AS N, amt, NAME, ID FROM t"}) {
    db::Statement st;
    ASSERT_TRUE(st.run(sql)) << st.error().describe();
    ASSERT_TRUE(st.fetch());
    EXPECT_EQ(db::integerOf(st, "id"), 7) << sql;
    EXPECT_EQ(db::textOf(st, "Name"), "ACME") << sql;
    EXPECT_EQ(db::textOf(st, "amt"), std::nullopt) << sql;  // SQL NULL
    EXPECT_EQ(db::integerOf(st, "n"), 1) << sql;            // an alias
    EXPECT_EQ(db::columnNumber(st, "missing"), 0) << sql;
  }
}

// A read of a name the result does not have (a column renamed, or left out of the
// select) is the caller's mistake: the debug and test builds stop there and name it, so
// it never passes a test as a blank; the release build reads it as NULL.
TEST_F(NamedColumnsTest, ANameTheResultDoesNotHaveFailsLoudlyInTheDebugBuild) {
  db::Statement st;
  ASSERT_TRUE(st.run("SELECT id, name AS client_name FROM t")) << st.error().describe();
  ASSERT_TRUE(st.fetch());
  EXPECT_EQ(db::textOf(st, "CLIENT_NAME"), "ACME");
#ifndef NDEBUG
  EXPECT_DEATH((void)db::textOf(st, "name"),
               "Column \"name\" is read by name, but the result has no such column [(]id, client_name[)] in: "
               "SELECT id, name AS client_name FROM t");
  EXPECT_DEATH((void)db::integerOf(st, "amt"), "Column \"amt\" is read by name");
#else
  EXPECT_EQ(db::textOf(st, "name"), std::nullopt);
  EXPECT_EQ(db::integerOf(st, "amt"), std::nullopt);
#endif
}
