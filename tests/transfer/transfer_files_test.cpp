// The transfer set on the real database and a real folder: the files' content against
// lines worked out by hand, the jobs that never go, the marks, the hand-shake file, the
// job files of an earlier set, and runs that fail part-way marking nothing.
#include "integration/transfer/transfer_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <thread>

#include "platform/db/work.h"
#include "platform/ui/scripted_event_source.h"
#include "platform/ui/thread_context.h"
#include "tests/support/killed_after_commit.h"
#include "tests/transfer/transfer_fixture.h"

using namespace vok;
using namespace vok::integration;

static auto* const transferFilesTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("transfer_files"));

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kFullSet = {"drivlog.csv",  "getfiles.ok", "inv.csv",  "inv_addc.csv",
                                           "inv_driv.csv", "inv_foj.csv", "stmnt.csv"};

class TransferFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    test::loadTransferFixture();
    db::Statement clear;
    ASSERT_TRUE(clear.run("DELETE FROM owed_effect"));
  }
  std::string file(const std::string& name) const { return test::bytesOf(folder.path / name); }
  test::TransferFolder folder;
};

TEST_F(TransferFiles, WritesTheSetAsWorkedOutByHandAndMarksTheJobsSent) {
  std::vector<std::string> phases, jobs;
  TransferProgress progress{[&](const std::string& t) { phases.push_back(t); },
                            [&](const std::string& t) { jobs.push_back(t); }};
  const TransferResult r = ExportTransferFiles(progress);
  ASSERT_EQ(r.outcome, TransferOutcome::Written) << r.problem;
  EXPECT_EQ(r.jobs, 2);
  EXPECT_EQ(test::filesIn(folder.path), kFullSet) << "no staging folder is left behind";
  EXPECT_EQ(file("inv.csv"), test::kJobHeader + test::kJob101 + test::kJob102);
  {
    // A "~" inside a value never adds a column: every line has the header's 47.
    const std::string jobs = file("inv.csv");
    for (std::size_t at = 0, end; (end = jobs.find("\r\n", at)) != std::string::npos; at = end + 2)
      EXPECT_EQ(std::count(jobs.begin() + at, jobs.begin() + end, '~'), 46) << jobs.substr(at, end - at);
  }
  EXPECT_EQ(file("inv_foj.csv"), test::kLegHeader + test::kLeg101);
  EXPECT_EQ(file("inv_addc.csv"), test::kChargeHeader + test::kCharges101);
  EXPECT_EQ(file("inv_driv.csv"), test::kDriverHeader + test::kDriver101);
  EXPECT_EQ(file("stmnt.csv"), test::kStatementHeader + test::kStatement);
  EXPECT_EQ(file("drivlog.csv"), test::kDriverLogHeader + test::kDriverLog);
  EXPECT_EQ(file("getfiles.ok"), "");
  EXPECT_EQ(test::markedJobs(), (std::vector<long long>{101, 102, 107}));
  EXPECT_EQ(phases, std::vector<std::string>{"EXPORTING JOBS"});
  EXPECT_EQ(jobs, (std::vector<std::string>{"101", "102"}));
  db::Statement settings;
  ASSERT_TRUE(settings.run("SELECT COUNT(*) FROM systable") && settings.fetch());
  EXPECT_EQ(settings.integer(1), 0) << "looking at the settings adds no empty rows";
}

TEST_F(TransferFiles, AStagingFolderLeftByAKilledRunIsCleared) {
  fs::create_directories(folder.path / ".talmer-Ab12Cd" / "x");
  std::ofstream(folder.path / ".talmer-Ab12Cd" / "inv.csv") << "half";
  ASSERT_EQ(ExportTransferFiles().outcome, TransferOutcome::Written);
  EXPECT_EQ(test::filesIn(folder.path), kFullSet);
}

TEST_F(TransferFiles, NothingIsWrittenWhileTheLastSetWaits) {
  std::ofstream(folder.path / "getfiles.ok");
  const TransferResult r = ExportTransferFiles();
  EXPECT_EQ(r.outcome, TransferOutcome::SetWaiting);
  EXPECT_EQ(test::filesIn(folder.path), std::vector<std::string>{"getfiles.ok"});
  EXPECT_EQ(test::markedJobs(), std::vector<long long>{107});
}

