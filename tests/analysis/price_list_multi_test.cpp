// The multi-column price list: the towns of a local list (the branch's state, or a band
// of kilometres from the origin), prices from the job pricing with and without GST and
// fuel, a town without prices left out, the printed seventeen columns and the exports'
// twenty, and the proposed names.
#include "accounts/analysis/price_list_multi.h"

#include <gtest/gtest.h>

#include "tests/analysis/analysis_fixture.h"

using namespace vok;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

static auto* const priceListMultiTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("analysis_price_list"));

namespace {

class PriceListMulti : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"INV", "INV_ADDC", "INV_DIM", "CUSTFILE", "CONTROL", "SERVICE", "BRANCHES", "RATES",
                       "RATES_WBREAK", "CUSTDISC", "CUSTRATES", "CUSTCUBCONV", "LOCFILE", "DISTFILE",
                       "CONFIG", "SYSTABLE"});
    SET_SYSTABLE_VALUE("Price List Folder", dir.path().string());
    // GST 10 %, a fuel surcharge of 10 % for clients of rate 1.
    test::exec(
        "INSERT INTO control (REC_NO, COY_NAME, GST_PERCENT1, GST_START_DATE1, FUEL_RATE1_AFTER_SWITCH) "
        "VALUES "
        "(1, 'Varno Couriers', 10.00, '2000-01-01', 10.00)");
    test::exec("INSERT INTO branches (BRANCH, STATE) VALUES ('SYD', 'NSW')");
    test::exec(
        "INSERT INTO custfile (CLIENT_CODE, NAME, BRANCH, RATE_DATE2, FUEL_SURCHARGE_FLAG) VALUES ('ALPHA', "
        "'Alpha Freight', 'SYD', '2024-01-01', '1')");
    test::exec("INSERT INTO service (SERVICE) VALUES ('STD'), ('EXP'), ('NONE')");
    // A basic charge and a dollar a kilometre.
    test::exec(
        "INSERT INTO rates (REC_ID, RATE_DATE, SERVICE, BASIC_CHG, KM_BRK, KM_RATE1) VALUES (1, "
        "'2024-01-01', "
        "'STD', 100.00, 1000, 1.000), (2, '2024-01-01', 'EXP', 200.00, 1000, 1.000)");
    test::exec(
        "INSERT INTO locfile (LOC, STATE, GRID_NO) VALUES ('Sydney', 'NSW', 1), ('Parramatta', 'NSW', 2), "
        "('Newcastle', 'NSW', 3), ('Melbourne', 'VIC', 4), ('Nowhere', 'NSW', 0)");
    test::exec(
        "INSERT INTO distfile (FR_GRID_NO, TO_GRID_NO, KM) VALUES (1, 2, 25), (1, 3, 160), (1, 4, 900), "
        "(2, 1, 25), (3, 1, 160), (4, 1, 900)");
  }
  std::vector<std::string> run(const std::function<void(ui::ScriptedEventSource&)>& steps) {
    ui::ScriptedEventSource s;
    ui::setEventSource(&s);
    s.check([](ui::Window& w) { EXPECT_EQ(w.title, "Print Price List"); })
        .type("FOR_CLIENT", "ALPHA")
        .type("LOC_NAME", "Sydney")
        .type("SERV_CODE_1", "STD")
        .type("SERV_CODE_2", "EXP")
        .type("SERV_WEIGHT_2", "10")
        .type("SERV_CODE_17", "EXP")
        .type("SERV_CODE_20", "STD");
    steps(s);
    s.press("Pause").idle(10000ms);
    PRINTPRICELISTMULTICOLUMN();
    ui::setEventSource(&script);
    return s.problems();
  }
  test::ScratchFolder dir;
};

}  // namespace

TEST_F(PriceListMulti, LocalListOfTheBranchState) {
  test::ReportCapture out;
  auto problems = run([](ui::ScriptedEventSource& s) { s.press("PRINT_KLM"); });
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  std::string text = out.text();
  // The towns of NSW with a grid, by name; Melbourne is in another state. Without fuel.
  EXPECT_TRUE(test::lineHas(text, "Newcastle | 160 | 260.00 | 360.00 | 360.00")) << text;
  EXPECT_TRUE(test::lineHas(text, "Parramatta | 25 | 125.00 | 225.00 | 225.00")) << text;
  EXPECT_EQ(text.find("Melbourne"), std::string::npos) << text;
  EXPECT_EQ(text.find("Nowhere"), std::string::npos) << text;
  EXPECT_NE(text.find("10Kg"), std::string::npos) << text;
}

