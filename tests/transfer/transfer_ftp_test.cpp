// The transfer set sent to the customer's FTP server (a real one on loopback): the
// whole set arrives with the hand-shake file last; a file the server refuses part-way
// leaves no hand-shake file and marks no job; the password appears in nothing said.
#include <gtest/gtest.h>

#include "integration/transfer/transfer_files.h"
#include "tests/jobs_despatch/ftp_loopback.h"
#include "tests/transfer/transfer_fixture.h"

using namespace vok;
using namespace vok::integration;

static auto* const transferFtpTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("transfer_ftp"));

namespace {

namespace fs = std::filesystem;

class TransferFtp : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ftp.running());
    test::loadTransferFixture();
    fs::create_directories(remote());
    test::exec(
        "INSERT INTO systable (VARIABLENAME, VARIABLEVALUE) VALUES ('Talmer FTP server', ?), "
        "('Talmer FTP user', ?), ('Talmer FTP user password', ?), ('Talmer FTP directory', '/TALMER')",
        {ftp.server(), ftp.user(), ftp.password()});
  }
  fs::path remote() const { return ftp.home() / "TALMER"; }
  test::LoopbackFtp ftp;
};

TEST_F(TransferFtp, TheWholeSetArrivesAndTheJobsAreMarked) {
  const TransferResult r = ExportTransferFiles();
  ASSERT_EQ(r.outcome, TransferOutcome::Written) << r.problem;
  EXPECT_EQ(test::filesIn(remote()),
            (std::vector<std::string>{"drivlog.csv", "getfiles.ok", "inv.csv", "inv_addc.csv", "inv_driv.csv",
                                      "inv_foj.csv", "stmnt.csv"}));
  EXPECT_EQ(test::bytesOf(remote() / "inv.csv"), test::kJobHeader + test::kJob101 + test::kJob102);
  EXPECT_EQ(test::bytesOf(remote() / "inv_addc.csv"), test::kChargeHeader + test::kCharges101);
  EXPECT_EQ(test::markedJobs(), (std::vector<long long>{101, 102, 107}));

  // The customer has not taken it: the next run sends nothing.
  EXPECT_EQ(ExportTransferFiles().outcome, TransferOutcome::SetWaiting);
  // Taken (hand-shake removed, files left): the next set has no jobs, and the old job
  // files are withdrawn so that they are not taken twice.
  fs::remove(remote() / "getfiles.ok");
  ASSERT_EQ(ExportTransferFiles().outcome, TransferOutcome::Written);
  EXPECT_EQ(test::filesIn(remote()), (std::vector<std::string>{"drivlog.csv", "getfiles.ok", "stmnt.csv"}));
}

TEST_F(TransferFtp, AFileRefusedInTheMiddleMarksNothing) {
  // The server cannot put the charges file in place: the jobs file and the legs file
  // have arrived by then.
  fs::create_directory(remote() / "inv_addc.csv");
  const TransferResult r = ExportTransferFiles();
  ASSERT_EQ(r.outcome, TransferOutcome::Failed);
  EXPECT_NE(r.problem.find("inv_addc.csv"), std::string::npos) << r.problem;
  EXPECT_EQ(r.problem.find(ftp.password()), std::string::npos) << "the password is never told";
  EXPECT_TRUE(fs::exists(remote() / "inv.csv"));
  EXPECT_FALSE(fs::exists(remote() / "getfiles.ok"));
  EXPECT_EQ(test::markedJobs(), std::vector<long long>{107}) << "nothing marked that was not sent";

  fs::remove(remote() / "inv_addc.csv");
  ASSERT_EQ(ExportTransferFiles().outcome, TransferOutcome::Written);
  EXPECT_EQ(test::markedJobs(), (std::vector<long long>{101, 102, 107}));
  EXPECT_EQ(test::bytesOf(remote() / "inv_addc.csv"), test::kChargeHeader + test::kCharges101);
}

TEST_F(TransferFtp, AWrongPasswordIsReportedWithoutIt) {
  test::exec(
      "UPDATE systable SET VARIABLEVALUE = 'not-the-one' WHERE VARIABLENAME = 'Talmer FTP user password'");
  const TransferResult r = ExportTransferFiles();
  EXPECT_EQ(r.outcome, TransferOutcome::Failed);
  EXPECT_EQ(r.problem.find("not-the-one"), std::string::npos) << r.problem;
  EXPECT_EQ(test::markedJobs(), std::vector<long long>{107});
}

