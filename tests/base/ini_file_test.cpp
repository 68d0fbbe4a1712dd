// IniFile: settings files edited in place, shared between threads.
#include "platform/base/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/ini_document.h"

namespace fs = std::filesystem;
using vok::IniFile;

namespace {

// Gives each test a folder of its own, with the path of a settings file that does not exist until
// the test or IniFile writes it.
class Ini : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps test runs at the same time apart, and the test's name keeps the tests
    // within one run apart.
    dir_ = fs::temp_directory_path() /
           ("vok-ini-" + std::to_string(::getpid()) + "-" + std::string(info->name()));
    // An earlier run that broke off may have left a folder of the same name, and its files would
    // upset tests that expect no file or count the entries.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = dir_ / "settings.ini";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Binary mode, here and in read(), keeps line ends byte for byte, which the test of Windows line
  // ends relies on.
  void write(const std::string& text) const {
    std::ofstream out(path_, std::ios::binary);
    out << text;
  }
  std::string read() const {
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  unsigned mode() const {
    struct stat info {};
    ::stat(path_.c_str(), &info);
    // The mask drops the file type bits and leaves the permissions, so the result compares
    // directly with values such as 0644.
    return info.st_mode & 0777;
  }

  fs::path dir_;
  fs::path path_;
};

const char* const kSample =
    "; courier settings\n"
    "Global=1\n"
    "\n"
    "[Database]\n"
    "Server = db01   \n"
    "; the login used by the depot\n"
    "User=depot\n"
    "Options = a=b;c=d\n"
    "Empty=\n"
    "\n"
    "[Printing]\n"
    "Labels=Zebra\n"
    "labels=ignored duplicate\n";

TEST_F(Ini, FetchMatchesNamesWithoutCaseAndTrimsValues) {
  write(kSample);
  const IniFile ini(path_);
  const struct {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"Database", "Server", "db01"},
      {"DATABASE", "server", "db01"},
      {"database", "USER", "depot"},
      {"Database", "Options", "a=b;c=d"},  // only the first '=' splits
      {"Database", "Empty", ""},           // present but empty: not the default
      {"Database", "Missing", "fallback"},
      {"Nowhere", "Server", "fallback"},
      {"Printing", "LABELS", "Zebra"},  // the first of duplicate keys counts
      {"", "Global", "1"},              // keys above the first section
      {"Printing", "Global", "fallback"},
      {"Database", "; the login used by the depot", "fallback"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ini.fetch(c.section, c.key, "fallback"), c.expected) << c.section << " / " << c.key;
  // Without a third argument the default is the empty string, so a missing key then looks the same
  // as an empty one.
  EXPECT_EQ(ini.fetch("Nowhere", "x"), "");
}

// Names are matched without case, but the file's own spelling stays: updating USER rewrites the
// line "User=". The value is trimmed, so "  office " is stored as "office", and the blanks after
// db01 go when that line is rewritten.
TEST_F(Ini, UpdatesKeepEveryOtherLine) {
  write(kSample);
  IniFile ini(path_);
  ini.update("database", "USER", "  office ");  // existing key: spelling and spacing kept
  ini.update("Database", "server", "db02");
  ini.update("Database", "Port", "3306");    // new key: after the section's last entry
  ini.update("Mail", "Host", "smtp.local");  // new section: at the end
  ini.update("", "Global", "2");
  EXPECT_EQ(read(),
            "; courier settings\n"
            "Global=2\n"
            "\n"
            "[Database]\n"
            "Server = db02\n"
            "; the login used by the depot\n"
            "User=office\n"
            "Options = a=b;c=d\n"
            "Empty=\n"
            "Port=3306\n"
            "\n"
            "[Printing]\n"
            "Labels=Zebra\n"
            "labels=ignored duplicate\n"
            "\n"
            "[Mail]\n"
            "Host=smtp.local\n");
  // A new object reads the file again, so this checks what is on disk and not what the first
  // object may remember.
  EXPECT_EQ(IniFile(path_).fetch("MAIL", "host"), "smtp.local");
}

// Removing a section's last key leaves its header, which is why [Printing] is still listed and
// written. removeSection takes the header with everything up to the next one, including the
// comment and the blank line.
TEST_F(Ini, RemoveKeysAndSections) {
  write(kSample);
  IniFile ini(path_);
  ini.remove("DATABASE", "user");
  ini.remove("Printing", "labels");  // removes both spellings
  ini.remove("Nowhere", "x");        // nothing to do
  EXPECT_EQ(ini.fetch("Database", "User", "gone"), "gone");
  EXPECT_EQ(ini.keys("Printing"), std::vector<std::string>{});
  EXPECT_EQ(ini.keys("database"), (std::vector<std::string>{"Server", "Options", "Empty"}));
  ini.removeSection("database");
  EXPECT_EQ(read(),
            "; courier settings\n"
            "Global=1\n"
            "\n"
            "[Printing]\n");
  EXPECT_EQ(ini.sections(), std::vector<std::string>{"Printing"});
}

TEST_F(Ini, SectionsInFileOrderAsWritten) {
  write(kSample);
  const IniFile ini(path_);
  EXPECT_EQ(ini.sections(), (std::vector<std::string>{"Database", "Printing"}));
  // Keys above the first header are reached through the empty section name, but sections() does
  // not list that name.
  EXPECT_EQ(ini.keys(""), std::vector<std::string>{"Global"});
}

TEST_F(Ini, MissingFileReadsEmptyAndTheFirstUpdateCreatesIt) {
  IniFile ini(path_);
  EXPECT_EQ(ini.fetch("A", "B", "default"), "default");
  EXPECT_TRUE(ini.sections().empty());
  EXPECT_FALSE(fs::exists(path_));  // reading creates nothing
  // A new section in an empty file starts on the first line. In a file with content, as in
  // UpdatesKeepEveryOtherLine, a blank line goes before it.
  ini.update("Depot", "Code", "SYD");
  EXPECT_EQ(read(), "[Depot]\nCode=SYD\n");
  // No folder is created on the way.
  IniFile nested(dir_ / "missing" / "settings.ini");
  // A file that cannot be written gives runtime_error, while a name or value that cannot be stored
  // gives invalid_argument.
  EXPECT_THROW(nested.update("A", "B", "C"), std::runtime_error);
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

// A value the file already holds is not written again (windows store their place each
// time they close): the file stays the very same file; a new value replaces it.
TEST_F(Ini, UpdateWithTheValueAlreadyThereLeavesTheFileAlone) {
  write("[Window]\nXPos=10\n");
  // The inode tells a replaced file from one left in place, which the text alone cannot show when
  // the value is the same.
  auto inode = [this] {
    struct stat info {};
    ::stat(path_.c_str(), &info);
    return info.st_ino;
  };
  const auto before = inode();
  IniFile ini(path_);
  ini.update("window", "xpos", "10");
  EXPECT_EQ(inode(), before);
  EXPECT_EQ(read(), "[Window]\nXPos=10\n");
  ini.update("Window", "XPos", "12");
  EXPECT_NE(inode(), before);
  EXPECT_EQ(read(), "[Window]\nXPos=12\n");
}

TEST_F(Ini, WindowsLineEndsSurviveARewrite) {
  write("[A]\r\nKey=1\r\n; note\r\n");
  IniFile ini(path_);
  EXPECT_EQ(ini.fetch("A", "Key"), "1");
  ini.update("A", "Key", "2");
  // The new key goes straight after the last entry, so it lands before the note, and it takes the
  // \r\n ending of the lines around it.
  ini.update("A", "Other", "3");
  EXPECT_EQ(read(), "[A]\r\nKey=2\r\nOther=3\r\n; note\r\n");
}

// Each of these would read back as something else: '=' would split the key early, '[' would start
// a section, ';' a comment, ']' would end the section name and a line break would end the value.
// The refusal comes before any write, so no file appears.
TEST_F(Ini, UnstorableNamesAndValuesAreRefused) {
  IniFile ini(path_);
  EXPECT_THROW(ini.update("A", "", "v"), std::invalid_argument);
  EXPECT_THROW(ini.update("A", "a=b", "v"), std::invalid_argument);
  EXPECT_THROW(ini.update("A", "[k", "v"), std::invalid_argument);
  EXPECT_THROW(ini.update("A", ";k", "v"), std::invalid_argument);
  EXPECT_THROW(ini.update("A]", "k", "v"), std::invalid_argument);
  EXPECT_THROW(ini.update("A", "k", "two\nlines"), std::invalid_argument);
  EXPECT_FALSE(fs::exists(path_));
}

TEST_F(Ini, OwnerOnlyFilesAreWrittenMode0600) {
  write("[Login]\nPassword=old\n");
  ::chmod(path_.c_str(), 0644);
  IniFile ini(path_);
  ini.update("Login", "User", "x");
  EXPECT_EQ(mode(), 0644u);  // a rewrite keeps the permissions it found
  ::chmod(path_.c_str(), 0640);
  ini.update("Login", "User", "y");
  EXPECT_EQ(mode(), 0640u);
  // Setting the flag is followed by an update before the mode is checked: that write brings the
  // 0640 found on the file down to 0600.
  ini.setOwnerOnly(true);
  EXPECT_TRUE(ini.ownerOnly());
  ini.update("Login", "Password", "secret");
  EXPECT_EQ(mode(), 0600u);
  EXPECT_EQ(ini.fetch("Login", "Password"), "secret");

  fs::remove(path_);
  ini.update("Login", "Password", "new");  // created owner-only, too
  EXPECT_EQ(mode(), 0600u);
}

// Neither object may rely on an old copy of the file: a change made through another object, or by
// another program, must show in the next fetch.
TEST_F(Ini, ChangesByOthersAreSeenAtOnce) {
  IniFile first(path_);
  const IniFile second(path_);
  first.update("A", "K", "1");
  EXPECT_EQ(second.fetch("A", "K"), "1");
  write("[A]\nK=edited by hand\n");
  EXPECT_EQ(second.fetch("A", "K"), "edited by hand");
}

TEST_F(Ini, ThreadsShareOneObject) {
  write("[Fixed]\nValue=constant\n");
  IniFile ini(path_);
  constexpr int kThreads = 8;
  constexpr int kKeys = 25;
  std::vector<std::thread> threads;
  // Each thread counts in its own element, so no lock is needed, and the main thread reads them
  // after the joins.
  std::vector<int> badReads(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int k = 0; k < kKeys; ++k) {
        // Every update rewrites a file that all threads share, so a lost one would show as a
        // missing key below. The values are distinct: thread 3 writes 3007 for key 7.
        ini.update("Thread" + std::to_string(t), "Key" + std::to_string(k), std::to_string(t * 1000 + k));
        if (ini.fetch("Fixed", "Value") != "constant") ++badReads[static_cast<std::size_t>(t)];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(badReads[static_cast<std::size_t>(t)], 0);
    for (int k = 0; k < kKeys; ++k)
      EXPECT_EQ(ini.fetch("thread" + std::to_string(t), "key" + std::to_string(k)),
                std::to_string(t * 1000 + k));
  }
  // One section for each thread plus [Fixed], so 9 in all.
  EXPECT_EQ(ini.sections().size(), static_cast<std::size_t>(kThreads + 1));
  // No temporary files are left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST(IniDocument, TextWithoutFinalLineEndGainsOne) {
  // Works on text alone, without a file. Empty text stays empty and does not gain a line end.
  auto document = vok::IniDocument::parse("[A]\nK=1");
  EXPECT_EQ(document.get("a", "k"), "1");
  EXPECT_EQ(document.toText(), "[A]\nK=1\n");
  EXPECT_EQ(vok::IniDocument::parse("").toText(), "");
}

}  // namespace
