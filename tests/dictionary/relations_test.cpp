// Relation rules, field rules, automatic numbering and per-thread buffers on the real
// job tables.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "dictionary/tables/drivfile.h"
#include "dictionary/tables/dummy.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_addc.h"
#include "dictionary/tables/inv_detail.h"
#include "dictionary/tables/inv_driv.h"
#include "dictionary/tables/inv_foj.h"
#include "dictionary/tables/inv_refs.h"
#include "dictionary/tables/pudeladdr.h"
#include "dictionary/tables/schedule.h"
#include "dictionary/tables/sqlfile.h"
#include "dictionary/tables/stock_item.h"
#include "platform/base/error_object.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "platform/table/field_value.h"
#include "tests/support/dictionary_db.h"

using namespace vok;
using namespace vok::table;

// Drives the RELATE_ and ACCESS_ objects through the record buffers and then checks most results
// with plain SQL counts, so that the access layer is not its own witness. The Relations fixture
// empties the job tables, puts a MessageLog in place of the message sink and opens RELATE_INV;
// afterwards it closes the relation and restores the sink. The add helpers prime a buffer, set its
// fields and insert, which leaves the new row in the buffer. A test that changes or deletes a job
// first calls loadJob, so that the buffer holds that job as read from the database.
static auto* const relationsTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("relations"));

namespace {

// Returns -1 when the single value is NULL, as MAX over no rows is, so it cannot pass for an
// expected count. The checks are EXPECT because ASSERT cannot be used in a function that returns a
// value.
long long countRows(const std::string& sql, const std::vector<db::Param>& params = {}) {
  db::Statement st;
  EXPECT_TRUE(st.run(sql, params)) << st.error().describe();
  EXPECT_TRUE(st.fetch());
  return st.integer(1).value_or(-1);
}

// Records the messages the access layer shows instead of showing them.
struct MessageLog : MessageSink {
  // Caption and text are added under one lock, so the two lists stay in step when several threads
  // show messages. The tests read the lists without the lock, after their threads have been
  // joined.
  std::mutex mutex;
  std::vector<std::string> captions, texts;
  unsigned answer = 0;  // the button to answer with; 0 = the message's default
  int show(std::string_view caption, std::string_view text, Icon, unsigned, unsigned defaultButton) override {
    std::lock_guard lock(mutex);
    if (answer) defaultButton = answer;
    captions.emplace_back(caption);
    texts.emplace_back(text);
    return static_cast<int>(defaultButton);
  }
};

class Relations : public ::testing::Test {
 protected:
  void SetUp() override {
    test::emptyTables({"INV", "INV_REFS", "INV_DETAIL", "INV_ADDC", "INV_DRIV", "INV_FOJ"});
    previous_ = ErrorManager::current()->setSink(&log_);
    ASSERT_EQ(RELATE_INV.open(), Level::Benign);
  }
  void TearDown() override {
    // The relation closes while the log is still the sink. The old sink must then come back,
    // because log_ is a member of the fixture and is destroyed with it.
    RELATE_INV.close();
    ErrorManager::current()->setSink(previous_);
  }
  // TO_ACTION has to be set, as a blank one fails its list rule. A failed ASSERT in a helper
  // leaves only the helper, and the calling test goes on.
  void addJob(std::uint32_t jobNo) {
    ASSERT_EQ(ACCESS_INV.primeRecord(), Level::Benign);
    INV.JOB_NO = jobNo;
    INV.CLIENT_CODE = "ACME";
    INV.TO_ACTION = "D";
    INV.JOB_SOURCE = "Local";
    ASSERT_EQ(ACCESS_INV.insert(), Level::Benign) << ACCESS_INV.errorText();
  }
  void addRef(std::uint32_t jobNo, const char* ref) {
    ASSERT_EQ(ACCESS_INV_REFS.primeRecord(), Level::Benign);
    INV_REFS.JOB_NO = jobNo;
    INV_REFS.REFERENCE = ref;
    ASSERT_EQ(ACCESS_INV_REFS.insert(), Level::Benign) << ACCESS_INV_REFS.errorText();
  }
  void addLeg(std::uint32_t jobNo, std::uint8_t position) {
    ASSERT_EQ(ACCESS_INV_FOJ.primeRecord(), Level::Benign);
    INV_FOJ.JOB_NO = jobNo;
    INV_FOJ.POSITION = position;
    INV_FOJ.TO_ACTION = "D";
    ASSERT_EQ(ACCESS_INV_FOJ.insert(), Level::Benign) << ACCESS_INV_FOJ.errorText();
  }
  void addDriverLine(std::uint32_t jobNo, std::int16_t driver) {
    ASSERT_EQ(ACCESS_INV_DRIV.primeRecord(), Level::Benign);
    INV_DRIV.JOB_NO = jobNo;
    INV_DRIV.DRIVER_CODE = driver;
    ASSERT_EQ(ACCESS_INV_DRIV.insert(), Level::Benign) << ACCESS_INV_DRIV.errorText();
  }
  void loadJob(std::uint32_t jobNo) {
    // The key field is set first because the fetch takes its key value from the buffer.
    INV.JOB_NO = jobNo;
    ASSERT_EQ(ACCESS_INV.fetch(INV.JOB_NO_KEY), Level::Benign);
  }
  MessageLog log_;
  MessageSink* previous_ = nullptr;
};

}  // namespace