// The customer's server speaks TLS: the login goes over it (the server takes no login in
// clear), its certificate checked, and the set arrives.
TEST_F(TransferFtp, TheLoginGoesOverTlsWhenTheServerOffersIt) {
  test::LoopbackFtp ftps(true);
  ASSERT_TRUE(ftps.running()) << ftps.serverLog();
  fs::create_directories(ftps.home() / "TALMER");
  test::exec("UPDATE systable SET VARIABLEVALUE = ? WHERE VARIABLENAME = 'Talmer FTP server'",
             {ftps.server()});
  test::exec("UPDATE systable SET VARIABLEVALUE = ? WHERE VARIABLENAME = 'Talmer FTP user password'",
             {ftps.password()});
  test::exec("INSERT INTO systable (VARIABLENAME, VARIABLEVALUE) VALUES ('FTP TLS Certificate File', ?)",
             {ftps.certificateFile().string()});
  const TransferResult r = ExportTransferFiles();
  ASSERT_EQ(r.outcome, TransferOutcome::Written) << r.problem << "\n" << ftps.serverLog();
  EXPECT_EQ(test::bytesOf(ftps.home() / "TALMER" / "inv.csv"),
            test::kJobHeader + test::kJob101 + test::kJob102);
  EXPECT_TRUE(fs::exists(ftps.home() / "TALMER" / "getfiles.ok"));
  EXPECT_EQ(test::markedJobs(), (std::vector<long long>{101, 102, 107}));
}

// With TLS required, the set travels over protected data connections: the peer moves no
// data in clear, and its log shows one TLS data connection per file.
TEST_F(TransferFtp, WithTlsRequiredTheFilesGoOverProtectedDataConnections) {
  test::LoopbackFtp ftps(true);
  ASSERT_TRUE(ftps.running()) << ftps.serverLog();
  fs::create_directories(ftps.home() / "TALMER");
  test::exec("UPDATE systable SET VARIABLEVALUE = ? WHERE VARIABLENAME = 'Talmer FTP server'",
             {ftps.server()});
  test::exec("UPDATE systable SET VARIABLEVALUE = ? WHERE VARIABLENAME = 'Talmer FTP user password'",
             {ftps.password()});
  test::exec("INSERT INTO systable (VARIABLENAME, VARIABLEVALUE) VALUES ('FTP TLS Certificate File', ?)",
             {ftps.certificateFile().string()});
  test::exec("INSERT INTO systable (VARIABLENAME, VARIABLEVALUE) VALUES ('FTP TLS Required', 'Y')");
  const TransferResult r = ExportTransferFiles();
  ASSERT_EQ(r.outcome, TransferOutcome::Written) << r.problem << "\n" << ftps.serverLog();
  EXPECT_EQ(test::bytesOf(ftps.home() / "TALMER" / "inv.csv"),
            test::kJobHeader + test::kJob101 + test::kJob102);
  const std::string log = ftps.serverLog();
  auto count = [&log](const std::string& part) {
    std::size_t n = 0;
    for (auto at = log.find(part); at != std::string::npos; at = log.find(part, at + 1)) ++n;
    return n;
  };
  // Every file the set holds was stored, and every data connection (stores and listings)
  // was TLS: the peer opens no other kind.
  EXPECT_EQ(count("\nstored TALMER/"), count("\nRNTO ") + 1) << log;  // the parts renamed, then getfiles.ok
  EXPECT_EQ(count("data connection over TLSv1."), count("\nSTOR ") + count("\nLIST") + count("\nNLST"))
      << log;
  EXPECT_GE(count("data connection over TLSv1."), test::filesIn(ftps.home() / "TALMER").size()) << log;
  EXPECT_EQ(log.find("PROT C"), std::string::npos) << log;
}

// With TLS required, a server that offers none never gets the login: nothing is sent.
TEST_F(TransferFtp, WithTlsRequiredAPlainServerGetsNothing) {
  test::exec("INSERT INTO systable (VARIABLENAME, VARIABLEVALUE) VALUES ('FTP TLS Required', 'Y')");
  const TransferResult r = ExportTransferFiles();
  EXPECT_EQ(r.outcome, TransferOutcome::Failed);
  EXPECT_EQ(r.problem.find(ftp.password()), std::string::npos);
  EXPECT_EQ(test::filesIn(remote()), std::vector<std::string>{});
  EXPECT_EQ(test::markedJobs(), std::vector<long long>{107});
  const std::string log = ftp.serverLog();
  EXPECT_EQ(log.find("logged in"), std::string::npos) << log;
  EXPECT_EQ(log.find(ftp.password()), std::string::npos);
}

}  // namespace
