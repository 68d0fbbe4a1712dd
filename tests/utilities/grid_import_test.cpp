// The grid import on the real database: rows are added one transaction per batch; a
// bad row and a duplicate are reported by their line and left out without losing the
// rest of their batch; the state comes from the file or the setting; the window's
// refusals and its summary.
#include "utilities/grid/grid_import.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/db/statement.h"
#include "services/settings/settings_access.h"
#include "tests/services_core/service_test_support.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::utilities;

// Drives the CSV import through importGrid and, in the last test, through the ImportCSV_grid
// window. A fixture test writes small CSV files, runs the import, then checks both what it
// reported (counts, problems, refusal or messages) and what rows reads back from LOCFILE and
// DISTFILE. The two tables and the state setting are shared by the tests, so the fixture resets
// them before each one. The expected totals hold only from that empty start.
static auto* const gridImportTestEnv = ::testing::AddGlobalTestEnvironment(new test::UiDatabase("util_grid"));

namespace {

// Returns one string per row with the columns joined by "|", so a whole result can be compared
// with a single vector. A database NULL reads as the text "NULL", which makes it indistinguishable
// from a column holding that word. A query that fails marks the test as failed but does not end
// it.
std::vector<std::string> rows(const std::string& sql) {
  db::Statement st;
  EXPECT_TRUE(st.run(sql)) << st.error().describe();
  std::vector<std::string> out;
  while (st.fetch()) {
    std::string row;
    for (int c = 1; c <= st.columnCount(); ++c) row += (c > 1 ? "|" : "") + st.text(c).value_or("NULL");
    out.push_back(row);
  }
  return out;
}

// Binary mode keeps "\n" and "\r\n" exactly as the test spells them. The temporary stream is
// closed at the end of the statement, so the file is complete before the import opens it.
void write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class GridImport : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"LOCFILE", "DISTFILE"});
    db::Statement st;
    EXPECT_TRUE(st.run("DROP TRIGGER IF EXISTS distfile_refuses"));  // left by a failed run
    // The setting lives outside the two emptied tables, so the "vic" one test stores would
    // otherwise reach the next. Empty stands for the default state, NSW.
    SET_SYSTABLE_VALUE(kGridStateSetting, "");
  }
  test::ScratchDirectory scratch;
};

