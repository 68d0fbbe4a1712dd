// The accounting package's invoice export of a fixture month, file by file and field by
// field against hand-made files, with the GST of each charge at the company's rate for
// the statement's date (10% to the 19th, 15% from the 20th), and its refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "addons/accounting/myob_inv_dump.h"
#include "addons/accounting/myob_lines.h"
#include "dictionary/library/glo.h"
#include "services/settings/settings_access.h"
#include "tests/report/report_pages.h"
#include "tests/ui/rights_fixture.h"
#include "tests/ui/table_rows.h"

using namespace vok;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Drives the export window MYOB_INV_DUMP with queued input against a test database, then reads
// back the files, the captured report and the messages. The fixture empties the tables and points
// the folder and account settings at a scratch directory; november() adds clients and statements,
// and run() queues the dates before it opens the window. The script has to be complete before that
// call, because the window consumes it while it runs. The last test needs no fixture: it calls the
// line builder, the formatters and the rate lookup directly.
static auto* const myobExportTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("addons_myob"));

namespace {

using vok::test::exec;

// With VOK_TEST_SOURCE_DIR unset or empty the path starts at the current directory, so the test
// must then run from the source root.
std::string expected(const std::string& name) {
  const char* root = std::getenv("VOK_TEST_SOURCE_DIR");
  return test::readAll((fs::path(root && *root ? root : ".") / "tests" / "addons" / "data" / name).string());
}

// Splits at commas outside quotes and keeps the quote characters, so "SMITH,J",1 gives two fields,
// the first still quoted. A doubled quote inside a quoted field flips the state twice and so
// changes nothing.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  // The last field has no comma after it. An empty line therefore gives one empty field, not none.
  out.push_back(cur);
  return out;
}

// Compares two import files line by line and field by field, so a difference names
// its line and field.
void expectSameFile(const std::string& actual, const std::string& wanted) {
  std::vector<std::string> a, w;
  auto split = [](const std::string& text, std::vector<std::string>& lines) {
    std::size_t from = 0;
    for (std::size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
      lines.push_back(text.substr(from, at - from));
    // After the loop, from stands just behind the last CR LF, so it equals the size only when
    // nothing follows that CR LF.
    EXPECT_EQ(from, text.size()) << "the file does not end with CR LF";
  };
  split(actual, a);
  split(wanted, w);
  // The counts must agree before w[i] is read. A failed ASSERT leaves this function alone; the
  // calling test goes on.
  ASSERT_EQ(a.size(), w.size()) << actual;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto fa = fields(a[i]), fw = fields(w[i]);
    ASSERT_EQ(fa.size(), fw.size()) << "line " << i + 1 << ": " << a[i];
    for (std::size_t f = 0; f < fa.size(); ++f)
      EXPECT_EQ(fa[f], fw[f]) << "line " << i + 1 << " field " << f + 1;
  }
  // Text behind the last CR LF is in neither vector, so the whole strings are compared as well.
  EXPECT_EQ(actual, wanted);
}

