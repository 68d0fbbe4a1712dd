// The schema check brings an older database up to the dictionary: a missing table, a
// missing column and a missing index come back; a current database is left as it is.
#include <gtest/gtest.h>

#include "dictionary/library/vokdbsupdate.h"
#include "platform/db/statement.h"
#include "tests/support/dictionary_db.h"

using namespace vok;

static auto* const schemaUpdateTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("schemaupdate"));

namespace {
long long count(const std::string& sql) {
  db::Statement st;
  EXPECT_TRUE(st.run(sql)) << st.error().describe();
  EXPECT_TRUE(st.fetch());
  return st.integer(1).value_or(-1);
}
}  // namespace

TEST(SchemaUpdate, MissingTableColumnAndIndexAreAddedBack) {
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(CHECKDATABASESCHEMAUPDATE());  // current: nothing to do
  ASSERT_TRUE(c.execute("DROP TABLE inv_refs"));
  ASSERT_TRUE(c.execute("ALTER TABLE inv DROP COLUMN POD_NAME"));
  ASSERT_TRUE(c.execute("ALTER TABLE inv DROP INDEX CLIENT_KEY"));
  ASSERT_TRUE(c.execute("ALTER TABLE inv_can MODIFY COLUMN INV_CHG DECIMAL(7,2) NOT NULL DEFAULT 0"));
  ASSERT_TRUE(CHECKDATABASESCHEMAUPDATE());
  EXPECT_EQ(count("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = DATABASE() AND "
                  "table_name = 'inv_refs'"),
            1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = DATABASE() AND "
                  "table_name = 'inv' AND column_name = 'POD_NAME'"),
            1);
  EXPECT_EQ(count("SELECT COUNT(DISTINCT index_name) FROM information_schema.statistics WHERE table_schema = "
                  "DATABASE() AND table_name = 'inv' AND index_name = 'CLIENT_KEY'"),
            1);
  EXPECT_EQ(
      count("SELECT NUMERIC_PRECISION FROM information_schema.columns WHERE table_schema = DATABASE() AND "
            "table_name = 'inv_can' AND column_name = 'INV_CHG'"),
      9);
}