TEST_F(Relations, DeleteCascadesToLegsAndReferences) {
  addJob(100);
  addRef(100, "R1");
  addRef(100, "R2");
  addLeg(100, 3);
  addJob(101);
  addRef(101, "OTHER");
  // After addJob(101) the buffer holds job 101, so without this the delete would hit the wrong
  // job.
  loadJob(100);
  ASSERT_EQ(RELATE_INV.deleteRecord(), Level::Benign);
  EXPECT_EQ(countRows("SELECT COUNT(*) FROM inv_refs WHERE JOB_NO = 100"), 0);
  EXPECT_EQ(countRows("SELECT COUNT(*) FROM inv_foj WHERE JOB_NO = 100"), 0);
  // Job 101 is the control: its reference and its own row must outlive the cascade from job 100.
  EXPECT_EQ(countRows("SELECT COUNT(*) FROM inv_refs WHERE JOB_NO = 101"), 1);
  EXPECT_EQ(countRows("SELECT COUNT(*) FROM inv"), 1);
}

TEST_F(Relations, RestrictRefusalLeavesEarlierCascadesUndone) {
  addJob(200);
  addRef(200, "R1");      // cascades first in the relation order ...
  addDriverLine(200, 7);  // ... then the driver lines restrict the delete
  loadJob(200);
  EXPECT_EQ(RELATE_INV.deleteRecord(), Level::Notify);
  ASSERT_FALSE(log_.captions.empty());
  EXPECT_EQ(log_.captions.back(), "Referential Integrity Delete Error");
  EXPECT_NE(log_.texts.back().find("INV_DRIV"), std::string::npos);
  // Had the cascade been kept, R1 would be gone while its job remained.
  EXPECT_EQ(countRows("SELECT COUNT(*) FROM inv_refs WHERE JOB_NO = 200"), 1);
  EXPECT_EQ(countRows("SELECT COUNT(*) FROM inv WHERE JOB_NO = 200"), 1);
}

TEST_F(Relations, UpdateCascadesNewJobNumberAndRestrictResetsIt) {
  addJob(300);
  addRef(300, "R1");
  loadJob(300);
  INV.JOB_NO = 301;  // references follow (cascade); no legs or charges restrict it
  ASSERT_EQ(RELATE_INV.update(), Level::Benign);
  EXPECT_EQ(countRows("SELECT COUNT(*) FROM inv_refs WHERE JOB_NO = 301"), 1);

  addLeg(301, 3);  // legs restrict a change of job number
  // Fetching again makes 301 the value as read, which is what the refused change to 302 falls back
  // to.
  loadJob(301);
  INV.JOB_NO = 302;
  EXPECT_EQ(RELATE_INV.update(), Level::Notify);
  EXPECT_EQ(log_.captions.back(), "Referential Integrity Update Error");
  EXPECT_EQ(INV.JOB_NO, 301u);  // reset to the value it had when read
  // The refused change must not have carried the reference to 302 either.
  EXPECT_EQ(countRows("SELECT COUNT(*) FROM inv_refs WHERE JOB_NO = 301"), 1);
  EXPECT_EQ(countRows("SELECT COUNT(*) FROM inv WHERE JOB_NO = 301"), 1);
}

