// Job documents on the real server and a scratch folder tree: the file-list rows of
// photos and signatures, the documents flag, and named values of a job's rows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/db/statement.h"
#include "services/documents/inv_misc_value.h"
#include "services/documents/job_documents_flag.h"
#include "services/documents/job_file_list.h"
#include "services/documents/job_file_subfolder.h"
#include "tests/mail/mail_test_support.h"
#include "tests/services_core/service_test_support.h"
#include "tests/support/dictionary_db.h"

using namespace vok;
namespace fs = std::filesystem;

// GoogleTest owns and deletes the environment once it is registered here.
static auto* const jobDocumentsTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("job_documents"));

namespace {

void touch(const fs::path& p) {
  // Opening a file does not create folders, so they are made first. The stream closes at the end
  // of the next statement, leaving a one-byte file.
  fs::create_directories(p.parent_path());
  std::ofstream(p) << "x";
}

// The job's row of that type: its DATA1..DATA20 without trailing blanks, cut after the
// last filled one; nullopt when there is no row. Fails when there is more than one.
std::optional<std::vector<std::string>> fileRow(std::uint32_t job, const std::string& type) {
  db::Statement st;
  std::string sql = "SELECT DATA1";
  for (int i = 2; i <= 20; ++i) sql += ", DATA" + std::to_string(i);
  // EXPECT rather than ASSERT, whose bare return does not compile in a function that returns a
  // value.
  EXPECT_TRUE(st.run(sql + " FROM inv_misc WHERE JOB_NO = ? AND RECORD_TYPE = ?", {job, type}))
      << st.error().describe();
  if (!st.fetch()) return std::nullopt;
  // Blanks between filled items are kept, so an item's index still tells its column: items[0] is
  // DATA1.
  std::vector<std::string> items;
  for (int i = 1; i <= 20; ++i) items.push_back(clip(st.text(i).value_or("")));
  while (!items.empty() && items.back().empty()) items.pop_back();
  // A second row would mean that an update inserted instead of replacing.
  EXPECT_FALSE(st.fetch()) << "one row per job and type";
  return items;
}

class JobDocuments : public ::testing::Test {
 protected:
  // Both tables are emptied: folder settings and list rows of one test would change the next.
  void SetUp() override { test::emptyTables({"SYSTABLE", "INV_MISC"}); }
  test::ScratchDirectory scratch;
};

}  // namespace

// The first part is job / 1000000, the second the thousands of the remainder. From a million up
// the second part has three digits, so 1002003 gives 1/002; below that it is not padded, so 5123
// gives 0/5.
TEST(JobFileSubfolderRule, MillionsThenThousandsWithinTheMillion) {
  struct Case {
    std::uint32_t job;
    const char* folder;
  } cases[] = {{1234567, "1/234"}, {1002003, "1/002"}, {4294967295u, "4294/967"},
               {123456, "0/123"},  {12345, "0/12"},    {5123, "0/5"},
               {1000, "0/1"},      {123, "0/0"},       {12, "0/0"},
               {0, "0/0"}};
  for (const auto& c : cases) EXPECT_EQ(JobFileSubfolder(c.job), c.folder) << c.job;
}

TEST_F(JobDocuments, AJobsListTakesOnlyItsOwnFilesOfTheKind) {
  const fs::path images = scratch.path() / "images", sub = images / "0" / "0";
  for (const char* f :
       {"12.jpg", "12_b.JPG", "12-a.jpg", "120.jpg", "129_1.jpg", "12.gif", "112.jpg", "x12.jpg"})
    touch(sub / f);
  fs::create_directories(sub / "12dir.jpg");  // a folder is not a file
  // One setting ends with a slash and the other does not; both must work. They name the same
  // folder, so only the extension separates photos from signatures.
  test::putSetting("Job Images Folder", images.string() + "/");
  test::putSetting("Job Signature Folder", images.string());

  UPDATE_JOB_IMAGE_LIST(12);
  // The order is that of the character codes: hyphen 45, full stop 46, underscore 95. The
  // extension matches in either case.
  EXPECT_EQ(fileRow(12, "IMAGES"), (std::vector<std::string>{"12-a.jpg", "12.jpg", "12_b.JPG"}));
  UPDATE_JOB_SIGNATURE_LIST(12);
  EXPECT_EQ(fileRow(12, "SIGNATURES"), (std::vector<std::string>{"12.gif"}));
  EXPECT_EQ(fileRow(12, "IMAGES")->size(), 3u) << "the signature list leaves the photo row alone";

  UPDATE_JOB_IMAGE_LIST(120);
  EXPECT_EQ(fileRow(120, "IMAGES"), (std::vector<std::string>{"120.jpg"}));
}

