// The rate tools on the real server: the copy makes a new set with the weight breaks of
// the copied rates only and refuses to copy onto existing rates; the increase rounds
// every price half away from zero at its own places, weight breaks included, compounds
// when run again and leaves (and names) a rate it cannot write; the rate-date change
// moves only the clients on the old date; every refusal changes nothing.
#include "accounts/periodend/rate_tools.h"

#include <gtest/gtest.h>

#include "tests/support/dictionary_db.h"
#include "tests/ui/rights_fixture.h"
#include "tests/ui/table_rows.h"

using namespace vok;
using namespace vok::periodend;
using V = std::vector<std::string>;

// Checks the three rate tools by calling them directly and reading the tables back. The set-up
// stores one old set of rates; the copy makes a second set under a future date, and the increase
// tests work on that copy because active rates are refused. Rows are compared as text with columns
// joined by bars, so scale and rounding are checked digit for digit. Refusals are checked by
// comparing a snapshot from before the call with one from after it.
static auto* const rateToolsTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("periodend_rates"));

namespace {

const Date kOld = Date::fromYmd(2026, 1, 1);
// Counted from today so that it stays in the future, which the increase and the rate-date change
// both require of the date they are given.
Date newDate() { return Date::today() + 30; }

// LAST_REVIEW has to stay the last column, since the copy test replaces whatever follows the last
// bar. REC_ID is left out so that a copied set can equal its source.
V rates(Date d) {
  return test::rowsOf(
      "SELECT SERVICE, RATE_CODE, MIN_CHG, BASIC_CHG, KM_RATE1, WEIGHT_RATE1, ITEM_RATE1, LAST_REVIEW FROM "
      "rates "
      "WHERE RATE_DATE = ? ORDER BY SERVICE, RATE_CODE",
      {d.toSql()});
}
// Reaches the weight breaks through the rate that owns them, so a break attached to the wrong rate
// shows up under the wrong service or code.
V breaks(Date d) {
  return test::rowsOf(
      "SELECT R.SERVICE, R.RATE_CODE, B.FR_WEIGHT, B.WEIGHT_RATE FROM rates_wbreak B JOIN rates R ON "
      "R.REC_ID = "
      "B.REC_ID WHERE R.RATE_DATE = ? ORDER BY R.SERVICE, R.RATE_CODE, B.FR_WEIGHT",
      {d.toSql()});
}
V everything() {
  V all = test::rowsOf("SELECT * FROM rates ORDER BY REC_ID");
  for (auto& r : test::rowsOf("SELECT * FROM rates_wbreak ORDER BY REC_ID, FR_WEIGHT")) all.push_back(r);
  for (auto& r : test::rowsOf("SELECT * FROM custfile ORDER BY CLIENT_CODE")) all.push_back(r);
  return all;
}

// Starts each test with both rate dates registered, three rates on the old date and two clients,
// of which only ACME has the old date as its RATE_DATE2. Rate 1 has two weight breaks, rate 2 has
// one and rate 3 has none, so a copy or an increase that mixes up owners gives a visibly different
// list.
class RateTools : public ::testing::Test {
 protected:
  void SetUp() override {
    test::emptyTables({"RATES", "RATES_WBREAK", "RATEDATES", "CUSTFILE"});
    test::exec("INSERT INTO ratedates (RATE_DATE) VALUES (?), (?)", {kOld.toSql(), newDate().toSql()});
    test::exec(
        "INSERT INTO rates (REC_ID, RATE_DATE, SERVICE, FR_LOC, TO_LOC, RATE_CODE, MIN_CHG, BASIC_CHG, "
        "KM_RATE1, "
        "WEIGHT_RATE1, ITEM_RATE1, LAST_REVIEW) VALUES "
        "(1, ?, 'STD', 'SYDNEY', 'MELBOURNE', '', 3.00, 10.10, 1.100, 0.2300, 5.00, '2025-12-01'), "
        "(2, ?, 'STD', 'SYDNEY', 'MELBOURNE', 'ACME', 4.00, 20.00, 0.500, 0.1000, 1.00, '2025-12-01'), "
        "(3, ?, 'EXP', 'SYDNEY', 'MELBOURNE', '', 1.00, 1.00, 0.000, 0.0000, 0.00, NULL)",
        {kOld.toSql(), kOld.toSql(), kOld.toSql()});
    test::exec(
        "INSERT INTO rates_wbreak (REC_ID, FR_WEIGHT, TO_WEIGHT, UM, WEIGHT_RATE) VALUES (1, 0.0, 100.0, "
        "1.0, "
        "0.2300), (1, 100.0, 500.0, 1.0, 2.5000), (2, 0.0, 50.0, 1.0, 0.7000)");
    test::exec(
        "INSERT INTO custfile (CLIENT_CODE, NAME, RATE_DATE1, RATE_DATE_CHANGE, RATE_DATE2) VALUES "
        "('ACME', 'Acme', '2025-01-01', '2025-06-01', ?), ('BIGCO', 'Big', '2025-01-01', '2025-06-01', "
        "'2025-06-01')",
        {kOld.toSql()});
  }