// The cases fix the quoting rules: a comma inside quotes does not split, a doubled quote gives one
// quote, and a trailing carriage return is dropped. Two closing commas give two empty fields, and
// an empty line gives one empty field rather than none.
TEST(GridCsv, LinesSplitIntoFields) {
  struct Case {
    const char* line;
    std::vector<std::string> fields;
  } cases[] = {
      {"1,Sydney,2000", {"1", "Sydney", "2000"}},
      {"1,\"Smith, North\",2060\r", {"1", "Smith, North", "2060"}},
      {"\"say \"\"hi\"\"\",,", {"say \"hi\"", "", ""}},
      {"", {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(splitCsvLine(c.line), c.fields) << c.line;
}

TEST_F(GridImport, BadRowsAndDuplicatesAreReportedAndTheirBatchesKept) {
  // Lower case on purpose: the rows without a state of their own are expected back as "VIC".
  SET_SYSTABLE_VALUE(kGridStateSetting, "vic");
  write("loc.csv",
        "1,Sydney,2000,,,,,,,\n"
        "x1,Nowhere,9999,,,,,,,\n"        // line 2: not a grid number
        "2,Parramatta,2150,,,,,,,,NSW\n"  // line 3: the state column wins over the setting
        "3,Sydney,2001,,,,,,,\n"          // line 4: the name is there already
        "12345,Penrith,2750,,,,,,,\n");   // line 5: cut to its first four characters
  // Of the seven lines, four are stored, two are reported and the blank one is neither. "1,2" and
  // "2,1" count as different pairs, and the "\r" after 40 must not spoil the number.
  write("km.csv",
        "1,2,25\n"
        "1,3,abc\n"  // line 2: the kilometres are not a number
        "1,2,26\n"   // line 3: the pair is there already
        "2,1,25\n"
        "\n"
        "2,3,40\r\n"
        "3,1,60\n");
  GridImportRequest request{"loc.csv", "km.csv"};
  // Batches of two make the bad and duplicate rows share a batch with good ones, which is what
  // shows that the good ones survive.
  request.batchRows = 2;
  std::vector<std::string> phases;
  // The import may report the same phase many times. Keeping a phase only when it differs from the
  // last one leaves the order of the phases, however often progress is called.
  request.progress = [&](const std::string& phase, const std::string&) {
    if (phases.empty() || phases.back() != phase) phases.push_back(phase);
  };
  GridImportResult r = importGrid(request);

  EXPECT_TRUE(r.refusal.empty());
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(phases, (std::vector<std::string>{"Upload Locfile", "Upload Distfile"}));
  EXPECT_EQ(r.localitiesAdded, 3u);
  EXPECT_EQ(r.distancesAdded, 4u);
  // The order 1, 2, 1234 is numeric; sorted as text, 1234 would come before 2.
  EXPECT_EQ(rows("SELECT LOC, STATE, PCODE, COUNTRY, GRID_NO FROM locfile ORDER BY GRID_NO"),
            (std::vector<std::string>{"Sydney|VIC|2000|AUSTRALIA|1", "Parramatta|NSW|2150|AUSTRALIA|2",
                                      "Penrith|VIC|2750|AUSTRALIA|1234"}));
  EXPECT_EQ(rows("SELECT FR_GRID_NO, TO_GRID_NO, KM FROM distfile ORDER BY FR_GRID_NO, TO_GRID_NO"),
            (std::vector<std::string>{"1|2|25", "2|1|25", "2|3|40", "3|1|60"}))
      << "the duplicate pair did not lose the rows of its batch";
  // An ASSERT, because the lines below index the vector and must not run when it is shorter.
  ASSERT_EQ(r.problems.size(), 4u) << ::testing::PrintToString(r.problems);
  EXPECT_EQ(r.problems[0], "locality file, line 2: the grid number is not a number, left out");
  EXPECT_EQ(r.problems[1], "locality file, line 4: already there, left out");
  EXPECT_EQ(r.problems[2],
            "distance file, line 2: a grid number or the kilometres is not a number, left out");
  EXPECT_EQ(r.problems[3], "distance file, line 3: already there, left out");
}

TEST_F(GridImport, TheSameFilesAgainAddNothingAndLoseNothing) {
  write("loc.csv", "1,Sydney,2000\n2,Ryde,2112\n");
  std::string km;
  for (int i = 1; i <= 7; ++i) km += "1," + std::to_string(i) + "," + std::to_string(i * 10) + "\n";
  write("km.csv", km);
  GridImportRequest request{"loc.csv", "km.csv"};
  request.batchRows = 3;
  GridImportResult first = importGrid(request);
  EXPECT_EQ(first.distancesAdded, 7u);
  EXPECT_EQ(first.batchesCommitted, 1u + 3u) << "localities in one batch, distances in 3, 3 and 1";
  EXPECT_EQ(rows("SELECT STATE FROM locfile WHERE LOC = 'Ryde'"), std::vector<std::string>{"NSW"})
      << "an empty setting leaves NSW";

  GridImportResult second = importGrid(request);
  EXPECT_FALSE(second.stopped);
  EXPECT_EQ(second.localitiesAdded + second.distancesAdded, 0u);
  // Two localities and seven distances, each reported as a duplicate.
  EXPECT_EQ(second.problems.size(), 9u);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM distfile"), std::vector<std::string>{"7"});
}

TEST_F(GridImport, ADatabaseFailureUndoesItsBatchNamesTheLineAndStops) {
  // The server refuses one row of the second batch.
  db::Statement trigger;
  ASSERT_TRUE(
      trigger.run("CREATE TRIGGER distfile_refuses BEFORE INSERT ON distfile FOR EACH ROW "
                  "IF NEW.KM = 999 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; END IF"))
      << trigger.error().describe();
  write("loc.csv", "1,Sydney,2000\n");
  write("km.csv", "1,2,10\n1,3,20\n2,1,10\n2,3,999\n3,1,30\n");
  GridImportRequest request{"loc.csv", "km.csv"};
  request.batchRows = 2;
  GridImportResult r = importGrid(request);
  // Dropped before the checks, so that a failing ASSERT below cannot leave the trigger in the
  // database.
  ASSERT_TRUE(trigger.run("DROP TRIGGER distfile_refuses"));
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.distancesAdded, 2u);
  EXPECT_EQ(rows("SELECT FR_GRID_NO, TO_GRID_NO FROM distfile ORDER BY FR_GRID_NO, TO_GRID_NO"),
            (std::vector<std::string>{"1|2", "1|3"}))
      << "the first batch stays, the failed one is undone, nothing after it is written";
  ASSERT_EQ(r.problems.size(), 1u);
  // rfind with position 0 tests for a prefix; the server's own wording follows the bracket and is
  // not fixed here.
  EXPECT_EQ(r.problems[0].rfind("distance file, line 4: the database refused the row (", 0), 0u)
      << r.problems[0];
  EXPECT_NE(r.problems[0].find("its batch of 2 rows was undone and the import stopped"), std::string::npos)
      << r.problems[0];
}

// Both real files exist, so each case fails for exactly one reason. A name of blanks counts as no
// name. The last case has a readable locality file, so the empty locfile afterwards shows that a
// missing distance file also keeps the localities out.
TEST_F(GridImport, MissingNamesOrFilesWriteNothing) {
  write("loc.csv", "1,Sydney,2000\n");
  write("km.csv", "1,2,25\n");
  struct Case {
    const char* loc;
    const char* km;
    const char* refusal;
  } cases[] = {
      {"", "km.csv", "Enter the text file names for location and or kilometres"},
      {"loc.csv", "  ", "Enter the text file names for location and or kilometres"},
      {"nothing.csv", "km.csv", "Cannot Open CSV locfile"},
      {"loc.csv", "nothing.csv", "Cannot Open CSV distance file"},
  };
  for (const Case& c : cases) {
    GridImportResult r = importGrid({c.loc, c.km});
    EXPECT_EQ(r.refusal, c.refusal) << c.loc << " " << c.km;
  }
  EXPECT_EQ(rows("SELECT COUNT(*) FROM locfile"), std::vector<std::string>{"0"});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM distfile"), std::vector<std::string>{"0"});
}

TEST_F(GridImport, TheWindowImportsAndSaysWhatWasLeftOut) {
  write("loc.csv", "1,Sydney,2000\n");
  write("km.csv", "1,2,25\n1,2,30\n");
  // The steps are only queued here and are played when ImportCSV_grid runs, so the script must be
  // complete before that call.
  script.expectWindow("Import CSV grid files into MySQL tables")
      .type("MOD:LOCFILE_NAME", "loc.csv")
      .type("MOD:KM_FILE_NAME", "km.csv")
      .press("OK")
      .answer("Import CSV grid files", Button::Ok);
  ImportCSV_grid();
  expectCleanRun();
  ASSERT_EQ(script.messages().size(), 1u);
  EXPECT_EQ(
      script.messages()[0].text,
      "Localities added: 1\nDistances added: 1\n\nRows left out:\ndistance file, line 2: already there, "
      "left out");

  // Blank names: the message has no caption, and nothing is written.
  test::emptyTables({"LOCFILE", "DISTFILE"});
  ui::ScriptedEventSource blank;
  ui::setEventSource(&blank);
  blank.press("OK").answer("Enter the text file names for location and or kilometres", Button::Ok);
  ImportCSV_grid();
  // The fixture's script is put back before blank goes out of scope, since the event source is set
  // by pointer to a local object.
  ui::setEventSource(&script);
  EXPECT_TRUE(blank.problems().empty()) << ::testing::PrintToString(blank.problems());
  ASSERT_EQ(blank.messages().size(), 1u);
  EXPECT_EQ(blank.messages()[0].caption, "");
  EXPECT_EQ(rows("SELECT COUNT(*) FROM locfile"), std::vector<std::string>{"0"});
}

}  // namespace
