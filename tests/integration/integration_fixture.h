#pragma once
// What the integration service tests share: the booking fixture's tables and rows, a
// temporary folder tree for import folders and logs, the loopback SMTP server, the
// hand-made sample files of tests/integration/samples, and files put into a folder as
// a client would (already settled, unless the test wants one still being written).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/jobs_booking/booking_fixture.h"
#include "tests/mail/loopback_smtp.h"
#include "tests/mail/mail_test_support.h"
#include "tests/support/temp_folder.h"

namespace vok::test {

namespace fs = std::filesystem;

struct TempTree : TempFolder {
  TempTree() : TempFolder("vok-integration") {}
};

inline std::string fileBytes(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

inline fs::path samplePath(const std::string& name) {
  const char* root = std::getenv("VOK_TEST_SOURCE_DIR");
  return fs::path(root && *root ? root : ".") / "tests" / "integration" / "samples" / name;
}

inline std::string sample(const std::string& name) {
  const std::string bytes = fileBytes(samplePath(name));
  EXPECT_FALSE(bytes.empty()) << "sample " << name << " is missing";
  return bytes;
}

// Writes a file as a client's upload that finished a minute ago.
inline void dropFile(const fs::path& folder, const std::string& name, const std::string& bytes) {
  fs::create_directories(folder);
  {
    std::ofstream f(folder / name, std::ios::binary);
    f << bytes;
  }
  fs::last_write_time(folder / name, fs::file_time_type::clock::now() - std::chrono::minutes(1));
}

inline std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.is_regular_file()) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

inline std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

inline LoopbackSmtp& smtp() {
  static LoopbackSmtp server;
  return server;
}

class IntegrationTest : public BookingTest {
 protected:
  void SetUp() override {
    BookingTest::SetUp();
    for (const char* t : {"xml_imports", "inv_packid", "inv_misc", "servtype", "countries", "inv_cont"})
      runOk(std::string("DELETE FROM ") + t);
    ASSERT_TRUE(smtp().running()) << "the loopback SMTP server (python3-aiosmtpd) did not start";
    smtp().clear();
    putSetting("SmtpDefaultServer", "127.0.0.1");
    putSetting("SmtpDefaultPort", std::to_string(smtp().port()));
    putSetting("SmtpSenderAddress", "jobs@firm.test");
    putSetting("XML Jobs Log Folder", (tree.path / "logs").string());
    fs::create_directories(tree.path / "logs");
    GLO.FIRSTTIME = 0;
    runOk("INSERT INTO counters (COUNTER_NAME, LAST_NUM_USED, DESCRIPTION) VALUES ('INV', 70000, 'Jobs')");
    for (const char* s : {"ROAD", "EXP", "OVN"}) runOk("INSERT INTO service (SERVICE) VALUES (?)", {s});
  }

  // The whole of today's log files in the log folder.
  std::string logText() {
    std::string all;
    for (const auto& n : namesIn(tree.path / "logs")) all += fileBytes(tree.path / "logs" / n);
    return all;
  }

  TempTree tree;
};

}  // namespace vok::test
