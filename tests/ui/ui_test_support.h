#pragma once
// What the window tests share: a private database with every table, window positions
// in an INI file of the test's own, table errors shown as message windows, and a
// scripted event source per test on the test's thread.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/base/error_object.h"
#include "platform/ui/message_window.h"
#include "platform/ui/scripted_event_source.h"
#include "platform/ui/thread_context.h"
#include "tests/support/dictionary_db.h"

namespace vok::test {

// Must run before anything reads the INI object (the first window that opens).
inline std::filesystem::path privateIni(const std::string& tag) {
  auto path =
      std::filesystem::temp_directory_path() / ("vok_ui_" + tag + "_" + std::to_string(::getpid()) + ".ini");
  std::filesystem::remove(path);
  ::setenv("VOK_DESKTOP_INI", path.c_str(), 1);
  return path;
}

class UiDatabase : public DictionaryDatabase {
 public:
  explicit UiDatabase(std::string tag) : DictionaryDatabase(tag), ini_(privateIni(tag)) {}
  void SetUp() override {
    DictionaryDatabase::SetUp();
    ui::installMessageWindows();
  }
  void TearDown() override {
    DictionaryDatabase::TearDown();
    std::filesystem::remove(ini_);
    // The operators' window positions, kept beside the INI file.
    std::filesystem::remove_all(std::filesystem::path(ini_).replace_extension().string() + "-positions");
  }

 private:
  std::filesystem::path ini_;
};

// A scripted source installed on the test's thread for one test.
class ScriptedTest : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = ui::setEventSource(&script); }
  void TearDown() override { ui::setEventSource(previous_); }
  void expectCleanRun() {
    EXPECT_TRUE(script.problems().empty()) << ::testing::PrintToString(script.problems());
    EXPECT_TRUE(script.finished());
  }
  ui::ScriptedEventSource script;

 private:
  ui::EventSource* previous_ = nullptr;
};

}  // namespace vok::test