TEST_F(Relations, DuplicateKeyIsRefusedWithTheKeyName) {
  addJob(400);
  ASSERT_EQ(ACCESS_INV.primeRecord(), Level::Benign);
  INV.JOB_NO = 400;
  // The ruled fields get valid values, so the refusal below comes from the key and not from a
  // field rule.
  INV.TO_ACTION = "D";
  INV.JOB_SOURCE = "Local";
  EXPECT_EQ(ACCESS_INV.insert(), Level::Notify);
  EXPECT_EQ(ACCESS_INV.errorCode(), errcode::DuplicateKey);
  EXPECT_EQ(log_.captions.back(), "Duplicate Key Error");
  EXPECT_NE(log_.texts.back().find("JOB_NO_KEY"), std::string::npos);
  size_t shown = log_.captions.size();
  // The refused record is still in the buffer, so this insert collides again and only the missing
  // message differs.
  EXPECT_EQ(ACCESS_INV.tryInsert(), Level::Notify);  // the Try variant shows nothing
  EXPECT_EQ(log_.captions.size(), shown);
}

TEST_F(Relations, FieldRulesAndTheirMessages) {
  // A null caption marks a value that passes, for which no message is compared.
  struct Case {
    const char* field;
    const char* value;
    int level;
    const char* caption;
    const char* text;
  };
  // A blank one-character list value fails; the upper limit itself passes.
  const Case cases[] = {
      {"TO_ACTION", "", Level::Notify, "Value Error",
       "The value of Pickup or Delivery or Both must be in the list : 'Delivery','Pickup','Delivery & "
       "Pickup'."},
      {"TO_ACTION", "B", Level::Benign, nullptr, nullptr},
      {"CHANNEL_NUM", "5", Level::Notify, "Range Error", "The value of CHANNEL_NUM must be in range 0 .. 4."},
      {"CHANNEL_NUM", "4", Level::Benign, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + "=" + c.value);
    // Priming anew for each case clears the bad value left by the one before.
    ASSERT_EQ(ACCESS_INV.primeRecord(), Level::Benign);
    int idx = vok::dict::INV_meta.fieldIndex(c.field);
    ASSERT_GE(idx, 0);
    setFieldFromValue(&INV, vok::dict::INV_meta.fields[idx], c.value);
    size_t before = log_.captions.size();
    // fieldIndex counts from 0 and validateField from 1, hence the + 1 here and for the day below.
    EXPECT_EQ(ACCESS_INV.validateField(idx + 1), c.level);
    if (c.caption) {
      // The log must have grown, or back() could be the message of an earlier case.
      ASSERT_GT(log_.captions.size(), before);
      EXPECT_EQ(log_.captions.back(), c.caption);
      EXPECT_EQ(log_.texts.back(), c.text);
    }
  }
  ASSERT_EQ(ACCESS_SCHEDULE.open(), Level::Benign);
  ASSERT_EQ(ACCESS_SCHEDULE.primeRecord(), Level::Benign);
  int day = vok::dict::SCHEDULE_meta.fieldIndex("MONTHLY_DAY_TO_RUN");
  // The limit is inclusive: 31 passes and 32 is refused.
  SCHEDULE.MONTHLY_DAY_TO_RUN = 31;
  EXPECT_EQ(ACCESS_SCHEDULE.tryValidateField(day + 1), Level::Benign);
  SCHEDULE.MONTHLY_DAY_TO_RUN = 32;
  EXPECT_EQ(ACCESS_SCHEDULE.validateField(day + 1), Level::Notify);
  EXPECT_EQ(log_.texts.back(), "The value of SCH:MONTHLY_DAY_TO_RUN must be lower than 31.");
  ACCESS_SCHEDULE.close();
}