class MyobExport : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"CONTROL", "STMNT", "CUSTFILE", "BRANCHES"});
    // The second rate starts inside the fixture month, so one export has to apply both: 10% to a
    // statement of the 5th, 15% to those of the 21st and 25th.
    exec(
        "INSERT INTO control (REC_NO, COY_NAME, GST_PERCENT1, GST_START_DATE1, GST_PERCENT2, "
        "GST_START_DATE2) "
        "VALUES (1, 'Varno Couriers', 10, '2000-01-01', 15, '2026-11-20')");
    // The folder is named but not created. The refusal tests rely on this when they check that it
    // does not exist afterwards.
    folder = (dir.path() / "myob").string();
    SET_SYSTABLE_VALUE("MYOB Invoice Dump", folder);
    // Set again before each test, so an account that one test blanks is back for the next. The two
    // empty accounts stand for charges the company does not post.
    const std::pair<const char*, const char*> accounts[] = {
        {"MYOB Invoice Amount Posting Account", "4-1000"},
        {"MYOB Fuel Amount Posting Account", "4-2000"},
        {"MYOB Warehouse Amount Posting Account", "4-3000"},
        {"MYOB Payments Amount Posting Account", "1-1200"},
        {"MYOB Credit Notes Amount Posting Account", "4-5000"},
        {"MYOB Credit Journals Amount Posting Account", ""},
        {"MYOB Admin Fee Amount Posting Account", "4-4000"},
        {"MYOB Credit Card Surcharge Posting Account", ""}};
    for (const auto& [name, value] : accounts) SET_SYSTABLE_VALUE(name, value);
  }
  void client(const char* code, const char* branch, const char* exported) {
    exec("INSERT INTO custfile (CLIENT_CODE, NAME, BRANCH, EXPORT_INVOICES) VALUES (?, ?, ?, ?)",
         {code, code, branch, exported});
  }
  // The amount includes GST: 330.00 with 30.00 GST is 300.00 before tax. Nearly all parameters are
  // text, so the compiler does not notice two amounts swapped.
  void statement(const char* client, const char* date, int number, const char* amount, const char* gst,
                 const char* fuel, const char* warehouse, const char* admin, const char* payments,
                 const char* creditNotes) {
    exec(
        "INSERT INTO stmnt (CLIENT_CODE, STMNT_DATE, STMNT_NO, STMNT_AMT, GST_CHARGES, FUEL_CHARGE, "
        "WAREHOUSE_TOTAL, ADMIN_CHARGE, PAYMENTS_RECEIVED, CREDIT_NOTES) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?)",
        {client, date, number, amount, gst, fuel, warehouse, admin, payments, creditNotes});
  }
  // November 2026: ALPHA (no branch) with fuel, warehouse, payments and a credit note at
  // 10%; "SMITH,J" (no branch; a comma in its code) with an admin fee at 15%; BRAVO of
  // branch SYD with a negative payment and a credit note at 15%; CHARLIE not exported,
  // ECHO no client, DELTA outside the month.
  void november() {
    client("ALPHA", "", "Y");
    client("SMITH,J", "", "Y");
    client("BRAVO", "SYD", "Y");
    client("CHARLIE", "", "N");
    client("DELTA", "", "Y");
    exec("INSERT INTO branches (BRANCH) VALUES ('SYD')");
    statement("ALPHA", "2026-11-05", 1234, "330.00", "30.00", "20.00", "100.00", "0", "50.00", "110.00");
    statement("SMITH,J", "2026-11-25", 1240, "230.00", "30.00", "0", "0", "10.00", "0", "0");
    statement("BRAVO", "2026-11-21", 1241, "115.00", "15.00", "0", "0", "0", "-12.30", "23.00");
    statement("CHARLIE", "2026-11-12", 1242, "11.00", "1.00", "0", "0", "0", "0", "0");
    statement("ECHO", "2026-11-15", 1243, "22.00", "2.00", "0", "0", "0", "0", "0");
    statement("DELTA", "2026-12-01", 1244, "33.00", "3.00", "0", "0", "0", "0", "0");
  }
  void run(const char* from, const char* to, const std::function<void(ui::ScriptedEventSource&)>& more = {}) {
    script.check([](ui::Window& w) { EXPECT_EQ(w.title, "MYOB Invoice Interface File Creation"); })
        .type("FR_DATE", from)
        .type("TO_DATE", to);
    // Calling an empty std::function throws, hence the test. Extra steps come after the dates and
    // before the button.
    if (more) more(script);
    script.press("Pause").idle(10000ms);
    MYOB_INV_DUMP();
  }
  // The name is fixed to November 2026; a test with other dates builds its own path. An empty sub
  // gives the main file, a branch code the file in that branch's subfolder.
  std::string file(const std::string& sub = {}) const {
    return (fs::path(folder) / sub / "MYOB_20261101_20261130.TXT").string();
  }
  test::ScratchFolder dir;
  std::string folder;
};

}  // namespace

