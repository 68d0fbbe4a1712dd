// The account activity exports: equipment by type, trucks and their cost share, the
// current drivers as truck supplier, the delivery audit, both CSV forms quoted as RFC
// 4180 writes them (an amount with a thousands separator stays one field), and the first
// variant's workbook row per equipment type.
#include "accounts/site_documents/account_activity.h"

#include <gtest/gtest.h>

#include "platform/base/picture.h"
#include "tests/invoicing/invoice_fixture.h"
#include "tests/report/report_test_support.h"

using namespace vok;
using V = std::vector<std::string>;

static auto* const accountActivityTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("invoicing_activity"));

namespace {

class AccountActivity : public ::testing::Test {
 protected:
  void SetUp() override {
    test::setUpCompany();
    test::emptyTables({"INV_DRIV", "DRIVFILE", "INV_DETAIL", "INV_AUDIT"});
    const std::string d = test::runDate().toSql();
    test::exec(
        "INSERT INTO drivfile (DRIVER_CODE, NAME, TRADE_NAME, END_DATE) VALUES (11, 'Ned', 'Fast, Co', "
        "NULL), "
        "(12, 'Old Tom', '', '2000-01-01')");
    test::exec(
        "UPDATE inv SET INV_COST = 1234.00, TO_DET1 = 'Acme, Dock 4', BOOKED_BY = 'fred', DATE_DELIVERED = ? "
        "WHERE JOB_NO = 101",
        {d});
    test::exec(
        "INSERT INTO inv_driv (JOB_NO, DRIVER_CODE, TRUCK_REG, JOB_DATE) VALUES (101, 11, 'ABC123', ?), "
        "(101, 11, 'XYZ789', ?), (101, 12, 'OLD1', ?)",
        {d, d, d});
    test::exec(
        "INSERT INTO inv_detail (JOB_NO, POSITION, CONT_TYPE, ITEMS) VALUES (101, 1, '40HC', 2), "
        "(101, 2, '20GP', 1), (101, 3, '20GP', 3), (101, 4, 'FLAT', 1)");
    test::exec("UPDATE inv_addc SET COST_AMT = 150.00 WHERE JOB_NO = 101");
    test::exec(
        "INSERT INTO inv_audit (JOB_NO, FIELD_CHANGED, AUD_DATE, AUD_TIME) VALUES (101, 'Date Delivered', ?, "
        "'09:15:00'), (101, 'Date Delivered', ?, '10:30:00')",
        {d, d});
  }
  site::ActivityRequest request(int variant, const char* type, const std::string& name) {
    site::ActivityRequest r;
    r.variant = variant;
    r.from = test::runDate() - 2;
    r.to = test::runDate();
    r.type = type;
    r.file = dir / name;
    return r;
  }
  static std::string lineOf(const std::string& text, const std::string& what) {
    const std::size_t at = text.find(what);
    if (at == std::string::npos) return {};
    const std::size_t start = text.rfind('\n', at) + 1;
    return text.substr(start, text.find('\r', at) - start);
  }
  test::ScratchFolder dir;
};

TEST_F(AccountActivity, FirstVariantCsvQuotesAndSharesTheCost) {
  ASSERT_TRUE(site::exportActivity(request(1, "CSV", "a.csv")));
  const std::string text = test::readAll(dir / "a.csv");
  EXPECT_EQ(
      text.substr(0, text.find('\r')),
      "Order Receipt Date,Order Receipt Time,YSK Job No,Doc rcvd time,Doc H.over time to TCO,B/UNIT,"
      "IMPORT/EXPORT/LT,Requested Delivery Date,Requested Time,Job Type,Job No,Halvik Customer,Delivery "
      "Customer,Pick up Point,Delivery Point,Equipment Type,Equipment Qty,Delivery status,Date of Delivery,"
      "Delivery Date Entered,Time of Delivery,POD Received,Truck Supplier,Cost per Truck,Total Cost,"
      "Demurrage/Detensions");
  const std::string line = lineOf(text, ",101,");
  // Alphabetically first equipment type; three trucks share the cost; only the current
  // driver supplies; the later audit entry; the amount of 1,234.00 stays one field.
  EXPECT_NE(line.find(",\"20GP\",4,"), std::string::npos) << line;
  EXPECT_NE(line.find("\"Acme, Dock 4\""), std::string::npos) << line;
  EXPECT_NE(line.find("\"Fast, Co\",411.33,\"1,234.00\",150.00"), std::string::npos) << line;
  EXPECT_NE(line.find(formatDate(test::runDate(), "@d6") + " 10:30"), std::string::npos) << line;
  EXPECT_EQ(lineOf(text, ",107,"), "");  // quoted jobs are never exported
}

TEST_F(AccountActivity, SecondVariantQuotesEveryFieldForOneClient) {
  auto r = request(2, "CSV", "b.csv");
  r.client = "DAY1";
  ASSERT_TRUE(site::exportActivity(r));
  const std::string text = test::readAll(dir / "b.csv");
  EXPECT_EQ(text.substr(0, 40), "\"client_code\",\"job_no\",\"reference\",\"serv");
  const std::string line = lineOf(text, "\"101\"");
  EXPECT_NE(line.find("\"1,234.00\",\"3\",\"11, 11, 12\""), std::string::npos) << line;
  EXPECT_NE(line.find("\"fred        \""), std::string::npos) << line;
  EXPECT_EQ(text.find("DAY2"), std::string::npos);
}

TEST_F(AccountActivity, FirstVariantWorkbookHasARowPerEquipmentType) {
  ASSERT_TRUE(site::exportActivity(request(1, "XLS", "a.xlsx")));
  const std::string strings = test::runTool({"unzip", "-p", dir / "a.xlsx", "xl/sharedStrings.xml"}).output;
  for (const char* type : {"20GP", "40HC", "FLAT", "Demurrage/Detentions"})
    EXPECT_NE(strings.find(type), std::string::npos) << type;
  const std::string sheet = test::runTool({"unzip", "-p", dir / "a.xlsx", "xl/worksheets/sheet1.xml"}).output;
  EXPECT_EQ(test::countOf(sheet, "<row "), 1 + 3 + 5);  // headings, 101 three times, five other jobs
}

}  // namespace