TEST_F(Relations, AutoNumberingUnderTwoThreadsGivesDistinctPositions) {
  // Two threads number lines of one job at once: a collision is retried with the next
  // number, and after three the user is asked whether to try again (answered Yes here).
  addJob(500);
  log_.answer = Button::Yes;
  std::mutex m;
  std::set<int> positions;
  std::atomic<int> failures{0};
  auto worker = [&] {
    // Buffers belong to a thread, so each worker opens the table and fills a record of its own.
    ACCESS_INV_DETAIL.open();
    for (int i = 0; i < 20; ++i) {
      // The job is set before priming because the lines are numbered within their job. The count
      // at the end shows that primeRecord(true) keeps it.
      INV_DETAIL.JOB_NO = 500;
      if (ACCESS_INV_DETAIL.primeRecord(true) != Level::Benign) {
        ADD_FAILURE() << "prime: " << ACCESS_INV_DETAIL.errorCode() << " " << ACCESS_INV_DETAIL.errorText();
        ++failures;
        // Going on instead of returning lets the worker reach its close.
        continue;
      }
      INV_DETAIL.DESCRIPTION = "line";
      // Priming has already stored a row to hold the number. This insert completes that row, so 40
      // rounds end as 40 rows and not 80.
      if (ACCESS_INV_DETAIL.tryInsert() != Level::Benign) {
        ADD_FAILURE() << "insert: " << ACCESS_INV_DETAIL.errorCode() << " " << ACCESS_INV_DETAIL.errorText();
        ++failures;
      }
      // The set is shared by both workers, while the POSITION read here comes from the thread's
      // own buffer.
      std::lock_guard lock(m);
      positions.insert(INV_DETAIL.POSITION);
    }
    ACCESS_INV_DETAIL.close();
  };
  std::thread a(worker), b(worker);
  a.join();
  b.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(positions.size(), 40u);
  EXPECT_EQ(countRows("SELECT COUNT(*) FROM inv_detail WHERE JOB_NO = 500"), 40);
  // Forty distinct positions with 40 as the highest leave no gap when numbering starts at 1, so
  // retried collisions waste no number.
  EXPECT_EQ(countRows("SELECT MAX(POSITION) FROM inv_detail WHERE JOB_NO = 500"), 40);
}

// A number that cannot be had (every try collides: a trigger refuses the job's lines as
// duplicates) is put to the user as "Try Again?" only outside a transaction: inside one
// the question would wait with the work's locks held, so the failure is told and the
// work decides.
TEST_F(Relations, AFailedAutoNumberAsksToTryAgainOnlyOutsideAWork) {
  addJob(700);
  ASSERT_TRUE(db::Connection::forThread().execute("DROP TRIGGER IF EXISTS inv_detail_taken"));
  // Error 1062 with SQLSTATE 23000 is what MySQL reports for a real duplicate, so priming takes
  // each refusal for a collision.
  ASSERT_TRUE(db::Connection::forThread().execute(
      "CREATE TRIGGER inv_detail_taken BEFORE INSERT ON inv_detail FOR EACH ROW IF NEW.JOB_NO = 700 THEN "
      "SIGNAL SQLSTATE '23000' SET MYSQL_ERRNO = 1062, MESSAGE_TEXT = 'Duplicate entry for key PRIMARY'; "
      "END IF"));
  // The trigger refuses every attempt, so a Yes would only lead to the same question again.
  log_.answer = Button::No;
  ACCESS_INV_DETAIL.open();
  INV_DETAIL.JOB_NO = 700;
  EXPECT_NE(ACCESS_INV_DETAIL.primeRecord(true), Level::Benign);
  EXPECT_EQ(log_.captions, std::vector<std::string>{"Auto Increment Error"});
  log_.captions.clear();
  {
    // The block ends the work before the trigger is dropped, because DROP TRIGGER commits an open
    // transaction implicitly in MySQL.
    db::Work work;
    INV_DETAIL.JOB_NO = 700;
    EXPECT_NE(ACCESS_INV_DETAIL.primeRecord(true), Level::Benign);
  }
  ACCESS_INV_DETAIL.close();
  ASSERT_TRUE(db::Connection::forThread().execute("DROP TRIGGER inv_detail_taken"));
  // Exactly one message, and it is the plain error: the question was not put inside the work.
  EXPECT_EQ(log_.captions, std::vector<std::string>{"Database Error"});
  EXPECT_EQ(countRows("SELECT COUNT(*) FROM inv_detail WHERE JOB_NO = 700"), 0);
}

