// The client charge of a whole job: legs, toll, extra charges, fuel surcharge, GST, quoted
// jobs, the site-edition driver multiplier, the round-up and the write-back of a stored job.
#include <functional>
#include <mutex>
#include <vector>

#include "platform/base/error_object.h"
#include "platform/db/statement.h"
#include "services/pricing/charge_run.h"
#include "services/pricing/pricing.h"
#include "tests/services/pricing_fixture.h"

using namespace vok;
using namespace vok::services;
using vok::test::day;
using vok::test::dec;

// Registered before main runs; googletest deletes the environment itself.
static auto* const clientChargeTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("clientcharge"));

namespace {

// Runs an undo step when the test leaves its scope, passed or failed.
struct Undo {
  // Must hold something callable for the whole life of the object: an empty function would throw
  // inside the destructor and end the program. To cancel the undo, assign a step that does
  // nothing.
  std::function<void()> step;
  ~Undo() { step(); }
};

// Collects the messages shown through the error manager while it lives.
struct ShownMessages : MessageSink {
  std::mutex mutex;
  std::vector<std::string> captions, texts;
  // Members are initialised in order, so the lists already exist when this object becomes the
  // sink. The sink it replaced is kept and put back by the destructor.
  MessageSink* previous = ErrorManager::current()->setSink(this);
  ~ShownMessages() override { ErrorManager::current()->setSink(previous); }
  int show(std::string_view caption, std::string_view text, Icon, unsigned, unsigned defaultButton) override {
    std::lock_guard lock(mutex);
    captions.emplace_back(caption);
    texts.emplace_back(text);
    // Answers with the default button, so the code that raised the message carries on without an
    // operator.
    return static_cast<int>(defaultButton);
  }
};

class ClientCharge : public test::PricingTest {
 protected:
  // The starting point is a company toll rate of 2.00 per cent, a client with no toll or fuel
  // settings, a plain service and a job that exists in the INV buffer alone. The apostrophes in
  // the client code and places mean that look-ups by them work only if quotes are handled
  // properly.
  void SetUp() override {
    test::PricingTest::SetUp();
    CONTROL = {};
    CONTROL.REC_NO = 1;
    CONTROL.TOLL_RATE = dec("2.00");
    PUT(CONTROL);
    CUSTFILE = {};
    CUSTFILE.CLIENT_CODE = "O'BRIEN";
    CUSTFILE.RATE_DATE2 = day(2024, 1, 1);
    PUT(CUSTFILE);
    test::putService("STD", [](auto&) {});
    INV = {};
    INV.CLIENT_CODE = "O'BRIEN";
    INV.SERVICE = "STD";
    INV.FR_LOC = "Miller's Point";
    INV.TO_LOC = "O'Connor";
    INV.JOB_DATE = day(2024, 3, 1);
  }
  // The general rate of a service: a basic charge plus one unit per km.
  void putFlatRate(const char* service, const char* basic) {
    // Static, so the number keeps rising across calls and tests and two rates never share an id.
    static std::uint32_t id = 1000;
    test::putRate(++id, [&](auto& r) {
      r.SERVICE = service;
      // Where a test stores no distances the km part is nothing, and the leg costs exactly this
      // amount.
      r.BASIC_CHG = dec(basic);
      r.KM_BRK = 1000;
      r.KM_RATE1 = dec("1.000");
    });
  }
  // Changes the stored rows and not the global buffer. There is no WHERE, so all rows of the table
  // get the value. Names cannot be bound as parameters and are joined into the text; the value is
  // bound.
  void setColumn(const char* table, const char* column, db::Param value) {
    ASSERT_TRUE(db::Connection::forThread().execute(
        std::string("UPDATE ") + table + " SET " + column + " = ?", {std::move(value)}));
  }
  // Reads the database with a query of its own, so a test can tell what was stored from what is
  // merely in the INV buffer. A null column comes back as the text "NULL".
  std::string storedColumn(const char* column, std::uint32_t jobNo) {
    db::Statement st;
    EXPECT_TRUE(st.run(std::string("SELECT ") + column + " FROM inv WHERE JOB_NO = ?", {jobNo}));
    EXPECT_TRUE(st.fetch());
    return st.text(1).value_or("NULL");
  }
};

// The toll is 2% of the 100.00 leg, 2.00. The extra charges are 10.00 and 5.00, but only the first
// is flagged for fuel, so the surcharge is 10% of 100.00 + 2.00 + 10.00 = 112.00, which is 11.20.
// The total is 100.00 + 2.00 + 15.00 + 11.20 = 128.20.
TEST_F(ClientCharge, WorkedExampleOfAStoredJobIsWrittenBackInOneTransaction) {
  putFlatRate("STD", "100.00");
  // The toll is switched on for the client and for the service.
  setColumn("custfile", "CHARGE_TOLL", "Y");
  setColumn("service", "CHARGE_TOLL", "Y");
  INV_ADDC = {};
  INV_ADDC.JOB_NO = 501;
  INV_ADDC.LINE_NO = 1;
  INV_ADDC.CHARGE_AMT = dec("10.00");
  INV_ADDC.FUEL_SURCHARGE_FLAG = "Y";
  PUT(INV_ADDC);
  // The second line reuses the buffer, so just the fields that differ are set; the blank flag
  // keeps it out of the fuel base.
  INV_ADDC.LINE_NO = 2;
  INV_ADDC.CHARGE_AMT = dec("5.00");
  INV_ADDC.FUEL_SURCHARGE_FLAG = "";
  PUT(INV_ADDC);
  INV.JOB_NO = 501;
  INV.FUEL_SURCHARGE_PER = dec("10.00");
  PUT(INV);
  // Emptied so that the price has to come from the stored job, found by its number.
  INV = {};

  CALCULATECLIENTCHARGE(501, 0, 0);

  EXPECT_EQ(INV.INV_CHG.value(), dec("128.20"));
  EXPECT_EQ(INV.LEG_CHG.value(), dec("100.00"));
  EXPECT_EQ(INV.TOLL_CHG.value(), dec("2.00"));
  EXPECT_EQ(INV.ADDITIONAL_CHGS.value(), dec("15.00"));
  EXPECT_EQ(INV.FUEL_SURCHARGE_AMT.value(), dec("11.20"));
  EXPECT_EQ(INV.GST_AMT.value(), dec("0.00"));
  EXPECT_FALSE(db::Connection::forThread().inTransaction());
  // From here on the stored row is checked; the checks above looked at the buffer.
  EXPECT_EQ(storedColumn("INV_CHG", 501), "128.20");
  EXPECT_EQ(storedColumn("TOLL_CHG", 501), "2.00") << "the toll added into the charge is stored with it";
  EXPECT_EQ(storedColumn("FUEL_SURCHARGE_AMT", 501), "11.20");
  EXPECT_EQ(storedColumn("ADDITIONAL_CHGS", 501), "15.00");
  EXPECT_EQ(storedColumn("LEG_CHG", 501), "100.00");
}

// The job's own percentage comes first, then the interstate rate, whatever the client's flag.
// After that the flag decides: 1 and 2 take the company's rates, C the client's own, and anything
// else means no surcharge. The switch date itself already counts as after: on 30 June flag 1 gives
// 5.00, on 1 July 6.00.
TEST_F(ClientCharge, FuelSurchargePercentageBySwitchDateServiceAndClientFlag) {
  putFlatRate("STD", "100.00");
  putFlatRate("IST", "100.00");
  test::putService("IST", [](auto& s) { s.INTERSTATE_SERVICE = "Y"; });
  setColumn("control", "FUEL_PERCENT_SWITCH_DATE", "2024-07-01");
  setColumn("control", "FUEL_INTERSTATE_RATE_B", "3.00");
  setColumn("control", "FUEL_INTERSTATE_RATE_A", "4.00");
  setColumn("control", "FUEL_RATE1_BEFORE_SWITCH", "5.00");
  setColumn("control", "FUEL_RATE1_AFTER_SWITCH", "6.00");
  setColumn("control", "FUEL_RATE2_BEFORE_SWITCH", "7.00");
  setColumn("control", "FUEL_RATE2_AFTER_SWITCH", "8.00");
  setColumn("custfile", "FUEL_PERCENT_BEFORE_SWITCH", "9.00");
  setColumn("custfile", "FUEL_PERCENT_AFTER_SWITCH", "10.00");
  // The leg is 100.00 with no toll, so the expected amount equals the percentage. A job percentage
  // of 0.01 is the exception: it gives no surcharge at all, although flag 1 would otherwise bring
  // in 5.00. 0.02 is charged as it stands, and 0.00 passes the choice on to the rates.
  struct Case {
    const char* jobPercent;
    Date jobDate;
    const char* service;
    const char* flag;
    const char* fuel;
  } cases[] = {
      {"0.01", day(2024, 3, 1), "STD", "1", "0.00"},   {"0.02", day(2024, 3, 1), "STD", "1", "0.02"},
      {"12.50", day(2024, 3, 1), "IST", "1", "12.50"}, {"0.00", day(2024, 6, 30), "IST", "1", "3.00"},
      {"0.00", day(2024, 6, 30), "STD", "1", "5.00"},  {"0.00", day(2024, 6, 30), "STD", "2", "7.00"},
      {"0.00", day(2024, 6, 30), "STD", "C", "9.00"},  {"0.00", day(2024, 6, 30), "STD", "", "0.00"},
      {"0.00", day(2024, 7, 1), "IST", "", "4.00"},    {"0.00", day(2024, 7, 1), "STD", "1", "6.00"},
      {"0.00", day(2024, 7, 1), "STD", "2", "8.00"},   {"0.00", day(2024, 7, 1), "STD", "C", "10.00"},
      {"0.00", day(2024, 7, 1), "STD", "X", "0.00"},
  };
  for (const auto& c : cases) {
    setColumn("custfile", "FUEL_SURCHARGE_FLAG", c.flag);
    // All the inputs are set again in each round, because the calculation works in the same INV
    // buffer that holds the previous result.
    INV.FUEL_SURCHARGE_PER = dec(c.jobPercent);
    INV.JOB_DATE = c.jobDate;
    INV.SERVICE = c.service;
    CALCULATECLIENTCHARGE(0, 0, 0);
    EXPECT_EQ(INV.FUEL_SURCHARGE_AMT.value(), dec(c.fuel))
        << c.jobPercent << " " << c.service << " " << c.flag;
    EXPECT_EQ(INV.INV_CHG.value(), dec("100.00") + dec(c.fuel));
  }
}

// The branch row leaves its toll rate at zero, and that zero counts: the toll falls to 0.00 and
// fuel is 5% of 100.00. Without a branch row the company's 2% toll applies and fuel is 6% of
// 102.00, which is 6.12.
TEST_F(ClientCharge, BranchRatesReplaceTheCompanysEvenWhenZero) {
  putFlatRate("STD", "100.00");
  setColumn("custfile", "CHARGE_TOLL", "Y");
  setColumn("service", "CHARGE_TOLL", "Y");
  setColumn("custfile", "FUEL_SURCHARGE_FLAG", "1");
  // No switch date is set in this test, and the "after" rate is the one that applies.
  setColumn("control", "FUEL_RATE1_AFTER_SWITCH", "6.00");
  BRANCHES = {};
  BRANCHES.BRANCH = "SYD";
  BRANCHES.FUEL_RATE1_AFTER_SWITCH = dec("5.00");
  PUT(BRANCHES);
  INV.BRANCH = "SYD";
  CALCULATECLIENTCHARGE(0, 0, 0);
  EXPECT_EQ(INV.TOLL_CHG.value(), dec("0.00"));
  EXPECT_EQ(INV.FUEL_SURCHARGE_AMT.value(), dec("5.00"));
  INV.BRANCH = "MEL";  // no such branch: the company's rates stand
  CALCULATECLIENTCHARGE(0, 0, 0);
  EXPECT_EQ(INV.TOLL_CHG.value(), dec("2.00"));
  EXPECT_EQ(INV.FUEL_SURCHARGE_AMT.value(), dec("6.12"));
}

// A rate holds from its start date on, that day included. The last day of 2023 comes before both
// dates and has no GST; 30 June still has the first rate and 1 July has the second.
TEST_F(ClientCharge, GstByJobDate) {
  putFlatRate("STD", "100.00");
  setColumn("control", "GST_PERCENT1", "10.00");
  setColumn("control", "GST_START_DATE1", "2024-01-01");
  setColumn("control", "GST_PERCENT2", "15.00");
  setColumn("control", "GST_START_DATE2", "2024-07-01");
  struct Case {
    Date jobDate;
    const char* gst;
  } cases[] = {{day(2023, 12, 31), "0.00"},
               {day(2024, 1, 1), "10.00"},
               {day(2024, 6, 30), "10.00"},
               {day(2024, 7, 1), "15.00"}};
  for (const auto& c : cases) {
    INV.JOB_DATE = c.jobDate;
    CALCULATECLIENTCHARGE(0, 0, 0);
    EXPECT_EQ(INV.GST_AMT.value(), dec(c.gst)) << c.jobDate;
    EXPECT_EQ(INV.INV_CHG.value(), dec("100.00")) << "GST is held apart";
  }
}

// The quote of 80.00 replaces the leg price of 100.00 as the base. The toll is 2% of it, 1.60, and
// fuel alone is 10%, 8.00. With both allowed, fuel is taken on 81.60 and comes to 8.16, so the
// total is 89.76.
TEST_F(ClientCharge, QuotedJobKeepsTheQuoteWithTollAndFuelOnlyWhenAllowed) {
  putFlatRate("STD", "100.00");
  setColumn("custfile", "CHARGE_TOLL", "Y");
  setColumn("service", "CHARGE_TOLL", "Y");
  INV.QUOTED_JOB = "Y";
  INV.FUEL_SURCHARGE_PER = dec("10.00");
  struct Case {
    const char *tollOnQuoted, *fuelOnQuoted, *total;
  } cases[] = {{"", "", "80.00"}, {"Y", "", "81.60"}, {"", "Y", "88.00"}, {"Y", "Y", "89.76"}};
  for (const auto& c : cases) {
    setColumn("control", "TOLL_ON_QUOTED_JOBS", c.tollOnQuoted);
    setColumn("control", "FUEL_ON_QUOTED_JOBS", c.fuelOnQuoted);
    // The third argument is the quoted amount; with a job number of 0 the calculation works on the
    // buffer and no stored job.
    CALCULATECLIENTCHARGE(0, 0, 80.0);
    EXPECT_EQ(INV.INV_CHG.value(), dec(c.total)) << c.tollOnQuoted << "/" << c.fuelOnQuoted;
    EXPECT_EQ(INV.LEG_CHG.value(), dec("100.00")) << "the legs are still priced";
  }
}

TEST_F(ClientCharge, SiteEditionMultipliesByDriverLinesBeforeTheRoundUp) {
  putFlatRate("STD", "33.40");
  // Totals go up to the next multiple of 5.00, so 33.40 becomes 35.00.
  setColumn("control", "ROUND_UP_TO", "5.00");
  // Only the driver lines are stored under this number. The job itself stays in the buffer, whose
  // number is enough to find them.
  INV.JOB_NO = 600;
  INV_DRIV = {};
  INV_DRIV.JOB_NO = 600;
  for (std::int16_t driver : {1, 2, 3}) {
    INV_DRIV.DRIVER_CODE = driver;
    PUT(INV_DRIV);
  }
  CALCULATECLIENTCHARGE(0, 0, 0);
  EXPECT_EQ(INV.INV_CHG.value(), dec("35.00")) << "standard edition: no multiplier";

  CONFIG = {};
  CONFIG.PARAMETERNAME = "System Version";
  CONFIG.PARAMETERVALUE = "ZENTA";
  // This configuration row alone turns the multiplier on; the job, rate and driver lines are the
  // same as in the first calculation.
  PUT(CONFIG);
  CALCULATECLIENTCHARGE(0, 0, 0);
  EXPECT_EQ(INV.INV_CHG.value(), dec("105.00")) << "3 × 33.40 = 100.20, rounded up";
  // The leg charge stays the price of a single run; the multiplier goes into the total alone.
  EXPECT_EQ(INV.LEG_CHG.value(), dec("33.40"));

  // Leaves driver 1 as the single line.
  ASSERT_TRUE(db::Connection::forThread().execute("DELETE FROM inv_driv WHERE DRIVER_CODE > ?", {1}));
  CALCULATECLIENTCHARGE(0, 0, 0);
  EXPECT_EQ(INV.INV_CHG.value(), dec("35.00")) << "one driver line: no multiplier";
}

// The main leg is 10 km. Each extra leg starts where the one before it ended: O'Connor to Carlton
// 20, Carlton to Dockside 30, Dockside to Epping 40, together 100 km and 100.00.
TEST_F(ClientCharge, ExtraLegsInPositionOrderWithDistancesEitherWay) {
  // Charge = km, so each leg's charge shows the distance it was priced on.
  putFlatRate("STD", "0.00");
  test::putLocation("MILLER'S POINT", 1);  // matched without regard to case
  test::putLocation("O'Connor", 2);
  test::putLocation("Carlton", 3);
  test::putLocation("Dockside", 4);
  test::putLocation("Epping", 5);
  test::putDistance(1, 2, 10);
  test::putDistance(3, 2, 20);  // stored only the other way round
  test::putDistance(3, 4, 30);
  test::putDistance(4, 5, 40);
  INV_FOJ = {};
  INV_FOJ.JOB_NO = 700;
  INV_FOJ.SERVICE = "STD";
  // Stored out of order on purpose: priced as 30, 10, 20, the legs would join different places and
  // the distances would not match.
  const std::pair<std::uint8_t, const char*> legs[] = {{30, "Epping"}, {10, "Carlton"}, {20, "Dockside"}};
  for (const auto& [position, to] : legs) {
    INV_FOJ.ID = 0;  // numbered by the database
    INV_FOJ.POSITION = position;
    INV_FOJ.TO_LOC = to;
    PUT(INV_FOJ);
  }
  INV.JOB_NO = 700;
  PUT(INV);

  CALCULATECLIENTCHARGE(700, 0, 0);
  // LEG_KM holds the main leg alone, while KM adds up the whole journey.
  EXPECT_EQ(INV.LEG_KM, 10);
  EXPECT_EQ(INV.KM, 100);
  EXPECT_EQ(INV.LEG_CHG.value(), dec("10.00"));
  EXPECT_EQ(INV.INV_CHG.value(), dec("100.00"));
  EXPECT_EQ(storedColumn("KM", 700), "100");
  db::Statement st;
  ASSERT_TRUE(
      st.run("SELECT POSITION, LEG_KM, LEG_CHG FROM inv_foj WHERE JOB_NO = ? ORDER BY POSITION", {700}));
  // Position, distance and charge of each extra leg, as written back to its own row.
  const std::tuple<long long, long long, const char*> expected[] = {
      {10, 20, "20.00"}, {20, 30, "30.00"}, {30, 40, "40.00"}};
  for (const auto& [position, km, charge] : expected) {
    ASSERT_TRUE(st.fetch());
    EXPECT_EQ(*st.integer(1), position);
    EXPECT_EQ(*st.integer(2), km) << position;
    EXPECT_EQ(*st.text(3), charge) << position;
  }

  INV.JOB_NO = 0;  // a job not yet stored: its main leg only
  CALCULATECLIENTCHARGE(0, 0, 0);
  EXPECT_EQ(INV.KM, 10);
  EXPECT_EQ(INV.INV_CHG.value(), dec("10.00"));
}

// The cubic measure times the factor competes with the actual weight and the larger one counts:
// 0.500 × 250 = 125.0 beats 100.0 but not 130.0. A client factor of 0, or no client row, falls
// back to the service's: 0.500 × 200 = 100.0. With no factor at all the weight stands.
TEST_F(ClientCharge, ChargeableWeightFromCubicByClientOrServiceFactor) {
  struct Case {
    int clientFactor;  // -1: no client row
    int serviceFactor;
    const char *cubic, *weight, *chargeable;
  } cases[] = {
      {250, 0, "0.500", "100.0", "125.0"}, {250, 0, "0.500", "130.0", "130.0"},
      {250, 0, "0.000", "10.0", "10.0"},   {0, 200, "0.500", "50.0", "100.0"},
      {-1, 200, "0.500", "50.0", "100.0"}, {-1, 0, "0.500", "50.0", "50.0"},
  };
  for (const auto& c : cases) {
    // Both tables are filled again with the same keys in each round, so the rows of the previous
    // one have to go.
    test::emptyTables({"CUSTCUBCONV", "SERVICE"});
    test::putService("STD", [&](auto& s) { s.CUB_CONV = static_cast<std::int16_t>(c.serviceFactor); });
    if (c.clientFactor >= 0) {
      CUSTCUBCONV = {};
      CUSTCUBCONV.CLIENT_CODE = "O'BRIEN";
      CUSTCUBCONV.SERVICE = "STD";
      CUSTCUBCONV.CUB_CONV = static_cast<std::int16_t>(c.clientFactor);
      PUT(CUSTCUBCONV);
    }
    CUSTCUBCONV.CUB_CONV = 999;  // a factor left over from an earlier look-up is never used
    ChargeRun run;
    run.service = "STD";
    run.cubic = dec(c.cubic);
    // The weight is both input and result: the call overwrites it with the chargeable weight.
    run.weight = dec(c.weight);
    GetChargeableWeight(run);
    EXPECT_EQ(run.weight.value(), dec(c.chargeable))
        << c.clientFactor << "/" << c.serviceFactor << " " << c.cubic;
  }
}

// The new price is 200.00, 100.00 each for the main leg and the extra leg. The stored figures are
// deliberately different, so a partial write would show in the job or in the leg.
TEST_F(ClientCharge, RefusedWriteBackLeavesTheJobAndItsLegsAsStored) {
  putFlatRate("STD", "100.00");
  INV_FOJ = {};
  INV_FOJ.JOB_NO = 502;
  INV_FOJ.POSITION = 10;
  INV_FOJ.SERVICE = "STD";
  INV_FOJ.LEG_CHG = dec("1.00");
  INV_FOJ.LEG_KM = 3;
  PUT(INV_FOJ);
  INV.JOB_NO = 502;
  INV.INV_CHG = dec("7.00");
  INV.LEG_CHG = dec("6.00");
  INV.KM = 4;
  PUT(INV);
  auto& db = db::Connection::forThread();
  // The trigger refuses updates of the job table alone; the leg table still takes them, so undoing
  // the leg depends on the transaction.
  ASSERT_TRUE(
      db.execute("CREATE TRIGGER inv_refuses_update BEFORE UPDATE ON inv FOR EACH ROW"
                 " SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'job rows are read-only'"))
      << db.lastError().describe();
  // A trigger stays in the database after the test, so it is dropped on any way out. IF EXISTS
  // covers the normal end, where the test has already dropped it.
  Undo dropTrigger{[&] { db.execute("DROP TRIGGER IF EXISTS inv_refuses_update"); }};
  const auto storedLeg = [] {
    db::Statement st;
    EXPECT_TRUE(st.run("SELECT LEG_CHG, LEG_KM FROM inv_foj WHERE JOB_NO = ?", {502}));
    EXPECT_TRUE(st.fetch());
    return st.text(1).value_or("NULL") + " / " + st.text(2).value_or("NULL");
  };

  INV = {};
  CALCULATECLIENTCHARGE(502, 0, 0);
  EXPECT_EQ(INV.INV_CHG.value(), dec("200.00")) << "the buffer holds the new price";
  EXPECT_FALSE(db.inTransaction()) << "its own transaction is closed";
  EXPECT_EQ(storedColumn("INV_CHG", 502), "7.00");
  EXPECT_EQ(storedColumn("LEG_CHG", 502), "6.00");
  EXPECT_EQ(storedColumn("KM", 502), "4");
  EXPECT_EQ(storedLeg(), "1.00 / 3") << "the leg update is undone with the job";

  // Inside the caller's transaction the failure is left for the caller to settle.
  ASSERT_TRUE(db.begin());
  // This time a transaction is already open, so the calculation must neither commit nor roll back;
  // the rollback below belongs to the caller.
  CALCULATECLIENTCHARGE(502, 0, 0);
  EXPECT_TRUE(db.inTransaction());
  ASSERT_TRUE(db.rollback());
  EXPECT_EQ(storedColumn("INV_CHG", 502), "7.00");
  EXPECT_EQ(storedLeg(), "1.00 / 3");

  // Once the table takes writes again the same job is priced and stored.
  ASSERT_TRUE(db.execute("DROP TRIGGER inv_refuses_update")) << db.lastError().describe();
  CALCULATECLIENTCHARGE(502, 0, 0);
  EXPECT_FALSE(db.inTransaction());
  EXPECT_EQ(storedColumn("INV_CHG", 502), "200.00");
  // The old distance of 3 is replaced by 0, because this test stores no distances.
  EXPECT_EQ(storedLeg(), "100.00 / 0");
}

// An error while reading the client's factor is not the same as finding no row: after an error the
// service's factor is not tried either, so 50.0 stays instead of becoming 100.0.
TEST_F(ClientCharge, FailedConversionFactorReadIsReportedAndTheWeightStands) {
  setColumn("service", "CUB_CONV", 200);
  auto& db = db::Connection::forThread();
  // With the table renamed the query itself fails, which an empty table would not bring about.
  ASSERT_TRUE(db.execute("RENAME TABLE custcubconv TO custcubconv_away")) << db.lastError().describe();
  // Later tests need the table, so the name is restored even if an assertion ends this test early.
  Undo putBack{[&] { db.execute("RENAME TABLE custcubconv_away TO custcubconv"); }};
  ShownMessages shown;
  ChargeRun run;
  run.service = "STD";
  run.cubic = dec("0.500");
  run.weight = dec("50.0");
  // A leftover factor in the buffer: used by mistake, it would give 0.500 × 999 = 499.5.
  CUSTCUBCONV.CUB_CONV = 999;
  GetChargeableWeight(run);
  ASSERT_EQ(shown.texts.size(), 1u);
  EXPECT_EQ(shown.captions[0], "Error");
  EXPECT_EQ(shown.texts[0], "SQL error: attempting to get CustCubConv record");
  EXPECT_EQ(run.weight.value(), dec("50.0")) << "no factor read: the leg keeps its own weight";

  ASSERT_TRUE(db.execute("RENAME TABLE custcubconv_away TO custcubconv")) << db.lastError().describe();
  // The table is back, so the undo step must not rename it a second time. A step that does nothing
  // is assigned because the destructor calls whatever is there.
  putBack.step = [] {};
  run.weight = dec("50.0");
  GetChargeableWeight(run);
  // Still the one message from the failed read; the second call added none.
  EXPECT_EQ(shown.texts.size(), 1u) << "a read that finds no row is not an error";
  EXPECT_EQ(run.weight.value(), dec("100.0")) << "the service's factor";
}

}  // namespace
