// The posting engine on the real server: what a posting and its reversal move, a
// refusal at the last write undoing everything, amounts beyond their fields, and two
// operators allocating to one statement at once.
#include "accounts/receivables/posting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "dictionary/library/glo.h"
#include "dictionary/library/vokglob.h"
#include "platform/db/connection.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "tests/receivables/books_fixture.h"
#include "tests/receivables/ended_connection.h"
#include "tests/receivables/other_program.h"

using namespace vok;
using V = std::vector<std::string>;

static auto* const postingTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("pcj_posting"));

namespace {

dict::PCJFILE_Record newEntry(std::uint32_t recNo, const char* type, const char* amount, Date date) {
  dict::PCJFILE_Record e{};
  e.REC_NO = recNo;
  e.CLIENT_CODE = "ACME";
  e.TYPE = type;
  e.STATUS = "NEW";
  e.AMOUNT = *Decimal::parse(amount);
  e.UNALLOC_AMT = e.AMOUNT;
  e.TRAN_DATE = date;
  return e;
}

Decimal dec(const char* text) { return *Decimal::parse(text); }

void claim(std::uint32_t recNo, int period, const char* amount, const char* entryAmount) {
  auto r = pcj::setClaim(recNo, "ACME", test::periodEnd(period), dec(amount), dec(entryAmount));
  ASSERT_TRUE(r.done) << r.message;
}

class Posting : public ::testing::Test {
 protected:
  void SetUp() override { test::setUpBooks(); }
  void TearDown() override { test::exec("DROP TRIGGER IF EXISTS refuse_last_write"); }
  const Date today = Date::today();
};

TEST_F(Posting, ReceiptOverTwoStatementsLowersTheirPeriodsOnly) {
  claim(1, 2, "60.00", "100.00");
  claim(1, 5, "40.00", "100.00");
  auto e = newEntry(1, "CSH", "100.00", today);
  Decimal allocated;
  auto r = pcj::postEntry(e, true, nullptr, &allocated);
  ASSERT_TRUE(r.done) << r.message;
  EXPECT_EQ(allocated, dec("100.00"));
  EXPECT_EQ(test::balances(),
            test::expectBalances("150.00", "30.00", {{1, "50.00"}, {2, "40.00"}, {5, "30.00"}}, "0.00"));
  EXPECT_EQ(test::statements(), (V{"501|50.00|0|0.00", "502|40.00|0|0.00", "505|30.00|0|0.00"}));
  EXPECT_EQ(test::rowsOf("SELECT STATUS, UNALLOC_AMT FROM pcjfile"), (V{"NEW|0.00"}));
  EXPECT_EQ(test::rowsOf("SELECT LAST_CASH_DATE, LAST_CASH_AMT FROM custfile"),
            (V{today.toSql() + "|100.00"}));
  EXPECT_EQ(
      test::rowsOf("SELECT STMNT_DATE, STMNT_AMT, AMOUNT, GST_CREDIT FROM pcjitems ORDER BY STMNT_DATE"),
      (V{test::periodEnd(5).toSql() + "|70.00|40.00|0.00",
         test::periodEnd(2).toSql() + "|100.00|60.00|0.00"}));
  EXPECT_BOOKS_BALANCE();

  // Its reversal gives the money back; the client's last payment date and amount are
  // not restored.
  auto back = pcj::reverseAndDeleteEntry(1);
  ASSERT_TRUE(back.done) << back.message;
  EXPECT_EQ(test::balances(),
            test::expectBalances("250.00", "30.00", {{1, "50.00"}, {2, "100.00"}, {5, "70.00"}}, "0.00"));
  EXPECT_EQ(test::rowsOf("SELECT LAST_CASH_DATE, LAST_CASH_AMT FROM custfile"),
            (V{today.toSql() + "|100.00"}));
  EXPECT_EQ(test::column("SELECT COUNT(*) FROM pcjitems"), (V{"0"}));
  EXPECT_BOOKS_BALANCE();
}

TEST_F(Posting, ASecondAllocationAddsToTheLineAndGstFollowsTheWholeLine) {
  claim(1, 2, "55.00", "110.00");
  auto e = newEntry(1, "C/N", "110.00", today);
  ASSERT_TRUE(pcj::postEntry(e, true, nullptr).done);
  EXPECT_EQ(test::balances(),
            test::expectBalances("140.00", "30.00", {{1, "50.00"}, {2, "45.00"}, {5, "70.00"}}, "-55.00"));
  const dict::PCJFILE_Record opened = e;
  claim(1, 2, "45.00", "110.00");
  auto r = pcj::postEntry(e, false, &opened);
  ASSERT_TRUE(r.done) << r.message;
  // 100.00 on a statement with 9.09 GST at 10%: 9.09 credited, the line is one row.
  EXPECT_EQ(test::rowsOf("SELECT AMOUNT, GST_CREDIT FROM pcjitems"), (V{"100.00|9.09"}));
  EXPECT_EQ(test::balances(),
            test::expectBalances("140.00", "30.00", {{1, "50.00"}, {5, "70.00"}}, "-10.00"));
  EXPECT_EQ(test::rowsOf("SELECT UNALLOC_AMT FROM pcjfile"), (V{"10.00"}));
  EXPECT_EQ(test::rowsOf("SELECT CURR_SALES, YTD_SALES FROM custfile"), (V{"-110.00|-110.00"}));
  EXPECT_BOOKS_BALANCE();
  ASSERT_TRUE(pcj::reverseAndDeleteEntry(1).done);
  EXPECT_EQ(test::balances(),
            test::expectBalances("250.00", "30.00", {{1, "50.00"}, {2, "100.00"}, {5, "70.00"}}, "0.00"));
  EXPECT_EQ(test::rowsOf("SELECT CURR_SALES, YTD_SALES FROM custfile"), (V{"0.00|0.00"}));
  EXPECT_BOOKS_BALANCE();
}

TEST_F(Posting, FutureEntryLowersStatementsButNotBalances) {
  claim(7, 1, "20.00", "20.00");
  auto e = newEntry(7, "JNL", "20.00", test::currentPeriodEnd() + 1);
  ASSERT_TRUE(pcj::postEntry(e, true, nullptr).done);
  EXPECT_EQ(test::rowsOf("SELECT STATUS FROM pcjfile"), (V{"FUT"}));
  EXPECT_EQ(test::balances(),
            test::expectBalances("250.00", "30.00", {{1, "50.00"}, {2, "100.00"}, {5, "70.00"}}, "0.00"));
  EXPECT_EQ(test::statements().front(), "501|30.00|0|0.00");
  EXPECT_BOOKS_BALANCE();
  ASSERT_TRUE(pcj::reverseAndDeleteEntry(7).done);
  EXPECT_EQ(test::statements().front(), "501|50.00|0|0.00");
  EXPECT_BOOKS_BALANCE();
}

TEST_F(Posting, ClaimsAreCutToWhatTheStatementOwesAndTheEntryHolds) {
  struct Case {
    int period;
    const char* wanted;
    const char* stored;
  } cases[] = {{5, "80.00", "70.00"}, {2, "90.00", "30.00"}, {1, "5.00", "0.00"}, {5, "0.00", "0.00"}};
  // Entry of 100.00: 70.00 on period 5 leaves 30.00; a third claim finds nothing left;
  // zero withdraws the first claim.
  for (const Case& c : cases) {
    auto r = pcj::setClaim(3, "ACME", test::periodEnd(c.period), dec(c.wanted), dec("100.00"));
    ASSERT_TRUE(r.done) << r.message;
    EXPECT_EQ(r.stored, dec(c.stored)) << c.wanted;
  }
  EXPECT_EQ(test::statements(), (V{"501|50.00|0|0.00", "502|100.00|3|30.00", "505|70.00|0|0.00"}));
  auto negative = pcj::setClaim(3, "ACME", test::periodEnd(2), dec("-1.00"), dec("100.00"));
  EXPECT_FALSE(negative.done);
  EXPECT_EQ(negative.message, "The amount to allocate cannot be negative.");
  // Another entry's claim is replaced only when the operator agreed to it.
  auto other = pcj::setClaim(4, "ACME", test::periodEnd(2), dec("10.00"), dec("10.00"));
  EXPECT_FALSE(other.done);
  EXPECT_EQ(other.heldBy, 3u);
  other = pcj::setClaim(4, "ACME", test::periodEnd(2), dec("10.00"), dec("10.00"), 3);
  EXPECT_TRUE(other.done);
  EXPECT_EQ(test::statements()[1], "502|100.00|4|10.00");
}

// Another entry's claim is asked about while that entry is stored or the connection
// that made it lives; a claim whose entry is stored nowhere and whose connection is gone
// (the program that made it ended without releasing it) is taken without asking.
TEST_F(Posting, AClaimLeftByAConnectionThatIsGoneIsTakenWithoutAsking) {
  struct Case {
    bool stored, alive, asked;
  } cases[] = {{false, false, false}, {false, true, true}, {true, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "stored " << c.stored << ", alive " << c.alive);
    test::setUpBooks();
    std::mutex m;
    std::condition_variable cv;
    bool claimed = false, asked = false;
    std::thread holder([&] {
      dict::DictionaryInit();
      if (c.stored) {
        auto e = newEntry(17, "CSH", "20.00", Date::today());
        EXPECT_TRUE(pcj::postEntry(e, true, nullptr).done);
      }
      claim(17, 1, "20.00", "20.00");
      std::unique_lock lock(m);
      claimed = true;
      cv.notify_all();
      if (c.alive) cv.wait(lock, [&] { return asked; });
    });  // the thread's end ends its connection
    {
      std::unique_lock lock(m);
      cv.wait(lock, [&] { return claimed; });
    }
    if (!c.alive) holder.join();
    auto r = pcj::setClaim(8, "ACME", test::periodEnd(1), dec("10.00"), dec("10.00"));
    {
      std::lock_guard lock(m);
      asked = true;
    }
    cv.notify_all();
    if (c.alive) holder.join();
    EXPECT_EQ(r.done, !c.asked) << r.message;
    EXPECT_EQ(r.heldBy, c.asked ? 17u : 0u);
    EXPECT_EQ(test::statements().front(), c.asked ? "501|50.00|17|20.00" : "501|50.00|8|10.00");
  }
}

// The server ends the first clerk's connection while his new entry holds a claim. The
// form's next read makes the connection again, which takes the entry's lock back first:
// the second clerk is asked before taking the claim.
TEST_F(Posting, AClaimWhoseConnectionTheServerEndedIsAskedAboutOnceItIsMadeAgain) {
  claim(27, 1, "20.00", "20.00");
  const unsigned connects = db::Connection::forThread().connectCount();
  test::endThisThreadsConnection("vok.pcj.27.");
  EXPECT_EQ(pcj::claimedBy(27), dec("20.00"));
  EXPECT_EQ(db::Connection::forThread().connectCount(), connects + 1);
  pcj::ClaimResult second;
  std::thread other([&] {
    dict::DictionaryInit();
    second = pcj::setClaim(8, "ACME", test::periodEnd(1), dec("10.00"), dec("10.00"));
  });
  other.join();
  EXPECT_FALSE(second.done);
  EXPECT_EQ(second.heldBy, 27u);
  EXPECT_EQ(test::statements().front(), "501|50.00|27|20.00");
  pcj::letGoEntry(27);
}

// The same for a stored entry that another program opened and allocated before the first
// clerk's connection was made again: the entry's lock is the other program's now. The
// first clerk's OK posts nothing and tells him why, and nothing more of the entry is
// written here: a further claim is refused, and his Cancel leaves the claims (his own
// earlier one and the other's) to the other program, also once that program is gone.
TEST_F(Posting, AnEntryWhoseLockAnotherTookMeanwhilePostsNothingAndSaysSo) {
  auto entry = newEntry(27, "CSH", "50.00", today);
  ASSERT_TRUE(pcj::postEntry(entry, true, nullptr).done);
  const dict::PCJFILE_Record opened = entry;
  claim(27, 1, "20.00", "50.00");
  test::endThisThreadsConnection("vok.pcj.27.");
  pcj::ClaimResult others;
  test::OtherProgram other;
  other.start([&] { others = pcj::setClaim(27, "ACME", test::periodEnd(2), dec("10.00"), dec("50.00")); });
  EXPECT_TRUE(others.done) << others.message;
  Decimal shown = dec("20.00");
  const auto r = pcj::postEntry(entry, false, &opened, nullptr, &shown);
  const auto more = pcj::setClaim(27, "ACME", test::periodEnd(5), dec("5.00"), dec("50.00"));
  const auto released = pcj::releaseClaims(27);
  other.end();
  EXPECT_FALSE(r.done);
  EXPECT_EQ(r.message, pcj::kTakenOver);
  EXPECT_FALSE(more.done);
  EXPECT_EQ(more.message, pcj::kTakenOver);
  EXPECT_TRUE(released.done) << released.message;
  const V claims{"501|50.00|27|20.00", "502|100.00|27|10.00", "505|70.00|0|0.00"};
  EXPECT_EQ(test::column("SELECT COUNT(*) FROM pcjitems"), (V{"0"}));
  EXPECT_EQ(test::statements(), claims);
  EXPECT_EQ(pcj::claimedBy(27), dec("30.00"));
  // The other program has ended: still nothing of the entry is written until the form
  // lets it go.
  EXPECT_FALSE(pcj::setClaim(27, "ACME", test::periodEnd(5), dec("5.00"), dec("50.00")).done);
  EXPECT_TRUE(pcj::releaseClaims(27).done);
  EXPECT_FALSE(pcj::postEntry(entry, false, &opened, nullptr, &shown).done);
  EXPECT_EQ(test::statements(), claims);
  EXPECT_BOOKS_BALANCE();
  pcj::letGoEntry(27);
}

// An entry open in another program, which holds its lock: a claim made here for it is
// refused, and a release here leaves that program's claims.
TEST_F(Posting, AnEntryOpenInAnotherProgramIsThatProgramsToAllocate) {
  test::OtherProgram other;
  other.start(
      [] { EXPECT_TRUE(pcj::setClaim(27, "ACME", test::periodEnd(1), dec("20.00"), dec("50.00")).done); });
  const auto here = pcj::setClaim(27, "ACME", test::periodEnd(2), dec("10.00"), dec("50.00"));
  const auto released = pcj::releaseClaims(27);
  other.end();
  EXPECT_FALSE(here.done);
  EXPECT_EQ(here.message, pcj::kOpenElsewhere);
  EXPECT_TRUE(released.done) << released.message;
  EXPECT_EQ(test::statements(), (V{"501|50.00|27|20.00", "502|100.00|0|0.00", "505|70.00|0|0.00"}));
  pcj::letGoEntry(27);
}

// The server ends sessions idle for longer than their idle time-out (one second here, for
// the first clerk's session only). The first clerk's new entry claims a statement, and
// his program idles past that: his session is kept while it holds the entry's lock, so
// the second clerk is asked before taking the claim.
TEST_F(Posting, AClaimOutlivesTheServersIdleTimeOutAndIsAskedAbout) {
  std::mutex m;
  std::condition_variable cv;
  bool claimed = false, asked = false;
  unsigned connects = 0;
  std::thread first([&] {
    dict::DictionaryInit();
    auto& c = db::Connection::forThread();
    EXPECT_TRUE(c.execute("SET SESSION wait_timeout = 1"));
    claim(27, 1, "20.00", "20.00");
    connects = c.connectCount();
    std::unique_lock lock(m);
    claimed = true;
    cv.notify_all();
    cv.wait(lock, [&] { return asked; });
    connects = c.connectCount() - connects;
    pcj::letGoEntry(27);
  });
  {
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return claimed; });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  pcj::ClaimResult second;
  std::thread other([&] {
    dict::DictionaryInit();
    second = pcj::setClaim(8, "ACME", test::periodEnd(1), dec("10.00"), dec("10.00"));
  });
  other.join();
  {
    std::lock_guard lock(m);
    asked = true;
  }
  cv.notify_all();
  first.join();
  EXPECT_FALSE(second.done);
  EXPECT_EQ(second.heldBy, 27u);
  EXPECT_EQ(test::statements().front(), "501|50.00|27|20.00");
  EXPECT_EQ(connects, 0u);  // the first clerk's session was never ended
}