TEST_F(Relations, EachThreadHasItsOwnBuffers) {
  INV.JOB_NO = 4242;
  // Starts at 99 so that the 0 expected below can only come from the thread's fresh buffer.
  std::uint32_t seenInThread = 99;
  std::thread t([&] {
    seenInThread = INV.JOB_NO;
    INV.JOB_NO = 7;
  });
  t.join();
  EXPECT_EQ(seenInThread, 0u);
  EXPECT_EQ(INV.JOB_NO, 4242u);
}

TEST_F(Relations, KeyOrderReadingAndCancelledAutoNumber) {
  addJob(600);
  // R100 to R169 all have three digits, so their text order is also their number order.
  for (int i = 0; i < 70; ++i) addRef(600, ("R" + std::to_string(100 + i)).c_str());  // past one batch
  // This row sorts directly after those of job 600, so the loop has to stop on the job number and
  // not at the end of the table.
  addRef(601, "X");
  INV_REFS.JOB_NO = 600;
  // An empty reference sorts before R100, which places the start ahead of the job's first row.
  INV_REFS.REFERENCE = "";
  ACCESS_INV_REFS.setFrom(INV_REFS.JOB_NO_KEY);
  int n = 0;
  std::string last;
  while (ACCESS_INV_REFS.next() == Level::Benign && INV_REFS.JOB_NO == 600u) {
    // Strictly rising references show that no row is repeated or out of order where one batch
    // follows another.
    EXPECT_LT(last, INV_REFS.REFERENCE.clip());
    last = INV_REFS.REFERENCE.clip();
    ++n;
  }
  EXPECT_EQ(n, 70);
  EXPECT_EQ(ACCESS_INV_REFS.previous(), Level::Benign);  // turning back
  ACCESS_INV_DETAIL.open();
  INV_DETAIL.JOB_NO = 600;
  ASSERT_EQ(ACCESS_INV_DETAIL.primeRecord(true), Level::Benign);
  // The row is in the table before any insert call, as priming stores it to claim the number.
  // cancelAutoInc has to remove it again.
  EXPECT_EQ(countRows("SELECT COUNT(*) FROM inv_detail WHERE JOB_NO = 600"), 1);
  EXPECT_EQ(ACCESS_INV_DETAIL.cancelAutoInc(), Level::Benign);
  EXPECT_EQ(countRows("SELECT COUNT(*) FROM inv_detail WHERE JOB_NO = 600"), 0);
  ACCESS_INV_DETAIL.close();
}

TEST_F(Relations, SqlCarrierReadsRowsIntoTheBufferAndRollbackLeavesNothing) {
  addJob(700);
  addJob(701);
  ASSERT_EQ(ACCESS_SQLFILE.open(), Level::Benign);
  auto& inv = ACCESS_INV;
  ASSERT_EQ(inv.sendSql("SELECT * FROM inv WHERE JOB_NO >= ? ORDER BY JOB_NO", {700}), Level::Benign);
  ASSERT_EQ(inv.nextRow(), Level::Benign);
  EXPECT_EQ(INV.JOB_NO, 700u);
  ASSERT_EQ(inv.nextRow(), Level::Benign);
  EXPECT_EQ(INV.JOB_NO, 701u);
  EXPECT_NE(inv.nextRow(), Level::Benign);

  // The transaction starts on one carrier, the delete runs on another and the rollback on the
  // first. Job 700 survives only if both use the same connection.
  ASSERT_EQ(ACCESS_SQLFILE.sendSql("START TRANSACTION"), Level::Benign);
  ASSERT_EQ(ACCESS_DUMMY.sendSql("DELETE FROM inv WHERE JOB_NO = ?", {700}), Level::Benign);
  ASSERT_EQ(ACCESS_SQLFILE.sendSql("ROLLBACK"), Level::Benign);
  EXPECT_EQ(countRows("SELECT COUNT(*) FROM inv WHERE JOB_NO = 700"), 1);
  EXPECT_NE(ACCESS_SQLFILE.sendSql("SELECT * FROM no_such_table"), Level::Benign);
  EXPECT_NE(ACCESS_SQLFILE.errorCode(), 0);
  ACCESS_SQLFILE.close();
}