TEST_F(TransferFiles, ASetWithoutJobsWithdrawsTheJobFilesOfTheLastSet) {
  ASSERT_EQ(ExportTransferFiles().outcome, TransferOutcome::Written);
  fs::remove(folder.path / "getfiles.ok");  // the customer took the hand-shake and left the files
  std::vector<std::string> phases;
  const TransferResult r = ExportTransferFiles({[&](const std::string& t) { phases.push_back(t); }, {}});
  ASSERT_EQ(r.outcome, TransferOutcome::Written) << r.problem;
  EXPECT_EQ(r.jobs, 0);
  EXPECT_TRUE(phases.empty()) << "the jobs part does not run";
  EXPECT_EQ(test::filesIn(folder.path),
            (std::vector<std::string>{"drivlog.csv", "getfiles.ok", "stmnt.csv"}));
  EXPECT_EQ(file("stmnt.csv"), test::kStatementHeader + test::kStatement) << "statements go in every set";
  EXPECT_EQ(file("drivlog.csv"), test::kDriverLogHeader + test::kDriverLog);
}

TEST_F(TransferFiles, AFailureBeforeTheHandShakeMarksNothing) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> spoil;
  } cases[] = {
      // A folder where the charges file must go: the set cannot be put in place part-way.
      {"a file that cannot be put in place",
       [](const fs::path& f) { fs::create_directory(f / "inv_addc.csv"); }},
      {"a folder that is gone", [](const fs::path& f) { fs::remove_all(f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::loadTransferFixture();
    test::TransferFolder spoilt;
    c.spoil(spoilt.path);
    const TransferResult r = ExportTransferFiles();
    EXPECT_EQ(r.outcome, TransferOutcome::Failed);
    EXPECT_FALSE(r.problem.empty());
    EXPECT_EQ(test::markedJobs(), std::vector<long long>{107}) << "nothing marked that was not sent";
    db::Statement kept;  // a job not handed over has the class it had before
    EXPECT_TRUE(kept.run("SELECT JOB_CLASS FROM inv WHERE JOB_NO = 101") && kept.fetch());
    EXPECT_EQ(kept.text(1).value_or(""), "Unreachable");
    kept.closeCursor();
    EXPECT_FALSE(fs::exists(spoilt.path / "getfiles.ok"));
    if (fs::exists(spoilt.path)) {
      for (const std::string& name : test::filesIn(spoilt.path))
        EXPECT_NE(name.rfind(".talmer-", 0), 0u) << "staging folder left: " << name;
    }
  }
  // Put right, the next run sends the jobs.
  test::TransferFolder good;
  EXPECT_EQ(ExportTransferFiles().outcome, TransferOutcome::Written);
  EXPECT_EQ(test::markedJobs(), (std::vector<long long>{101, 102, 107}));
}

TEST_F(TransferFiles, ASecondRunWaitsWhileAnotherWritesASet) {
  // Another writer holds the server's lock on transfer sets from its own connection.
  std::promise<void> held, release;
  std::thread other([&] {
    db::Statement st;
    EXPECT_TRUE(st.run("SELECT GET_LOCK(CONCAT('vok.talmer.', DATABASE()), 10)") && st.fetch());
    held.set_value();
    release.get_future().wait();
    st.closeCursor();
    EXPECT_TRUE(st.run("SELECT RELEASE_LOCK(CONCAT('vok.talmer.', DATABASE()))"));
  });
  held.get_future().wait();
  EXPECT_EQ(ExportTransferFiles().outcome, TransferOutcome::Busy);
  EXPECT_TRUE(test::filesIn(folder.path).empty());
  release.set_value();
  other.join();
  EXPECT_EQ(ExportTransferFiles().outcome, TransferOutcome::Written);
}

TEST_F(TransferFiles, AJobSelectionThatFailsIsToldAndTheJobsWaitForTheNextSet) {
  // A desktop user holds job 101 for change; the run's selection gives up waiting.
  std::promise<void> held, release;
  std::thread user([&] {
    auto& c = db::Connection::forThread();
    EXPECT_TRUE(c.execute("START TRANSACTION"));
    db::Statement st;
    EXPECT_TRUE(st.run("SELECT JOB_NO FROM inv WHERE JOB_NO = 101 FOR UPDATE") && st.fetch());
    st.closeCursor();
    held.set_value();
    release.get_future().wait();
    EXPECT_TRUE(c.execute("ROLLBACK"));
  });
  held.get_future().wait();
  test::exec("SET SESSION innodb_lock_wait_timeout = 1");
  ui::ScriptedEventSource script;
  ui::EventSource* previous = ui::setEventSource(&script);
  script.answer("Error", Button::Ok);
  const TransferResult r = ExportTransferFiles();
  ui::setEventSource(previous);
  release.set_value();
  user.join();
  test::exec("SET SESSION innodb_lock_wait_timeout = DEFAULT");

  ASSERT_EQ(script.messages().size(), 1u);
  EXPECT_EQ(script.messages()[0].text.rfind("Update Error: Period End will be rolled back: ", 0), 0u)
      << script.messages()[0].text;
  EXPECT_NE(script.messages()[0].text.find("; LAST SQL COMMAND: SELECT "), std::string::npos);
  ASSERT_EQ(r.outcome, TransferOutcome::Written) << r.problem;
  EXPECT_EQ(r.jobs, 0);
  EXPECT_EQ(file("inv.csv"), test::kJobHeader) << "the job files carry their headers only";
  EXPECT_EQ(file("inv_addc.csv"), test::kChargeHeader);
  EXPECT_EQ(file("stmnt.csv"), test::kStatementHeader + test::kStatement);
  EXPECT_TRUE(fs::exists(folder.path / "getfiles.ok"));
  EXPECT_EQ(test::markedJobs(), std::vector<long long>{107});
}

TEST_F(TransferFiles, TheSelectionFailureNamesTheStatement) {
  EXPECT_EQ(
      jobSelectionFailure("Lock wait timeout exceeded   ", "SELECT x"),
      "Update Error: Period End will be rolled back: Lock wait timeout exceeded; LAST SQL COMMAND: SELECT x");
}

}  // namespace

// The marks are committed before the hand-shake file appears (a customer may take the set
// at once); a commit that fails (its connection cut just before) hands nothing over and
// the jobs go with a later set.
TEST_F(TransferFiles, NoSetStandsBeforeItsJobsMarksAreCommitted) {
  bool handshakeAtCommit = true;
  db::setCommitWatchForTests([&](db::Connection& marking, bool sent) {
    if (sent) return false;
    handshakeAtCommit = fs::exists(folder.path / "getfiles.ok");
    db::Statement id(marking);
    if (!id.run("SELECT CONNECTION_ID()") || !id.fetch()) return false;
    const long long connection = id.integer(1).value_or(0);
    id.closeCursor();
    db::Connection admin;
    EXPECT_TRUE(admin.connect(db::Connection::defaultConnectionString()));
    EXPECT_TRUE(admin.execute("KILL CONNECTION " + std::to_string(connection)));
    return false;
  });
  const TransferResult r = ExportTransferFiles();
  db::setCommitWatchForTests(nullptr);
  EXPECT_FALSE(handshakeAtCommit);
  EXPECT_EQ(r.outcome, TransferOutcome::Failed);
  EXPECT_FALSE(fs::exists(folder.path / "getfiles.ok"));
  EXPECT_EQ(test::markedJobs(), std::vector<long long>{107});
  // The next run sends them.
  EXPECT_EQ(ExportTransferFiles().outcome, TransferOutcome::Written);
  EXPECT_EQ(test::markedJobs(), (std::vector<long long>{101, 102, 107}));
}

// The run is stopped right after the commit of its marks, before the set is handed over:
// the set is owed, and the next run hands it over before anything else. Then the database
// server drops the answer to the commit of marks it made: the set is handed over at once
// and the run says so.
TEST_F(TransferFiles, ASetMarkedBeforeItsRunStoppedOrItsCommitsAnswerWasLostIsHandedOver) {
  ASSERT_TRUE(test::killedAfterCommit([] { (void)ExportTransferFiles(); },
                                      [] { return test::markedJobs().size() == 3; }));
  EXPECT_EQ(test::markedJobs(), (std::vector<long long>{101, 102, 107}));
  EXPECT_FALSE(fs::exists(folder.path / "getfiles.ok")) << "stopped before the hand-over";
  std::ofstream(folder.path / "getfiles.ok");  // an earlier set waits: the owed one waits too
  EXPECT_EQ(ExportTransferFiles().outcome, TransferOutcome::SetWaiting);
  EXPECT_FALSE(fs::exists(folder.path / "inv.csv"));
  fs::remove(folder.path / "getfiles.ok");
  const TransferResult next = ExportTransferFiles();
  EXPECT_EQ(next.outcome, TransferOutcome::Written) << next.problem;
  EXPECT_EQ(next.jobs, 2);
  EXPECT_EQ(test::filesIn(folder.path), kFullSet);
  EXPECT_EQ(file("inv.csv"), test::kJobHeader + test::kJob101 + test::kJob102);
  EXPECT_EQ(ExportTransferFiles().outcome, TransferOutcome::SetWaiting) << "one set, handed over once";

  test::loadTransferFixture();
  test::TransferFolder fresh;
  bool dropped = false;  // the one commit whose answer is lost
  db::setCommitWatchForTests([&](db::Connection&, bool sent) {
    if (!sent || dropped || test::markedJobs().size() != 3) return false;
    return dropped = true;
  });
  const TransferResult r = ExportTransferFiles();
  db::setCommitWatchForTests(nullptr);
  EXPECT_TRUE(dropped);
  EXPECT_EQ(r.outcome, TransferOutcome::Written) << r.problem;
  EXPECT_EQ(test::filesIn(fresh.path), kFullSet);
  EXPECT_EQ(test::bytesOf(fresh.path / "inv.csv"), test::kJobHeader + test::kJob101 + test::kJob102);
}