TEST_F(MyobExport, FixtureMonthMatchesTheHandMadeFiles) {
  november();
  // MEL has neither clients nor statements, unlike SYD, which november() adds along with BRAVO's
  // invoice.
  exec("INSERT INTO branches (BRANCH) VALUES ('MEL')");
  test::ReportCapture out;
  run("01/11/2026", "30/11/2026");
  EXPECT_TRUE(script.problems().empty()) << ::testing::PrintToString(script.problems());
  expectSameFile(test::readAll(file()), expected("myob_november_main.txt"));
  expectSameFile(test::readAll(file("SYD")), expected("myob_november_syd.txt"));
  // A branch without statements still gets its file, with the header alone.
  EXPECT_EQ(test::readAll(file("MEL")),
            "Card ID,Invoice #,Date,Account #,Amount,Inc-Tax Amount,Tax Code,GST Amount\r\n");
  // The list of exported invoices: one detail line each, the totals per file.
  EXPECT_EQ(out.lineWith("| 1234 |"), "ALPHA | 05/11/2026 | 1234 | 300.00 | 330.00 | 30.00") << out.text();
  // 115.00 less 15.00 GST is 100.00, and the branch has its own column, which is absent from
  // ALPHA's line above.
  EXPECT_EQ(out.lineWith("| 1241 |"), "BRAVO | 21/11/2026 | 1241 | 100.00 | 115.00 | SYD | 15.00")
      << out.text();
  // These are the main file's totals: ALPHA and SMITH,J give 300.00 + 200.00 = 500.00 before tax,
  // 330.00 + 230.00 = 560.00 with it. BRAVO is not in them because it belongs to the SYD file.
  EXPECT_NE(out.text().find("Report Totals | 500.00 | 560.00 | 60.00"), std::string::npos) << out.text();
  EXPECT_EQ(out.text().find("1242"), std::string::npos);
  EXPECT_EQ(out.previews, 1);
  // The confirmed preview also keeps the list as a PDF beside the files.
  const std::string pdf = folder + "/INV_BILLED_20261101_20261130.pdf";
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_NE(test::pdfText(pdf).find("Report Totals"), std::string::npos);
  // The walk is recursive, so a leftover in a branch subfolder is found too.
  for (const auto& e : fs::recursive_directory_iterator(folder))
    EXPECT_EQ(e.path().string().find(".part"), std::string::npos) << e.path();
}

TEST_F(MyobExport, DefaultCardIdAndEmptyToDate) {
  november();
  test::ReportCapture out;
  // Written out because run() always types a To Date. Left empty, it takes the From Date, which
  // shows in the file name below: 20261105 twice.
  script.check([](ui::Window& w) { EXPECT_EQ(w.title, "MYOB Invoice Interface File Creation"); })
      .type("FR_DATE", "05/11/2026")
      .type("DEFAULT_CARD_ID", "VARNO")
      .press("Pause")
      .idle(10000ms);
  MYOB_INV_DUMP();
  EXPECT_TRUE(script.problems().empty()) << ::testing::PrintToString(script.problems());
  const std::string text = test::readAll((fs::path(folder) / "MYOB_20261105_20261105.TXT").string());
  // The default card replaces the client's own code on every line of the invoice, so ALPHA must
  // not appear at all.
  EXPECT_EQ(test::countOf(text, "VARNO,00001234,5/11/2026,"), 5) << text;
  EXPECT_EQ(text.find("ALPHA"), std::string::npos);
  EXPECT_EQ(text.find("00001240"), std::string::npos);  // the 25th is outside the one day
}

TEST_F(MyobExport, BranchThatWouldLeaveTheFolderIsRefused) {
  november();
  // Joined to the export folder, ".." is its parent, the scratch directory. The last check looks
  // there for a stray file.
  exec("INSERT INTO branches (BRANCH) VALUES ('..')");
  test::ReportCapture out;
  script.answerAlways("Error", Button::Ok);
  run("01/11/2026", "30/11/2026");
  ASSERT_EQ(script.messages().size(), 1u);
  // The three dots are the branch name ".." followed by the full stop of the sentence.
  EXPECT_EQ(script.messages().front().text, "Cannot create folder for branch ... Fix error and try again.");
  // One refused branch does not stop the export: the main file and SYD's are still written.
  EXPECT_TRUE(fs::exists(file()));
  EXPECT_TRUE(fs::exists(file("SYD")));
  EXPECT_FALSE(fs::exists(dir.path() / "MYOB_20261101_20261130.TXT"));
}

TEST_F(MyobExport, MissingInvoiceAccountIsSaidAndTheExportGoesOn) {
  november();
  SET_SYSTABLE_VALUE("MYOB Invoice Amount Posting Account", "");
  test::ReportCapture out;
  script.answer("Error", Button::Ok);
  run("01/11/2026", "30/11/2026");
  auto messages = script.messages();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(
      messages.front().text,
      "There is no account specified for parameter \"MYOB Invoice Amount Posting Account\". Fix error and "
      "try again.");
  // The account field stays empty between its commas. The amount is what remains of the net 300.00
  // after 20.00 fuel and 100.00 warehouse: 180.00, with 10% GST 18.00, together 198.00.
  EXPECT_NE(test::readAll(file()).find("ALPHA,00001234,5/11/2026,,$180.00,$198.00,GST,$18.00\r\n"),
            std::string::npos);
}

