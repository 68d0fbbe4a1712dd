// The client's rate for a leg: the sixteen-step fall-back, the distance and length
// bounds of a row, and the discount of the accepted row's code.
#include "platform/db/statement.h"
#include "services/pricing/charge_run.h"
#include "tests/services/pricing_fixture.h"

using namespace vok;
using namespace vok::services;
using vok::test::day;
using vok::test::dec;

// Registering through a static initializer puts the environment in place before the tests run;
// GoogleTest takes ownership of the pointer, so nothing here may delete it.
static auto* const rateLookupTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("ratelookup"));

namespace {

class RateLookup : public test::PricingTest {
 protected:
  void SetUp() override {
    // The base set-up must come first: it clears CUSTFILE, which would wipe the three discounts
    // set below.
    test::PricingTest::SetUp();
    // Date and service equal the defaults putRate gives each row, so only codes, places and bounds
    // decide a match.
    run.rateDate = day(2024, 1, 1);
    run.service = "STD";
    run.fromLoc = "Miller's Point";
    run.toLoc = "Dock";
    run.legKm = 5;
    CUSTFILE.JOB_DISC = dec("1.00");
    CUSTFILE.JOB_DISC2 = dec("2.00");
    CUSTFILE.JOB_DISC3 = dec("3.00");
  }
  // One row per step of the fall-back, REC_ID = the step number.
  void putEveryStep() {
    const char* codes[] = {"C1", "C2", "C3"};
    std::uint32_t step = 1;
    // The code varies fastest: all three codes are tried for one place pattern before the places
    // widen. Step 8, for example, is pattern 2 with C2.
    for (int pattern = 0; pattern < 4; ++pattern) {
      for (const char* code : codes) putStep(step++, code, pattern);
    }
    for (int pattern = 0; pattern < 4; ++pattern) putStep(step++, "", pattern);
  }
  void putStep(std::uint32_t recId, const char* code, int pattern) {
    test::putRate(recId, [&](auto& r) {
      r.RATE_CODE = code;
      // Pattern 0 names both places, 1 only the origin, 2 only the destination, and 3 neither.
      r.FR_LOC = pattern == 0 || pattern == 1 ? "Miller's Point" : "";
      r.TO_LOC = pattern == 0 || pattern == 2 ? "Dock" : "";
      // The charge is never zero, so a zero in the buffer after a failed lookup shows it was
      // cleared.
      r.BASIC_CHG = static_cast<int>(recId);
    });
  }
  ChargeRun run;
};

TEST_F(RateLookup, FallBackOrderAndDiscountByClientCodes) {
  struct Case {
    const char *code1, *code2, *code3;
    std::vector<std::pair<std::uint32_t, const char*>> expected;  // step found, discount
  } cases[] = {
      {"C1",
       "C2",
       "C3",
       {{1, "1.00"},
        {2, "2.00"},
        {3, "3.00"},
        {4, "1.00"},
        {5, "2.00"},
        {6, "3.00"},
        {7, "1.00"},
        {8, "2.00"},
        {9, "3.00"},
        {10, "1.00"},
        {11, "2.00"},
        {12, "3.00"},
        {13, "0.00"},
        {14, "0.00"},
        {15, "0.00"},
        {16, "0.00"}}},
      // Codes 2 and 3 blank: their steps are skipped, and a blank-code row matches the
      // blank second code.
      {"C1",
       "",
       "",
       {{1, "1.00"},
        {4, "1.00"},
        {7, "1.00"},
        {10, "1.00"},
        {13, "2.00"},
        {14, "2.00"},
        {15, "2.00"},
        {16, "2.00"}}},
      // No codes: only the blank-code rows.
      {"", "", "", {{13, "1.00"}, {14, "1.00"}, {15, "1.00"}, {16, "1.00"}}},
  };
  for (const auto& c : cases) {
    // Step numbers are reused as REC_ID in each case, so rows left from the previous case have to
    // go first.
    test::emptyTables({"RATES"});
    putEveryStep();
    CUSTFILE.RATE_CODE = c.code1;
    CUSTFILE.RATE_CODE2 = c.code2;
    CUSTFILE.RATE_CODE3 = c.code3;
    for (const auto& [step, discount] : c.expected) {
      FindClientRate(run);
      ASSERT_FALSE(run.noRate) << c.code1 << c.code2 << " step " << step;
      EXPECT_EQ(RATES.REC_ID, step) << c.code1 << c.code2;
      EXPECT_EQ(run.discountPercent.value(), dec(discount)) << c.code1 << c.code2 << " step " << step;
      // Removing the row just found forces the next lookup down to the following step that
      // applies.
      ASSERT_TRUE(db::Connection::forThread().execute("DELETE FROM rates WHERE REC_ID = ?", {step}));
    }
    // In the second case the C2 and C3 rows are still stored, and in the third all of steps 1 to
    // 12, yet none may match.
    FindClientRate(run);
    EXPECT_TRUE(run.noRate) << "only rows of skipped steps remain";
    EXPECT_EQ(RATES.REC_ID, 0u);
    EXPECT_TRUE(RATES.BASIC_CHG.value().isZero());
    EXPECT_TRUE(run.discountPercent.value().isZero());
  }
}

TEST_F(RateLookup, DistanceAndLengthBounds) {
  // Upper bounds are inclusive: 10 km fits 0..10 and 11 does not. A zero upper distance means
  // unbounded only when the other two bounds are zero too; with length 100 set, a 1 km leg is
  // refused.
  struct Case {
    std::int16_t fromKm, toKm, toLength, legKm, longest;
    bool fits;
  } cases[] = {
      {0, 0, 0, 500, 900, true}, {0, 0, 100, 0, 100, true}, {0, 0, 100, 0, 101, false},
      {0, 0, 100, 1, 50, false}, {5, 0, 0, 5, 0, false},    {0, 10, 0, 10, 0, true},
      {0, 10, 0, 11, 0, false},  {5, 10, 0, 4, 0, false},   {5, 10, 50, 7, 50, true},
      {5, 10, 50, 7, 51, false},
  };
  for (const auto& c : cases) {
    test::emptyTables({"RATES"});
    // The row has no code or places, so it is reached through the blank client code at the widest
    // place pattern.
    test::putRate(1, [&](auto& r) {
      r.VALID_FROM_KM = c.fromKm;
      r.VALID_TO_KM = c.toKm;
      r.VALID_TO_LENGTH = c.toLength;
    });
    run.legKm = c.legKm;
    run.longestDimension = c.longest;
    FindClientRate(run);
    EXPECT_EQ(!run.noRate, c.fits) << c.fromKm << ".." << c.toKm << " len " << c.toLength << " km " << c.legKm
                                   << " longest " << c.longest;
  }
}

TEST_F(RateLookup, SmallestUpperBoundWinsAndAnUnboundedRowFirst) {
  // Both this row (0..50) and the next (1..20) cover 10 km; row 2 wins because 20 is below 50.
  test::putRate(1, [](auto& r) { r.VALID_TO_KM = 50; });
  test::putRate(2, [](auto& r) {
    r.VALID_FROM_KM = 1;
    r.VALID_TO_KM = 20;
  });
  run.legKm = 10;
  FindClientRate(run);
  EXPECT_EQ(RATES.REC_ID, 2u);
  test::putRate(3, [](auto& r) { r.VALID_FROM_KM = 2; });  // from 2, to 0: never fits, sorts first
  // A second row that sorts early but cannot fit: the lookup must pass over both before it reaches
  // row 2.
  test::putRate(4, [](auto& r) { r.VALID_FROM_KM = 3; });
  FindClientRate(run);
  EXPECT_EQ(RATES.REC_ID, 2u);
  // The unique key allows one row per starting distance: the unbounded row replaces row 1.
  ASSERT_TRUE(db::Connection::forThread().execute("DELETE FROM rates WHERE REC_ID = ?", {1}));
  // All three bounds are zero here, so the row fits any leg, and its zero upper bound sorts ahead
  // of row 2's 20.
  test::putRate(5, [](auto& r) { r.VALID_FROM_KM = 0; });
  FindClientRate(run);
  EXPECT_EQ(RATES.REC_ID, 5u);
}

}  // namespace