TEST_F(Posting, OverPaymentStaysUnallocatedAndIsAllocatedLater) {
  claim(9, 5, "70.00", "500.00");
  auto e = newEntry(9, "CSH", "500.00", today);
  ASSERT_TRUE(pcj::postEntry(e, true, nullptr).done);
  EXPECT_EQ(test::balances(),
            test::expectBalances("-250.00", "30.00", {{1, "50.00"}, {2, "100.00"}}, "-430.00"));
  // Closed by a period end with money left: an old unallocated credit.
  test::exec("UPDATE pcjfile SET STATUS = 'NA' WHERE REC_NO = 9");
  const dict::PCJFILE_Record opened = e;
  claim(9, 1, "50.00", "500.00");
  claim(9, 2, "100.00", "500.00");
  ASSERT_TRUE(pcj::postEntry(e, false, &opened).done);
  EXPECT_EQ(test::balances(), test::expectBalances("-250.00", "30.00", {}, "-280.00"));
  EXPECT_EQ(test::rowsOf("SELECT STATUS, UNALLOC_AMT FROM pcjfile"), (V{"NA|280.00"}));
  EXPECT_BOOKS_BALANCE();
  auto refused = pcj::reverseAndDeleteEntry(9);
  EXPECT_FALSE(refused.done);
  EXPECT_EQ(refused.message,
            "This record cannot be deleted. Only Current Period and Future records can be deleted.");
}

