// The built programs: talsched as systemd runs it writes a set one cycle after its start
// (not at once), leaves the next alone while the customer has not taken it, and ends on
// SIGTERM; talmer runs headless from a script from its start to its close-down.
#include <gtest/gtest.h>

#include "tests/service/server_process.h"
#include "tests/transfer/transfer_fixture.h"

using namespace vok;

static auto* const transferProgramsTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("transfer_programs"));

namespace {

namespace fs = std::filesystem;

TEST(TransferPrograms, TalschedWritesASetAfterOneCycleAndStopsOnSigterm) {
  test::loadTransferFixture();
  test::TransferFolder folder;
  test::TransferFolder home;
  test::ServerProcess talsched(VOK_TALSCHED_PROGRAM, home.path, {"/exe", "/seconds=2"},
                               {"VOK_TALMER_FOLDER=" + folder.path.string()});
  ASSERT_TRUE(talsched.start());
  ASSERT_TRUE(test::waitUntil([&] { return fs::exists(folder.path / "getfiles.ok"); }, 60))
      << test::bytesOf(home.path / "stdout");
  const std::string trace = test::bytesOf(home.path / "trace");
  EXPECT_EQ(trace.rfind("begin transfer\nend transfer\nbegin transfer\n", 0), 0u)
      << "the set came from the second cycle: " << trace;
  // The customer has not taken it: the next cycles leave the set alone.
  const auto written = fs::last_write_time(folder.path / "inv.csv");
  ASSERT_TRUE(test::waitUntil(
      [&] {
        const std::string t = test::bytesOf(home.path / "trace");
        std::size_t n = 0;
        for (auto at = t.find("end transfer"); at != std::string::npos; at = t.find("end transfer", at + 1))
          ++n;
        return n >= 3;
      },
      60));
  EXPECT_EQ(fs::last_write_time(folder.path / "inv.csv"), written);
  talsched.signal(SIGTERM);
  EXPECT_EQ(talsched.wait(), 0) << test::bytesOf(home.path / "stdout");
  EXPECT_EQ(test::bytesOf(folder.path / "inv.csv"), test::kJobHeader + test::kJob101 + test::kJob102);
  EXPECT_EQ(test::markedJobs(), (std::vector<long long>{101, 102, 107}));
}

TEST(TransferPrograms, TalmerRunsHeadlessFromAScript) {
  test::TransferFolder home;
  std::ofstream(home.path / "script.txt") << "menu Exit\n";
  test::ServerProcess talmer(VOK_TALMER_PROGRAM, home.path,
                             {"--script", (home.path / "script.txt").string()});
  ASSERT_TRUE(talmer.start());
  EXPECT_EQ(talmer.wait(), 0) << test::bytesOf(home.path / "stdout");
}

}  // namespace