// The row has 20 columns and the folder 25 files, so the last five names are dropped.
TEST_F(JobDocuments, TwentyNamesAreKeptRerunsReplaceAndNoFilesMeansNoRow) {
  const fs::path images = scratch.path() / "images", sub = images / "1" / "234";
  std::vector<std::string> all;
  for (int i = 1; i <= 25; ++i) {
    char name[32];
    // Two digits with a leading zero make name order equal number order, so the first 20 names are
    // 01 to 20.
    std::snprintf(name, sizeof name, "1234567_%02d.jpg", i);
    all.push_back(name);
    touch(sub / name);
  }
  test::putSetting("Job Images Folder", images.string());

  // Run twice on purpose: fileRow fails if the second run adds another row.
  UPDATE_JOB_IMAGE_LIST(1234567);
  UPDATE_JOB_IMAGE_LIST(1234567);
  EXPECT_EQ(fileRow(1234567, "IMAGES"), std::vector<std::string>(all.begin(), all.begin() + 20));

  // Removes numbers 01 to 23 and leaves 24 and 25, which are all[23] and all[24]. The shorter list
  // also shows that the old names in later columns are gone.
  for (int i = 1; i <= 23; ++i) fs::remove(sub / all[static_cast<std::size_t>(i - 1)]);
  UPDATE_JOB_IMAGE_LIST(1234567);
  EXPECT_EQ(fileRow(1234567, "IMAGES"), (std::vector<std::string>{all[23], all[24]}));

  // Here the folder itself disappears, not just its files.
  fs::remove_all(sub);
  UPDATE_JOB_IMAGE_LIST(1234567);
  EXPECT_EQ(fileRow(1234567, "IMAGES"), std::nullopt) << "a job whose photos were removed loses its row";
}

// Starts with a row already in place, so the test shows that it is removed and not merely left
// unwritten.
TEST_F(JobDocuments, AMissingFolderSettingIsAddedEmptyAndListsNothing) {
  db::Statement st;
  ASSERT_TRUE(st.run("INSERT INTO inv_misc (JOB_NO, RECORD_TYPE, DATA1) VALUES (?, ?, ?)",
                     {77, "SIGNATURES", "77.gif"}));
  UPDATE_JOB_SIGNATURE_LIST(77);
  EXPECT_EQ(fileRow(77, "SIGNATURES"), std::nullopt);
  EXPECT_EQ(test::settingRow("Job Signature Folder"), "");
}

// Job 5 matches a file without an extension, job 1 must not match "12 invoice.pdf", and "99
// folder" is no file. Job 7 has a file in the scratch folder, but its cases pass an empty or a
// nonexistent folder.
TEST_F(JobDocuments, DocumentsFlagAnswersForTheJobsOwnFilesOnly) {
  const fs::path docs = scratch.path() / "client docs";
  for (const char* f : {"12 invoice.pdf", "120.pdf", "5", "7.txt"}) touch(docs / f);
  fs::create_directories(docs / "99 folder");
  struct Case {
    std::uint32_t job;
    std::string folder;
    // The negative answer is one blank, not an empty string.
    const char* flag;
  } cases[] = {{12, docs.string(), "Y"},          {120, docs.string() + "  ", "Y"}, {5, docs.string(), "Y"},
               {1, docs.string(), " "},           {99, docs.string(), " "},         {7, "", " "},
               {7, (docs / "none").string(), " "}};
  for (const auto& c : cases)
    EXPECT_EQ(UPDATE_JOB_DOCUMENTS_FLAG(c.job, c.folder), c.flag) << c.job << " " << c.folder;
}

// ReqNumberTrucks skips the empty DATA2, takes 3 from DATA3 without its trailing blanks and does
// not reach the 4 in DATA4. ReqNumberTrucksMax in DATA1 is a different name.
TEST_F(JobDocuments, NamedValuesComeFromTheFirstItemWithTheWholeName) {
  db::Statement st;
  ASSERT_TRUE(
      st.run("INSERT INTO inv_misc (JOB_NO, RECORD_TYPE, DATA1, DATA2, DATA3, DATA4, DATA5) "
             "VALUES (?, ?, ?, ?, ?, ?, ?)",
             {500, "QDEX_JOB", "ReqNumberTrucksMax=9", "ReqNumberTrucks=", "ReqNumberTrucks=3  ",
              "ReqNumberTrucks=4", "O'Brien=yes"}))
      << st.error().describe();
  struct Case {
    std::uint32_t job;
    // Trailing blanks in type and name are ignored. The case with quotes and OR must be compared
    // as plain text and so finds no row.
    const char* type;
    const char* name;
    const char* value;
  } cases[] = {
      {500, "QDEX_JOB", "ReqNumberTrucks", "3"},  // blank value skipped; first filled wins
      {500, "QDEX_JOB  ", "ReqNumberTrucksMax ", "9"},
      {500, "QDEX_JOB", "ReqNumber", ""},  // a mere beginning of another name
      {500, "QDEX_JOB", "O'Brien", "yes"},
      {500, "OTHER", "ReqNumberTrucks", ""},
      {501, "QDEX_JOB", "ReqNumberTrucks", ""},
      {500, "QDEX_JOB' OR '1'='1", "ReqNumberTrucks", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GET_INV_MISC_VALUE(c.job, c.type, c.name), c.value) << c.type << " " << c.name;
}