TEST_F(Posting, GstCreditFollowsTheRateOfTheStatementDateAndItsGstLeft) {
  test::exec(
      "UPDATE control SET GST_PERCENT1 = 12.50, GST_START_DATE1 = '2000-01-01', GST_PERCENT2 = 10.00, "
      "GST_START_DATE2 = '2020-07-01'");
  struct Case {
    const char* amount;
    Date date;
    const char* charged;
    const char* left;
    const char* credit;
  } cases[] = {
      {"110.00", Date::fromYmd(2020, 7, 1), "50.00", "50.00", "10.00"},  // the second rate from its first day
      {"110.00", Date::fromYmd(2020, 7, 1), "4.00", "4.00", "4.00"},     // never more than the GST charged
      {"110.00", Date::fromYmd(2020, 7, 1), "50.00", "3.00", "3.00"},    // nor more than is left to credit
      {"112.50", Date::fromYmd(2020, 6, 30), "50.00", "50.00", "12.50"},  // the first rate before it
      {"110.00", Date::fromYmd(1999, 12, 31), "50.00", "50.00", "0.00"},  // no rate yet
      {"110.00", Date::fromYmd(2021, 1, 1), "0.00", "0.00", "0.00"},      // no GST on the statement
      {"0.05", Date::fromYmd(2021, 1, 1), "1.00", "1.00", "0.00"},        // 0.0045 rounds to 0.00
      {"0.06", Date::fromYmd(2021, 1, 1), "1.00", "1.00", "0.01"},        // 0.0055 rounds to 0.01
  };
  for (const Case& c : cases)
    EXPECT_EQ(pcj::gstCreditOf(dec(c.amount), c.date, dec(c.charged), dec(c.left)), dec(c.credit))
        << c.amount << " " << c.date.toSql();
}