  // The blank lower bound takes in the general rates, whose code is blank, and the upper bound
  // sorts after the codes used here.
  static RateToolResult copyAll() { return copyRates(kOld, newDate(), "", "zzzzzz"); }
};

TEST_F(RateTools, CopyMakesTheNewSetWithItsOwnWeightBreaks) {
  auto r = copyAll();
  ASSERT_TRUE(r.done) << r.message;
  // Counts rates only; the three weight breaks copied with them are not included.
  EXPECT_EQ(r.rows, 3);
  V expected = rates(kOld);
  for (auto& row : expected) row = row.substr(0, row.rfind('|')) + "|<null>";  // copies start unreviewed
  EXPECT_EQ(rates(newDate()), expected);
  EXPECT_EQ(breaks(newDate()), breaks(kOld));
  // The originals keep their three breaks, which shows that the copies were added under new record
  // numbers and not moved from the old rates.
  EXPECT_EQ(test::column("SELECT COUNT(*) FROM rates_wbreak WHERE REC_ID IN (1, 2)"), V{"3"});

  // A second copy onto the same codes is refused whole.
  const V before = everything();
  r = copyAll();
  EXPECT_FALSE(r.done);
  EXPECT_EQ(
      r.message,
      "The \"Rate Code\"  already exists in the rate table. Cannot proceed for fear of overwriting existing "
      "records.");
  EXPECT_EQ(everything(), before);
}

TEST_F(RateTools, CopyOfOneRateCodeTakesOnlyThatRatesWeightBreaks) {
  auto r = copyRates(kOld, newDate(), "ACME", "ACME");
  ASSERT_TRUE(r.done) << r.message;
  EXPECT_EQ(r.rows, 1);
  // Break 0.7000 belongs to the ACME rate. The two breaks of the general STD rate must not come
  // along, although they share its service and locations.
  EXPECT_EQ(breaks(newDate()), (V{"STD|ACME|0.0|0.7000"}));
  // The general rates can still be copied; a range without rates copies nothing.
  EXPECT_EQ(copyRates(kOld, newDate(), "", "A").rows, 2);  // the general rates: blank sorts first
  // An empty selection counts as done with zero rows, unlike a refusal, which returns done as
  // false.
  r = copyRates(kOld, newDate(), "B", "C");
  EXPECT_TRUE(r.done);
  EXPECT_EQ(r.rows, 0);
}

// Each case breaks one precondition: a blank upper code, a missing target date, a target not in
// the rate dates table, and a target equal to the source. A null message means that only the
// refusal itself is checked, not its wording.
TEST_F(RateTools, CopyRefusalsChangeNothing) {
  struct Case {
    Date from, to;
    const char *fromCode, *toCode, *message;
  } cases[] = {
      {kOld, newDate(), "", "", "No records will be copied as the \"To Rate Code\" field is blank"},
      {kOld, Date(), "", "zzzzzz", "Enter the rate date to copy from and the rate date to copy to."},
      {kOld, newDate() + 1, "", "zzzzzz", nullptr},  // not a rate date
      {kOld, kOld, "", "zzzzzz", nullptr},           // onto itself
  };
  const V before = everything();
  for (const Case& c : cases) {
    auto r = copyRates(c.from, c.to, c.fromCode, c.toCode);
    EXPECT_FALSE(r.done);
    if (c.message) {
      EXPECT_EQ(r.message, c.message);
    }
    EXPECT_EQ(everything(), before);
  }
}

TEST_F(RateTools, IncreaseRoundsEveryPriceHalfAwayFromZeroAndCompoundsWhenRunAgain) {
  ASSERT_TRUE(copyAll().done);
  // The blank code selects every code of the service, so both the general STD rate and the ACME
  // one are raised, while EXP keeps its prices and its empty review date.
  auto r = increaseRates({newDate(), "STD", "", *Decimal::parse("3.5"), Date()});
  ASSERT_TRUE(r.done) << r.message;
  EXPECT_EQ(r.rows, 2);
  const std::string today = Date::today().toSql();
  // 3.00 → 3.105 → 3.11; 10.10 → 10.4535 → 10.45; 1.100 → 1.1385 → 1.139;
  // 0.2300 → 0.23805 → 0.2381; 5.00 → 5.175 → 5.18.
  EXPECT_EQ(rates(newDate()),
            (V{"EXP||1.00|1.00|0.000|0.0000|0.00|<null>", "STD||3.11|10.45|1.139|0.2381|5.18|" + today,
               "STD|ACME|4.14|20.70|0.518|0.1035|1.04|" + today}));
  EXPECT_EQ(breaks(newDate()), (V{"STD||0.0|0.2381", "STD||100.0|2.5875", "STD|ACME|0.0|0.7245"}));
  EXPECT_EQ(breaks(kOld), (V{"STD||0.0|0.2300", "STD||100.0|2.5000", "STD|ACME|0.0|0.7000"}));

  // Again: rates carrying a review date are raised like any other, so the increase
  // compounds (4.14 → 4.28 → 4.43: 3.5% twice on 4.00).
  r = increaseRates({newDate(), "STD", "ACME", *Decimal::parse("3.5"), Date()});
  ASSERT_TRUE(r.done) << r.message;
  EXPECT_EQ(r.rows, 1);
  EXPECT_TRUE(r.skipped.empty());
  EXPECT_EQ(rates(newDate())[2], "STD|ACME|4.28|21.42|0.536|0.1071|1.08|" + today);
  EXPECT_EQ(breaks(newDate())[2], "STD|ACME|0.0|0.7499");  // 0.7245 → 0.7498575
  // The rate code selects within the date: the other service's general rate is free.
  r = increaseRates({newDate(), "EXP", "", *Decimal::parse("-100"), Date::fromYmd(2030, 1, 1)});
  ASSERT_TRUE(r.done) << r.message;
  EXPECT_EQ(rates(newDate()).front(), "EXP||0.00|0.00|0.000|0.0000|0.00|" + today);
  EXPECT_EQ(test::column("SELECT NEXT_REVIEW FROM rates WHERE RATE_DATE = ? AND SERVICE = 'EXP'",
                         {newDate().toSql()}),
            V{"2030-01-01"});
}

// A rate whose price would go beyond its field is left as it was, weight breaks and
// all, and named; every other rate of the selection is raised, reviewed ones included.
TEST_F(RateTools, IncreaseRaisesWhatItCanAndNamesTheRatesLeft) {
  ASSERT_TRUE(copyAll().done);
  test::exec("UPDATE rates SET LAST_REVIEW = '2025-12-01' WHERE RATE_DATE = ?", {newDate().toSql()});
  // Ten percent on 9999999.00 would be 10999998.90, more than the field holds. Only this one price
  // is too large, yet the whole ACME rate has to stay as it was.
  test::exec("UPDATE rates SET MIN_CHG = 9999999.00 WHERE RATE_DATE = ? AND RATE_CODE = 'ACME'",
             {newDate().toSql()});
  // Index 2 is the ACME break, as the list is ordered by code and the general rate's two breaks
  // come first.
  const V acmeBreaks{breaks(newDate())[2]};
  auto r = increaseRates({newDate(), "", "", *Decimal::parse("10"), Date()});
  // Leaving a rate out does not make the run a refusal: done is still true, rows counts the two
  // raised rates and skipped names the third with its reason.
  ASSERT_TRUE(r.done) << r.message;
  EXPECT_EQ(r.rows, 2);
  EXPECT_EQ(r.skipped, V{"STD ACME: a price would be more than its field can hold"});
  const std::string today = Date::today().toSql();
  EXPECT_EQ(rates(newDate()),
            (V{"EXP||1.10|1.10|0.000|0.0000|0.00|" + today, "STD||3.30|11.11|1.210|0.2530|5.50|" + today,
               "STD|ACME|9999999.00|20.00|0.500|0.1000|1.00|2025-12-01"}));
  EXPECT_EQ(breaks(newDate()), (V{"STD||0.0|0.2530", "STD||100.0|2.7500", acmeBreaks[0]}));
}

// An empty date gets the same answer as a date already in force. The zero-percent case uses the
// future date, so the percentage is the only thing left to refuse.
TEST_F(RateTools, IncreaseRefusals) {
  struct Case {
    Date date;
    const char* percent;
    const char* message;
  } cases[] = {
      {kOld, "10",
       "You are trying to perform global rate increases on rates that are already active. You have "
       "probably selected the wrong set of rates."},
      {Date(), "10",
       "You are trying to perform global rate increases on rates that are already active. You have "
       "probably selected the wrong set of rates."},
      {newDate(), "0", "No CHG_PERCENT has been entered. No rates increased."},
  };
  // Gives the future date real rates, so the zero-percent case is not simply an empty selection.
  ASSERT_TRUE(copyAll().done);
  const V before = everything();
  for (const Case& c : cases) {
    auto r = increaseRates({c.date, "", "", *Decimal::parse(c.percent), Date()});
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(everything(), before);
  }
  // A rate date of today is not yet active.
  test::exec("INSERT INTO ratedates (RATE_DATE) VALUES (?)", {Date::today().toSql()});
  // The copy accepts only registered rate dates, which is why today is inserted into the table
  // first.
  ASSERT_TRUE(copyRates(kOld, Date::today(), "", "zzzzzz").done);
  EXPECT_TRUE(increaseRates({Date::today(), "", "", *Decimal::parse("1"), Date()}).done);
}

TEST_F(RateTools, RateDateChangeMovesOnlyTheClientsOnTheOldDate) {
  const Date effective = Date::today() + 30;
  auto r = changeClientRateDates(kOld, newDate(), effective);
  ASSERT_TRUE(r.done) << r.message;
  EXPECT_EQ(r.rows, 1);
  const V moved =
      test::rowsOf("SELECT CLIENT_CODE, RATE_DATE1, RATE_DATE_CHANGE, RATE_DATE2 FROM custfile ORDER BY 1");
  // The client's second date moves into the first, the effective date is stored as the change
  // date, and the new rate date becomes the second. BIGCO's second date is 2025-06-01, so it is
  // not touched.
  EXPECT_EQ(moved, (V{"ACME|" + kOld.toSql() + "|" + effective.toSql() + "|" + newDate().toSql(),
                      "BIGCO|2025-01-01|2025-06-01|2025-06-01"}));
  // Run again: no client is on the old date any more.
  r = changeClientRateDates(kOld, newDate(), effective);
  EXPECT_TRUE(r.done);
  EXPECT_EQ(r.rows, 0);
  // In order: the new date equals the current one, the new date lies before today, the effective
  // date is missing, and the new date is missing. The final query checks that none of them altered
  // a client.
  struct Case {
    Date current, next, effective;
    const char* message;
  } cases[] = {
      {newDate(), newDate(), effective,
       "The new rate date is the one the clients already use: nothing to change."},
      {newDate(), kOld, effective,
       "You are not allowed to do mass changes using a \"Rate Increase Date\" that is before today."},
      {kOld, newDate(), Date(), "Enter the date from which the new rates apply."},
      {kOld, Date(), effective, "Enter the clients' current rate date and the new one."},
  };
  for (const Case& c : cases) {
    r = changeClientRateDates(c.current, c.next, c.effective);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.message, c.message);
  }
  EXPECT_EQ(
      test::rowsOf("SELECT CLIENT_CODE, RATE_DATE1, RATE_DATE_CHANGE, RATE_DATE2 FROM custfile ORDER BY 1"),
      moved);
}

// The rights are set under the names of the window procedures, yet the tools are called directly
// here, so the check has to be made in the tools themselves and not only in their windows.
TEST_F(RateTools, EachToolNeedsTheRightToUpdate) {
  test::TestRights rights;
  for (const char* p : {"RateIncreaseSel", "RatesCopy", "RateDateChangeForClients"}) rights.set(p, 1u);
  const V before = everything();
  EXPECT_FALSE(copyAll().done);
  EXPECT_FALSE(increaseRates({kOld, "", "", Decimal(5), Date()}).done);
  EXPECT_FALSE(changeClientRateDates(kOld, newDate(), newDate()).done);
  EXPECT_EQ(everything(), before);
}

}  // namespace
