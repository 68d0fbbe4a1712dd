#pragma once
// What the integration service tests share: the booking fixture's tables and rows, a
// temporary folder tree for import folders and logs, the loopback SMTP server, the
// hand-made sample files of tests/integration/samples, and files put into a folder as
// a client would (already settled, unless the test wants one still being written).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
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

// A job file whose name is longer than the imports book: 255 bytes, the longest a folder
// holds. Dropped into `in` twice, it is refused by `cycle` each time like any refused
// file: it leaves the import folder for `errorDir` whole (the second under a name
// shortened to make room for its number), and one mail says why. The two mails, for the
// import's own checks.
inline std::vector<ReceivedMail> refusedForItsLongName(const fs::path& in, const fs::path& errorDir,
                                                       const std::string& bytes,
                                                       const std::function<bool()>& cycle) {
  const std::string name = std::string(251, 'n') + ".xml";
  std::vector<ReceivedMail> mails;
  for (std::size_t round = 1; round <= 2; ++round) {
    SCOPED_TRACE("dropped " + std::to_string(round) + " times");
    smtp().clear();
    dropFile(in, name, bytes);
    EXPECT_TRUE(cycle());
    EXPECT_EQ(namesIn(in), std::vector<std::string>{}) << "nothing left in the import folder";
    const std::vector<std::string> refused = namesIn(errorDir);
    EXPECT_EQ(refused.size(), round);
    for (const std::string& n : refused) {
      EXPECT_EQ(fileBytes(errorDir / n), bytes) << n;
      EXPECT_TRUE(n.ends_with(".xml")) << n;
    }
    EXPECT_EQ(std::count(refused.begin(), refused.end(), name), 1);
    const std::vector<ReceivedMail> got = smtp().received();
    EXPECT_EQ(got.size(), 1u);
    for (const ReceivedMail& m : got) {
      const std::string body = m.parts.empty() ? "" : m.parts[0].body;
      EXPECT_NE(body.find("The file's name is longer than 200 bytes."), std::string::npos) << body;
      mails.push_back(m);
    }
  }
  return mails;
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