// A refusal of the last write (the entry row) leaves every table as it was: the lines,
// the statements and the client's balances go back with it.
TEST_F(Posting, RefusedLastWriteLeavesTheDatabaseAsItWas) {
  claim(1, 2, "60.00", "100.00");
  const auto before = test::everything();
  test::exec(
      "CREATE TRIGGER refuse_last_write BEFORE INSERT ON pcjfile FOR EACH ROW SIGNAL SQLSTATE '45000' SET "
      "MESSAGE_TEXT = 'refused'");
  auto e = newEntry(1, "CSH", "100.00", today);
  auto r = pcj::postEntry(e, true, nullptr);
  EXPECT_FALSE(r.done);
  EXPECT_NE(r.message.find("Transaction rolled back"), std::string::npos) << r.message;
  EXPECT_EQ(test::everything(), before);
  test::exec("DROP TRIGGER refuse_last_write");

  // The same for a reversal: the entry's delete is its last write.
  ASSERT_TRUE(pcj::postEntry(e, true, nullptr).done);
  const auto posted = test::everything();
  test::exec(
      "CREATE TRIGGER refuse_last_write BEFORE DELETE ON pcjfile FOR EACH ROW SIGNAL SQLSTATE '45000' SET "
      "MESSAGE_TEXT = 'refused'");
  EXPECT_FALSE(pcj::reverseAndDeleteEntry(1).done);
  EXPECT_EQ(test::everything(), posted);
  EXPECT_BOOKS_BALANCE();
}