TEST_F(MyobExport, FolderThatCannotBeMadeWritesNothing) {
  november();
  // A plain file stands where the export folder should be made.
  { std::ofstream(dir.path() / "blocked") << "x"; }
  // No directory can be made below a plain file, so creating this path fails whatever the user's
  // permissions are.
  SET_SYSTABLE_VALUE("MYOB Invoice Dump", (dir.path() / "blocked" / "myob").string());
  test::ReportCapture out;
  script.answerAlways("Error", Button::Ok);
  run("01/11/2026", "30/11/2026");
  bool said = false;
  // The message may come among others, so it is searched for; rfind from position 0 tests the
  // start of the text.
  for (const auto& m : script.messages())
    said = said || m.text.rfind("Problem creating directory \"", 0) == 0;
  EXPECT_TRUE(said);
  EXPECT_EQ(out.previews + out.prints, 0);
  // This is the folder from SetUp, no longer the one configured: the export must not fall back to
  // it.
  EXPECT_FALSE(fs::exists(folder));
}

TEST_F(MyobExport, NeedsItsAccessRight) {
  november();
  test::TestRights rights;
  rights.set("MYOB_INV_DUMP", 0);
  test::ReportCapture out;
  script.answer("AccessRestricted", Button::Ok);
  // Called directly, since run() would queue a title check and typing for a window that does not
  // open.
  MYOB_INV_DUMP();
  auto titles = script.titles();
  EXPECT_EQ(std::find(titles.begin(), titles.end(), "MYOB Invoice Interface File Creation"), titles.end());
  EXPECT_FALSE(fs::exists(folder));
}

// The lines of one invoice, case by case, as the accounting package's rules ask.
TEST(MyobLines, ChargesOnTheirOwnLines) {
  addons::MyobInvoice inv;
  // The card, number and date come out as C, 00000007 and 9/01/2026: the number padded to eight
  // digits, the day without a leading zero, the month with one.
  inv.cardId = "C";
  inv.number = 7;
  inv.date = Date::fromYmd(2026, 1, 9);
  inv.total = Decimal::parse("110.00").value();
  inv.gst = Decimal::parse("10.00").value();
  const Decimal ten = Decimal(10);
  struct Case {
    const char* name;
    // Filled in order, invoice account first and fuel second. An account left empty gives no line
    // here, while a given fuel account gives one even at $0.00.
    addons::MyobAccounts accounts;
    std::vector<std::string> lines;
  } cases[] = {
      {"invoice account only", {"4-1"}, {"C,00000007,9/01/2026,4-1,$100.00,$110.00,GST,$10.00"}},
      {"fuel account with no fuel",
       {"4-1", "4-2"},
       {"C,00000007,9/01/2026,4-1,$100.00,$110.00,GST,$10.00",
        "C,00000007,9/01/2026,4-2,$0.00,$0.00,GST,$0.00"}},
      {"an account with a comma is quoted",
       {"4,1"},
       {"C,00000007,9/01/2026,\"4,1\",$100.00,$110.00,GST,$10.00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(addons::myobInvoiceLines(inv, c.accounts, ten), c.lines);
  }
  EXPECT_EQ(addons::myobMoney(Decimal::parse("1234.5").value()), "$1234.50");
  // The sign stands after the dollar mark, and the amount is padded to two decimals.
  EXPECT_EQ(addons::myobMoney(Decimal::parse("-12.3").value()), "$-12.30");
  EXPECT_EQ(addons::myobField("a\"b"), "\"a\"\"b\"");
  // The rate of the statement's date: none before the first start date.
  addons::MyobGstRates rates{ten, Date::fromYmd(2000, 7, 1), Decimal(15), Date::fromYmd(2026, 11, 20)};
  EXPECT_EQ(rates.percentOn(Date::fromYmd(2000, 6, 30)), Decimal());
  // A start date belongs to its own rate: the 19th still has 10%, the 20th has 15%.
  EXPECT_EQ(rates.percentOn(Date::fromYmd(2026, 11, 19)), ten);
  EXPECT_EQ(rates.percentOn(Date::fromYmd(2026, 11, 20)), Decimal(15));
}
