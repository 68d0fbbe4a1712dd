// Records are read by column name: a column that the schema check added back at the end
// of its table (an old database brought up to date) must not shift the fields after
// its declared place. The job form reads a job, its client and its legs, changes and
// saves them; the same work on a table whose column moved must leave the same rows.
#include <thread>

#include "dictionary/tables/custfile.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_foj.h"
#include "dictionary/tables/sqlfile.h"
#include "jobs/booking/windows/booking_windows.h"
#include "platform/table/field_value.h"
#include "platform/table/schema.h"
#include "platform/ui/request.h"
#include "tests/jobs_booking/window_test_support.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using namespace vok::test;

static auto* const movedColumnTestEnv = ::testing::AddGlobalTestEnvironment(new UiDatabase("booking_moved"));

namespace {

// Every field of a record as text, by field name.
std::map<std::string, std::string> fieldsOf(const table::TableMeta& t, const void* record) {
  std::map<std::string, std::string> out;
  for (const auto& f : t.fields) out[f.name] = table::fieldText(record, f);
  return out;
}

class MovedColumn : public BookingWindowTest {
 protected:
  // Drops a column declared early in its table and lets the schema check add it again:
  // it now stands last.
  static void moveToEnd(const char* table, const char* column) {
    runOk(std::string("ALTER TABLE ") + table + " DROP COLUMN " + column);
    auto problems = table::upgradeSchema(dict::registry(), db::Connection::forThread());
    ASSERT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(text("SELECT COLUMN_NAME FROM information_schema.columns WHERE table_schema = DATABASE() AND "
                   "table_name = ? ORDER BY ORDINAL_POSITION DESC LIMIT 1",
                   {table}),
              column);
  }

  // A client and a job with distinct values in fields all along their records, a leg,
  // then the job changed on the standard job form and saved with OK.
  void changeJobOnForm(std::uint32_t jobNo, const char* client) {
    putClient(client, [](auto& c) {
      c.NOTES = "client notes";
      c.BRANCH = "SYD";
      c.NAME = "Acme Freight";
      c.ADDR1 = "1 Wharf Road";
      c.PHONE = "02 9999 0000";
      c.CONTACT1 = "Robyn";
      c.ABN = "51 824 753 556";
      c.RATE_CODE = "STD";
      c.TOTAL_OS = dec("500.00");
      c.CURR_OS = dec("500.00");
    });
    putJob(jobNo, [&](auto& j) {
      j.CLIENT_CODE = client;
      j.COMMENT = "job comment";
      j.NOTES = "job notes";
      j.BRANCH = "SYD";
      j.XREF_JOB_NO = "X-77";
      j.STATUS = "A";
      j.BOOKED_BY = "ROBYN";
      j.POD_NAME = "Kim";
      j.QUOTED_JOB = "Y";
      j.INV_CHG = dec("100.00");
    });
    putLeg(jobNo, 10, [](auto& l) { l.TO_LOC = "EAST"; });
    // The thread's own windows, as a thread of the running program has.
    DialogScript own;
    ui::EventSource* previous = setEventSource(&own);
    own.expectWindow("Changing a Job Record").type("INV:TO_TIME", "16:45").press("&OK");
    GLOBALREQUEST = request::Change;
    UPDATEINVSTD();
    setEventSource(previous);
    EXPECT_TRUE(own.problems().empty()) << ::testing::PrintToString(own.problems());
    EXPECT_TRUE(own.finished());
    EXPECT_EQ(GLOBALRESPONSE, response::Completed);
  }