// A statement that cannot be updated: the posting and the reversal each name their own
// step first, then say that everything was rolled back.
TEST_F(Posting, RefusedStatementUpdateNamesItsStep) {
  claim(1, 2, "60.00", "100.00");
  const auto before = test::everything();
  test::exec(
      "CREATE TRIGGER refuse_last_write BEFORE UPDATE ON stmnt FOR EACH ROW SIGNAL SQLSTATE '45000' SET "
      "MESSAGE_TEXT = 'refused'");
  auto e = newEntry(1, "CSH", "100.00", today);
  auto r = pcj::postEntry(e, true, nullptr);
  EXPECT_FALSE(r.done);
  EXPECT_EQ(r.stepMessage, "Error updating statement record. Please try again.");
  EXPECT_EQ(r.stepCaption, "Error");
  EXPECT_EQ(r.message, "SQL error: Transaction rolled back. No updates performed.");
  EXPECT_EQ(test::everything(), before);
  test::exec("DROP TRIGGER refuse_last_write");

  ASSERT_TRUE(pcj::postEntry(e, true, nullptr).done);
  const auto posted = test::everything();
  test::exec(
      "CREATE TRIGGER refuse_last_write BEFORE UPDATE ON stmnt FOR EACH ROW SIGNAL SQLSTATE '45000' SET "
      "MESSAGE_TEXT = 'refused'");
  auto back = pcj::reverseAndDeleteEntry(1);
  EXPECT_FALSE(back.done);
  EXPECT_EQ(back.stepMessage, "SQL error: Problem updating STMNT record " + test::periodEnd(2).toSql());
  EXPECT_EQ(back.stepCaption, "Warning");
  EXPECT_EQ(back.message, "SQL error: Transaction rolled back. No updates performed.");
  EXPECT_EQ(test::everything(), posted);
  EXPECT_BOOKS_BALANCE();
}

