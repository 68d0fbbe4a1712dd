// Folder settings and making folders level by level, on the real server and disk.
#include "services/settings/folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/db/statement.h"
#include "services/settings/current_dir.h"
#include "services/settings/settings_access.h"
#include "tests/services_core/service_test_support.h"
#include "tests/support/dictionary_db.h"

using namespace vok;
namespace fs = std::filesystem;

// Checks folder settings stored in SYSTABLE and the making of directory paths on disk. Each test
// starts with that table emptied and with its own scratch directory, which is also the current
// directory, so unset folders and relative paths land there. GET_FOLDER_NAME answers from what
// SET_SYSTABLE_VALUE stored, while CHECK_DIRECTORY_EXISTENCE answers 1 or 0 and explains a 0 in
// messages that the tests capture.
static auto* const foldersTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("svc_folders"));

class Folders : public ::testing::Test {
 protected:
  void SetUp() override { test::emptyTables({"SYSTABLE"}); }
  test::ScratchDirectory scratch;
};

TEST_F(Folders, FolderSettingIsResolvedAndCutOfItsTrailingSeparator) {
  const std::string here = services::currentDirectory();
  // Nothing is stored yet, so this read itself must write the current directory into the table;
  // the next line relies on that.
  EXPECT_EQ(GET_FOLDER_NAME("Job Images Folder"), here);
  EXPECT_EQ(GET_SYSTABLE_VALUE("Job Images Folder"), here) << "a missing setting is stored";

  SET_SYSTABLE_VALUE("Empty Folder", "");
  EXPECT_EQ(GET_FOLDER_NAME("Empty Folder"), here);
  EXPECT_EQ(GET_SYSTABLE_VALUE("Empty Folder"), "") << "an empty setting stays empty";

  struct Case {
    const char* stored;
    const char* answered;
  } cases[] = {{"D:\\OUT\\", "D:\\OUT"}, {"/srv/out/", "/srv/out"}, {"/srv/out", "/srv/out"}};
  for (const auto& c : cases) {
    SET_SYSTABLE_VALUE("Out Folder", c.stored);
    EXPECT_EQ(GET_FOLDER_NAME("Out Folder"), c.answered) << c.stored;
  }
}

TEST_F(Folders, MakesEveryMissingLevelShortestFirst) {
  test::CapturedMessages shown;
  // None of the three levels exists, and a directory can only be made inside an existing parent,
  // so a must come before b and b before c.
  const fs::path target = scratch.path() / "a" / "b" / "c";
  EXPECT_EQ(CHECK_DIRECTORY_EXISTENCE(target.string()), 1);
  EXPECT_TRUE(fs::is_directory(target));
  EXPECT_EQ(CHECK_DIRECTORY_EXISTENCE(target.string() + "   "), 1) << "existing, blanks cut";
  EXPECT_EQ(CHECK_DIRECTORY_EXISTENCE("rel/x"), 1) << "relative to the current directory";
  EXPECT_TRUE(fs::is_directory(scratch.path() / "rel" / "x"));
  EXPECT_TRUE(shown.all().empty());
}

TEST_F(Folders, ALevelThatCannotBeMadeIsReportedAndAnswersFailure) {
  // A regular file stands where a directory is needed, so nothing can be made below it.
  std::ofstream(scratch.path() / "plainfile") << "x";
  // The link's name is taken but its target does not exist, so the level below meets a path that
  // leads nowhere.
  fs::create_symlink(scratch.path() / "missing" / "target", scratch.path() / "dangling");
  struct Case {
    std::string path;
    std::string message;
  } cases[] = {
      {(scratch.path() / "plainfile" / "sub").string(),
       "Directory \"" + (scratch.path() / "plainfile" / "sub").string() + "\" Not Created"},
      {(scratch.path() / "dangling" / "sub").string(),
       "Path \"" + (scratch.path() / "dangling" / "sub").string() + "\" Not Found"},
  };
  for (const auto& c : cases) {
    test::CapturedMessages shown;
    EXPECT_EQ(CHECK_DIRECTORY_EXISTENCE(c.path), 0) << c.path;
    auto texts = shown.texts();
    // Searches the list instead of comparing it whole, so messages about other levels may appear
    // beside the expected one.
    EXPECT_NE(std::find(texts.begin(), texts.end(), c.message), texts.end()) << c.path;
    for (const auto& m : shown.all()) EXPECT_EQ(m.caption, "");
  }
}

TEST_F(Folders, AccessDeniedIsReported) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  const fs::path locked = scratch.path() / "locked";
  fs::create_directory(locked);
  // Without write permission the folder can be entered and listed, but no entry can be added.
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  test::CapturedMessages shown;
  EXPECT_EQ(CHECK_DIRECTORY_EXISTENCE((locked / "sub").string()), 0);
  // Compares the whole list: exactly one message, naming the full path asked for.
  EXPECT_EQ(shown.texts(),
            std::vector<std::string>{"Access Denied to path \"" + (locked / "sub").string() + "\""});
  fs::permissions(locked, fs::perms::owner_all);
}