  struct Saved {
    std::map<std::string, std::string> job, client, leg;
  };
  Saved saved(std::uint32_t jobNo, const char* client) {
    Saved s;
    INV = {};
    INV.JOB_NO = jobNo;
    EXPECT_EQ(ACCESS_INV.tryFetch(dict::INV_Record::JOB_NO_KEY), 0) << ACCESS_INV.errorText();
    s.job = fieldsOf(ACCESS_INV.meta(), &INV);
    CUSTFILE = {};
    CUSTFILE.CLIENT_CODE = client;
    EXPECT_EQ(ACCESS_CUSTFILE.tryFetch(dict::CUSTFILE_Record::CODE_KEY), 0) << ACCESS_CUSTFILE.errorText();
    s.client = fieldsOf(ACCESS_CUSTFILE.meta(), &CUSTFILE);
    EXPECT_EQ(ACCESS_INV_FOJ.sendSql("SELECT * FROM inv_foj WHERE JOB_NO = ?", {jobNo}), 0);
    EXPECT_EQ(ACCESS_INV_FOJ.nextRow(), 0);
    s.leg = fieldsOf(ACCESS_INV_FOJ.meta(), &INV_FOJ);
    // What tells the two runs apart by design.
    for (auto* m : {&s.job, &s.leg}) m->erase("JOB_NO");
    s.job.erase("CLIENT_CODE");
    s.leg.erase("ID");
    s.client.erase("CLIENT_CODE");
    s.client.erase("ID");
    return s;
  }
};

// Each run is a thread of its own, with its own connection, record buffers and access
// objects, as the threads a program starts after its schema check.
TEST_F(MovedColumn, JobFormReadsChangesAndSavesEveryFieldAsBeforeTheMove) {
  Saved before, after;
  std::thread([&] {
    changeJobOnForm(7001, "MOVA");
    before = saved(7001, "MOVA");
  }).join();

  moveToEnd("inv", "XREF_JOB_NO");
  moveToEnd("custfile", "NOTES");
  moveToEnd("inv_foj", "TO_LOC");

  std::thread([&] {
    changeJobOnForm(7002, "MOVB");
    after = saved(7002, "MOVB");
  }).join();
  EXPECT_EQ(after.job, before.job);
  EXPECT_EQ(after.client, before.client);
  EXPECT_EQ(after.leg, before.leg);
  EXPECT_EQ(after.job["XREF_JOB_NO"], "X-77");
  EXPECT_FALSE(after.job["TO_TIME"].empty());  // the change typed on the form was saved
  EXPECT_EQ(after.client["NOTES"], "client notes");
  EXPECT_EQ(after.leg["TO_LOC"], "EAST");

  // The carrier, with the business code's own texts: every column, a subset in another
  // order, and a column named after no field (taken by its place).
  struct Case {
    const char* sql;
    std::vector<const char*> fields;  // empty: every field
  };
  const Case cases[] = {
      {"SELECT * FROM inv WHERE JOB_NO = ?", {}},
      {"SELECT POD_NAME, XREF_JOB_NO, JOB_NO FROM inv WHERE JOB_NO = ?",
       {"POD_NAME", "XREF_JOB_NO", "JOB_NO"}},
      {"SELECT i.*, c.NAME AS CLIENT_NAME FROM inv i JOIN custfile c USING (CLIENT_CODE) WHERE JOB_NO = ?",
       {}},
  };
  INV = {};
  INV.JOB_NO = 7002;
  ASSERT_EQ(ACCESS_INV.tryFetch(dict::INV_Record::JOB_NO_KEY), 0);
  const auto stored = fieldsOf(ACCESS_INV.meta(), &INV);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.sql);
    for (int round = 0; round < 2; ++round) {  // the second run uses the kept column map
      INV = {};
      ASSERT_EQ(ACCESS_INV.sendSql(k.sql, {7002}), 0) << ACCESS_INV.errorText();
      ASSERT_EQ(ACCESS_INV.nextRow(), 0) << ACCESS_INV.errorText();
      auto read = fieldsOf(ACCESS_INV.meta(), &INV);
      if (k.fields.empty()) {
        EXPECT_EQ(read, stored);
      } else {
        for (const char* f : k.fields) EXPECT_EQ(read[f], stored.at(f)) << f;
      }
    }
  }
  ASSERT_EQ(ACCESS_SQLFILE.sendSql("SELECT COUNT(*) FROM inv"), 0);
  ASSERT_EQ(ACCESS_SQLFILE.nextRow(), 0);
  EXPECT_EQ(SQLFILE.F1.clip(), "2");
}

}  // namespace