TEST_F(Posting, AmountsBeyondTheirFieldsAreRefusedWithNothingWritten) {
  test::exec("UPDATE custfile SET TOTAL_OS = TOTAL_OS - 9999000.00, UNALLOC_AMT = -9999000.00");
  test::exec(
      "INSERT INTO pcjfile (REC_NO, CLIENT_CODE, TYPE, STATUS, AMOUNT, UNALLOC_AMT) VALUES (50, 'ACME', "
      "'CSH', "
      "'NEW', 9999000.00, 9999000.00)");
  EXPECT_BOOKS_BALANCE();
  const auto before = test::everything();
  auto e = newEntry(2, "CSH", "9999999.99", today);
  auto r = pcj::postEntry(e, true, nullptr);
  EXPECT_FALSE(r.done);
  EXPECT_NE(r.message.find("more than its field can hold"), std::string::npos) << r.message;
  EXPECT_EQ(test::everything(), before);
  for (const char* amount : {"-5.00", "0.00"}) {
    auto n = newEntry(3, "CSH", amount, today);
    auto refused = pcj::postEntry(n, true, nullptr);
    EXPECT_FALSE(refused.done);
    EXPECT_EQ(refused.message, "The amount must be more than zero. Nothing was posted.");
  }
  EXPECT_EQ(test::everything(), before);
}

// Two operators, each with an entry, allocate the same statement and post at once, many
// times over: the statement never owes less than nothing and the books always agree.
TEST_F(Posting, TwoOperatorsAllocatingOneStatementNeverOverAllocate) {
  constexpr int kRounds = 15;
  std::atomic<int> posted{0};
  auto operatorThread = [&](std::uint32_t firstRecNo) {
    dict::DictionaryInit();
    for (int i = 0; i < kRounds; ++i) {
      const std::uint32_t recNo = firstRecNo + static_cast<std::uint32_t>(i);
      auto c = pcj::setClaim(recNo, "ACME", test::periodEnd(2), dec("30.00"), dec("30.00"));
      if (!c.done && c.heldBy)
        c = pcj::setClaim(recNo, "ACME", test::periodEnd(2), dec("30.00"), dec("30.00"), c.heldBy);
      auto e = newEntry(recNo, "CSH", "30.00", Date::today());
      if (pcj::postEntry(e, true, nullptr).done) ++posted;
    }
  };
  std::thread a(operatorThread, 100), b(operatorThread, 200);
  a.join();
  b.join();
  EXPECT_EQ(posted.load(), 2 * kRounds);
  const Decimal applied = dec(test::column("SELECT COALESCE(SUM(AMOUNT), 0) FROM pcjitems").at(0).c_str());
  EXPECT_LE(applied, dec("100.00"));
  EXPECT_GT(applied, dec("0.00"));
  EXPECT_EQ(test::column("SELECT STMNT_AMT_OS FROM stmnt WHERE STMNT_NO = 502"),
            (V{(dec("100.00") - applied).rescaled(2).toString()}));
  EXPECT_BOOKS_BALANCE();
}

}  // namespace
