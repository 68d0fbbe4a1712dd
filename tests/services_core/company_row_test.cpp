// The company row: one read of `control` for every caller; a missing row reads as a
// cleared record, never as the row an earlier read left behind.
#include "services/settings/company_row.h"

#include <gtest/gtest.h>

#include "platform/db/transaction.h"
#include "tests/support/dictionary_db.h"

using namespace vok;

static auto* const companyRowTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("svc_company_row"));

namespace {

void storeCompany(const char* name, const char* gstPercent) {
  test::emptyTables({"CONTROL"});
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(
      c.execute("INSERT INTO control (REC_NO, COY_NAME, GST_PERCENT1, GST_START_DATE1) VALUES (1, ?, ?, ?)",
                {name, gstPercent, "2000-07-01"}))
      << c.lastError().describe();
}

}  // namespace

TEST(CompanyRow, ReadsTheRowIntoTheBufferAndAsAValue) {
  storeCompany("Harbour City Couriers", "10.00");
  CONTROL = {};
  const table::RowRead read = readCompanyRow();
  ASSERT_TRUE(read.found);
  EXPECT_FALSE(read.failed);
  EXPECT_EQ(CONTROL.COY_NAME.clip(), "Harbour City Couriers");
  EXPECT_EQ(CONTROL.GST_PERCENT1.value().toString(), "10.00");
  EXPECT_EQ(CONTROL.GST_START_DATE1, Date::fromYmd(2000, 7, 1));

  // The value form leaves the thread's buffer alone.
  CONTROL.COY_NAME = "kept";
  EXPECT_EQ(companyRow().COY_NAME.clip(), "Harbour City Couriers");
  EXPECT_EQ(CONTROL.COY_NAME.clip(), "kept");
}

// Each form of the read, after an earlier read filled its record, on a table without the row.
TEST(CompanyRow, AMissingRowGivesAClearedRecordNeverTheEarlierOne) {
  storeCompany("Earlier Company", "10.00");
  ASSERT_TRUE(readCompanyRow());
  dict::CONTROL_Record into;
  ASSERT_TRUE(readCompanyRow(into));
  ASSERT_EQ(into.COY_NAME.clip(), "Earlier Company");
  test::emptyTables({"CONTROL"});

  const table::RowRead read = readCompanyRow();
  EXPECT_FALSE(read.found);
  EXPECT_FALSE(read.failed);  // no row is not a failure
  EXPECT_EQ(CONTROL.COY_NAME.clip(), "");
  EXPECT_TRUE(CONTROL.GST_PERCENT1.value().isZero());
  EXPECT_EQ(CONTROL.GST_START_DATE1, Date());
  EXPECT_FALSE(ACCESS_CONTROL.hasPosition());  // nothing for a later update to write over

  EXPECT_FALSE(readCompanyRow(into));
  EXPECT_EQ(into.COY_NAME.clip(), "");
  EXPECT_EQ(companyRow().COY_NAME.clip(), "");
}

// Read for update inside a transaction, then written through the access object: the row
// it read is the row it writes.
TEST(CompanyRow, ReadForUpdateWritesTheRowItRead) {
  storeCompany("Before", "10.00");
  {
    db::Transaction tx;
    ASSERT_TRUE(tx.ok());
    ASSERT_TRUE(readCompanyRow(CompanyRowLock::ForUpdate));
    CONTROL.COY_NAME = "After";
    ASSERT_EQ(ACCESS_CONTROL.update(), Level::Benign) << ACCESS_CONTROL.errorText();
    ASSERT_TRUE(tx.commit());
  }
  EXPECT_EQ(companyRow().COY_NAME.clip(), "After");
}