TEST_F(PriceListMulti, ARadiusWithGstAndFuel) {
  test::ReportCapture out;
  auto problems = run([](ui::ScriptedEventSource& s) {
    s.type("MIN_KM", "10").type("MAX_KM", "200").press("WITH_GST").press("WITH_FUEL");
  });
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  std::string text = out.text();
  // Parramatta 125.00 + 12.50 fuel + 13.75 GST; the origin itself (0 km) is left out.
  EXPECT_TRUE(test::lineHas(text, "Parramatta | 151.25 | 272.25 | 272.25")) << text;
  EXPECT_TRUE(test::lineHas(text, "Newcastle | 314.60 | 435.60 | 435.60")) << text;
  EXPECT_EQ(text.find("\nSydney |"), std::string::npos) << text;
}

TEST_F(PriceListMulti, ExportsCarryAllTwentyColumns) {
  test::ReportCapture out;
  auto problems = run([&](ui::ScriptedEventSource& s) {
    s.type("MAX_KM", "30").press("CSV").check([&](ui::Window& w) {
      EXPECT_EQ(w["EXP_FILE_NAME"].value, dir / "PriceList_ALPHA_Sydney.CSV");
    });
  });
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  // Columns 1, 2, 17 and 20; the weight as its heading shows it, right-aligned in 5.
  EXPECT_EQ(
      test::readAll(dir / "PriceList_ALPHA_Sydney.CSV"),
      "Prices From:,\"Sydney\"\r\n"
      ",\r\n"
      ",,\"STD\",\"EXP\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"EXP\",\"\","
      "\"\",\"STD\"\r\n"
      "To Suburb,Klm,\"\",\"   10Kg\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
      "\"\",\"\",\"\",\"\"\r\n"
      "\"Parramatta\",0,125.00,225.00,,,,,,,,,,,,,,,225.00,,,125.00\r\n");
}

TEST_F(PriceListMulti, ALongListCanBeCancelled) {
  // 2 000 towns of NSW: priced a few at a time, so Cancel ends the run part-way.
  test::exec(
      "INSERT INTO locfile (LOC, STATE, GRID_NO) SELECT CONCAT('Town ', LPAD(seq, 5, '0')), 'NSW', 100 + seq "
      "FROM "
      "seq_1_to_2000");
  test::ReportCapture out;
  ui::ScriptedEventSource s;
  ui::setEventSource(&s);
  s.type("FOR_CLIENT", "ALPHA").type("LOC_NAME", "Sydney").type("SERV_CODE_1", "STD").press("CSV");
  s.press("Pause").idle(400ms).check([](ui::Window& w) {
    const long counted = std::stol(w["UserString"].value.empty() ? "0" : w["PercentText"].value);
    EXPECT_GT(counted, 0);
    EXPECT_LT(counted, 2000);
  });
  s.press("Cancel");
  PRINTPRICELISTMULTICOLUMN();
  ui::setEventSource(&script);
  EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
  EXPECT_EQ(out.previews + out.prints, 0);
  EXPECT_TRUE(fs::is_empty(dir.path()));  // no export, not even a part of one
}

// A cell whose pricing is refused (a leg dearer than a leg's charge can hold) shows no
// figure, neither its own nor the cell's before: the list stops there, as a Cancel stops
// it (no pages, no export), and the operator is told why.
TEST_F(PriceListMulti, ARefusedCellStopsTheListAndSaysWhy) {
  test::exec("INSERT INTO service (SERVICE) VALUES ('HEAVY')");
  test::exec(
      "INSERT INTO rates (REC_ID, RATE_DATE, SERVICE, BASIC_CHG, KM_BRK, KM_RATE1) VALUES (3, '2024-01-01', "
      "'HEAVY', 100.00, 30000, 10.000)");
  test::exec("INSERT INTO locfile (LOC, STATE, GRID_NO) VALUES ('Outback', 'NSW', 5)");
  test::exec("INSERT INTO distfile (FR_GRID_NO, TO_GRID_NO, KM) VALUES (1, 5, 25000), (5, 1, 25000)");
  test::ReportCapture out;
  ui::ScriptedEventSource s;
  ui::setEventSource(&s);
  s.answerAlways("Job Charge", Button::Ok);
  s.type("FOR_CLIENT", "ALPHA")
      .type("LOC_NAME", "Sydney")
      .type("SERV_CODE_1", "STD")
      .type("SERV_CODE_2", "HEAVY")
      .press("CSV")
      .press("Pause")
      .idle(10000ms);
  PRINTPRICELISTMULTICOLUMN();
  ui::setEventSource(&script);
  EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
  std::vector<std::string> told;
  for (const auto& m : s.messages())
    if (m.caption == "Job Charge") told.push_back(m.text);
  ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
  EXPECT_EQ(told[0].rfind("The price list stops at Outback: ", 0), 0u) << told[0];
  EXPECT_NE(told[0].find("more than one leg's charge can hold"), std::string::npos) << told[0];
  EXPECT_EQ(out.previews + out.prints, 0);
  EXPECT_EQ(out.text().find("Outback"), std::string::npos) << out.text();
  EXPECT_TRUE(fs::is_empty(dir.path()));  // no export, not even a part of one
}