TEST_F(Relations, CurrentDriverNumberIsUniqueButStockItemsMayRepeatTheirProductKey) {
  // SetUp does not empty these two tables.
  test::emptyTables({"DRIVFILE", "STOCK_ITEM"});
  ASSERT_EQ(ACCESS_DRIVFILE.open(), Level::Benign);
  auto addDriver = [](std::int16_t code, Date endDate) {
    EXPECT_EQ(ACCESS_DRIVFILE.primeRecord(), Level::Benign);
    DRIVFILE.DRIVER_CODE = code;
    DRIVFILE.END_DATE = endDate;
    return ACCESS_DRIVFILE.insert();
  };
  // No end date is NULL in the database, where a unique index would let both in.
  ASSERT_EQ(addDriver(12, Date()), Level::Benign);
  EXPECT_EQ(addDriver(12, Date()), Level::Notify);
  EXPECT_EQ(ACCESS_DRIVFILE.errorCode(), errcode::DuplicateKey);
  EXPECT_EQ(log_.captions.back(), "Duplicate Key Error");
  // A driver who left frees the number for a new one.
  EXPECT_EQ(addDriver(13, Date::fromYmd(2025, 6, 30)), Level::Benign);
  EXPECT_EQ(addDriver(13, Date()), Level::Benign);
  // Changing a stored driver to the number of another current driver is refused too.
  DRIVFILE.END_DATE = Date();
  // The buffer still holds the current driver 13 just inserted, so this would make a second
  // current driver 12.
  DRIVFILE.DRIVER_CODE = 12;
  EXPECT_EQ(ACCESS_DRIVFILE.tryUpdate(), Level::Notify);
  ACCESS_DRIVFILE.close();

  ASSERT_EQ(ACCESS_STOCK_ITEM.open(), Level::Benign);
  for (int pallet = 0; pallet < 2; ++pallet) {
    ASSERT_EQ(ACCESS_STOCK_ITEM.primeRecord(), Level::Benign);
    STOCK_ITEM.CUSTFILE_CODE = "ACME";
    STOCK_ITEM.PRODUCT_CODE = "WIDGET";
    EXPECT_EQ(ACCESS_STOCK_ITEM.insert(), Level::Benign) << ACCESS_STOCK_ITEM.errorText();
  }
  EXPECT_EQ(countRows("SELECT COUNT(*) FROM stock_item WHERE PRODUCT_CODE = 'WIDGET'"), 2);
  ACCESS_STOCK_ITEM.close();
}

TEST_F(Relations, KeysRegisterAtFirstUseAndAMissingTableFailsToOpen) {
  // A new thread starts with its own access objects, so keys registered by earlier tests on the
  // main thread cannot hide the first use.
  std::thread t([] {
    EXPECT_FALSE(ACCESS_PUDELADDR.keysRegistered());
    PUDELADDR.REC_ID = 1;
    (void)ACCESS_PUDELADDR.tryFetch(PUDELADDR.REC_ID_KEY);  // no such row: only the key registration counts
    EXPECT_TRUE(ACCESS_PUDELADDR.keysRegistered());
  });
  t.join();

  auto& c = db::Connection::forThread();
  // Renaming makes the open fail and keeps the table's contents. It is renamed back below so that
  // the later opens succeed.
  ASSERT_TRUE(c.execute("RENAME TABLE dummy TO dummy_away"));
  EXPECT_EQ(ACCESS_DUMMY.open(), Level::Notify);
  EXPECT_EQ(log_.captions.back(), "File Access Error");
  EXPECT_NE(log_.texts.back().find("File DUMMY could not be opened"), std::string::npos);
  EXPECT_FALSE(ACCESS_DUMMY.isOpen());
  ASSERT_TRUE(c.execute("RENAME TABLE dummy_away TO dummy"));
  EXPECT_EQ(ACCESS_DUMMY.open(), Level::Benign);
  EXPECT_EQ(ACCESS_DUMMY.open(), Level::Benign);
  ACCESS_DUMMY.close();
  EXPECT_TRUE(ACCESS_DUMMY.isOpen());  // opened twice: the second close closes it
  ACCESS_DUMMY.close();
  EXPECT_FALSE(ACCESS_DUMMY.isOpen());
}
