// The FTP transfer window against a real FTP server on loopback: uploads that walk and
// make the remote folder, temporary names over an existing file with leftovers cleared,
// patterns with delete-after, downloads, missing details, a refused connection with its
// three attempts, and the job documents' upload after an attachment.
#include "jobs/despatch/ftp/ftp_transfer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "jobs/booking/job_documents.h"
#include "jobs/despatch/ftp/ftp_client.h"
#include "platform/ui/window.h"
#include "services/settings/settings_access.h"
#include "tests/jobs_despatch/ftp_loopback.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
namespace fs = std::filesystem;

// Checks file transfers end to end: files are laid out on disk, the upload, download or client
// calls run against a server in a child process, and the outcome is read back from the folders,
// the window's closing text or the server log. The name and listing test needs no server. Window
// tests share a fixture that keeps one server for the length of a test; the TLS tests start their
// own and call FtpClient directly, without a window.
static auto* const ftpTransferTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("despatch_ftp"));

namespace {

// The temporary stream closes at the end of the statement, so the bytes are written out before a
// transfer starts.
void write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// A file that cannot be opened reads as an empty string, so a match with non-empty content also
// proves that the file exists.
std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Directory order is unspecified, hence the sort. A folder that does not exist throws, which fails
// the test.
std::vector<std::string> names(const fs::path& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(FtpNames, PatternsPathsAndListingLines) {
  struct Match {
    const char* pattern;
    const char* name;
    bool kept;
  };
  // An empty pattern and "." accept a.csv, and "*.*" accepts even a name without a dot. Otherwise
  // the whole name has to match: a?c.txt takes abc.txt but not abcd.txt, as ? stands for exactly
  // one character.
  for (const auto& m : std::vector<Match>{{"", "a.csv", true},
                                          {"*.*", "noext", true},
                                          {".", "a.csv", true},
                                          {"a?c.txt", "abc.txt", true},
                                          {"a?c.txt", "abcd.txt", false},
                                          {"report.csv", "report.csv", true},
                                          {"report.csv", "report.csv2", false},
                                          {"*.csv", "jobs.csv", true},
                                          {"*.csv", "jobs.txt", false},
                                          {"job*", "job[1].xml", true}})
    EXPECT_EQ(jobs::ftpNameMatches(m.pattern, m.name), m.kept) << m.pattern << " / " << m.name;

  struct Split {
    const char* path;
    const char* folder;
    const char* name;
  };
  // Both slash styles split at the last separator, which goes with neither part, so /5001.pdf and
  // 5001.pdf both give an empty folder.
  for (const auto& s : std::vector<Split>{{"/data/docs/5001.pdf", "/data/docs", "5001.pdf"},
                                          {"C:\\docs\\5001.pdf", "C:\\docs", "5001.pdf"},
                                          {"/5001.pdf", "", "5001.pdf"},
                                          {"5001.pdf", "", "5001.pdf"}}) {
    std::string folder, name;
    jobs::splitLocalPath(s.path, folder, name);
    EXPECT_EQ(folder, s.folder) << s.path;
    EXPECT_EQ(name, s.name) << s.path;
  }

  struct Line {
    const char* line;
    bool parsed;
    const char* name;
    bool folder;
  };
  // Two listing styles are covered: Unix, where a leading d marks a folder, and DOS, where the DIR
  // column does. Names may hold spaces, and a total line is not an entry.
  for (const auto& l :
       std::vector<Line>{{"drwxr-xr-x   2 root     root         4096 Dec 13 22:28 jobs", true, "jobs", true},
                         {"-rw-r--r--   1 root     root            3 Dec 13 22:28 pod scan.pdf", true,
                          "pod scan.pdf", false},
                         {"12-13-24  10:15PM       <DIR>          Archive", true, "Archive", true},
                         {"12-13-24  10:15PM                 1234 5001.PDF", true, "5001.PDF", false},
                         {"total 8", false, "", false}}) {
    jobs::FtpListEntry e;
    EXPECT_EQ(jobs::FtpClient::parseListLine(l.line, e), l.parsed) << l.line;
    if (!l.parsed) continue;
    EXPECT_EQ(e.name, l.name);
    EXPECT_EQ(e.folder, l.folder) << l.line;
  }
  // Only a host or host:port may reach a URL.
  for (const char* bad : {"", "user@host", "host/path", "host?x", "ftp://host"})
    EXPECT_FALSE(jobs::FtpClient::validServer(bad)) << bad;
  EXPECT_TRUE(jobs::FtpClient::validServer("ftp.example.com:2121"));
}

// googletest builds a new fixture object for each test, so each gets its own server with an empty
// home folder, and the server's destructor stops it and removes its files.
class FtpTransfer : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    ASSERT_TRUE(ftp.running()) << "the loopback FTP server (python3-pyftpdlib) did not start";
  }
  int upload(std::uint8_t flags, const fs::path& path, const std::string& folder) {
    return UploadFTPFile(flags, 1, path.string(), ftp.password(), ftp.user(), ftp.server(), folder);
  }
  // The last transfer window as it closed.
  WindowSnapshot last() const {
    auto closed = script.closed();
    return closed.empty() ? WindowSnapshot{} : closed.back();
  }
  std::string lastStatus() const {
    // The snapshot is held in a local so that the control pointer taken from it stays valid. A
    // missing window or control gives a text that no test expects.
    const auto w = last();
    const auto* c = w.control("Status");
    return c ? c->text : "<no status>";
  }
  test::LoopbackFtp ftp;
};

TEST_F(FtpTransfer, UploadWalksIntoAFolderMadeOnTheWay) {
  fs::create_directories(ftp.home() / "docs");
  const fs::path file = ftp.local() / "5001_pod.pdf";
  write(file, std::string(3000, 'x'));
  EXPECT_EQ(upload(0, file, "docs/jobs"), 0);
  expectCleanRun();
  EXPECT_EQ(read(ftp.home() / "docs" / "jobs" / "5001_pod.pdf"), std::string(3000, 'x'));
  EXPECT_EQ(lastStatus(), "Done.");
  EXPECT_EQ(last().title, "Uploading Files via FTP");
  // 3000 bytes are 2.93 KB, and the text shows whole kilobytes rounded down.
  EXPECT_EQ(last().control("Progress")->text, "2 KB out of 2 KB uploaded");
  EXPECT_TRUE(fs::exists(file));  // kept without the delete-after flag

  // An absolute folder, given with back slashes, lands in the same place.
  const fs::path second = ftp.local() / "5002.pdf";
  write(second, "second");
  upload(0, second, "\\docs\\jobs");
  expectCleanRun();
  EXPECT_EQ(read(ftp.home() / "docs" / "jobs" / "5002.pdf"), "second");
}

TEST_F(FtpTransfer, TemporaryNameReplacesTheOldFileAndClearsLeftovers) {
  fs::create_directories(ftp.home() / "in");
  write(ftp.home() / "in" / "5001.pdf", "old");
  // Leftovers of other files are cleared too: neither name belongs to 5001.pdf, yet both must be
  // gone afterwards, whatever the case of the suffix.
  write(ftp.home() / "in" / "5000.pdftmp", "left over");
  write(ftp.home() / "in" / "4999.PDFTMP", "left over in capitals");
  write(ftp.home() / "in" / "notes.txt", "kept");
  const fs::path file = ftp.local() / "5001.pdf";
  write(file, "new");
  upload(jobs::kFtpTemporaryName, file, "/in");
  expectCleanRun();
  EXPECT_EQ(names(ftp.home() / "in"), (std::vector<std::string>{"5001.pdf", "notes.txt"}));
  EXPECT_EQ(read(ftp.home() / "in" / "5001.pdf"), "new");
  EXPECT_EQ(lastStatus(), "Done.");
}

TEST_F(FtpTransfer, PatternUploadDeletesEachFileSentAndDownloadFetchesMatches) {
  const fs::path out = ftp.local() / "out";
  fs::create_directories(out);
  write(out / "a.txt", "A");
  write(out / "b.txt", "B");
  write(out / "c.pdf", "C");
  // The pattern is the last part of the local path. The remote folder drop does not exist yet, and
  // c.pdf must stay because it does not match.
  upload(jobs::kFtpDeleteAfter, out / "*.txt", "drop");
  expectCleanRun();
  EXPECT_EQ(names(ftp.home() / "drop"), (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(names(out), (std::vector<std::string>{"c.pdf"}));

  // Fetching "*.TXT" with delete-after: the matches come down and leave the server.
  write(ftp.home() / "drop" / "keep.pdf", "P");
  const fs::path in = ftp.local() / "in";
  fs::create_directories(in);
  // Here the pattern picks remote names, while the folder in front of it is where they land.
  // Capitals in *.TXT still match a.txt and b.txt, which keep their own case locally.
  EXPECT_EQ(DownloadFTPFile(jobs::kFtpDeleteAfter, (in / "*.TXT").string(), ftp.password(), ftp.user(),
                            ftp.server(), "/drop"),
            0);
  expectCleanRun();
  EXPECT_EQ(names(in), (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(read(in / "b.txt"), "B");
  EXPECT_EQ(names(ftp.home() / "drop"), (std::vector<std::string>{"keep.pdf"}));
  EXPECT_EQ(lastStatus(), "Done");

  // A remote folder that is not there: nothing fetched, the window closes.
  DownloadFTPFile(0, (in / "*.*").string(), ftp.password(), ftp.user(), ftp.server(), "/nowhere");
  expectCleanRun();
  EXPECT_EQ(names(in), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST_F(FtpTransfer, NothingToSendOrMissingDetailsNeverConnects) {
  upload(0, ftp.local() / "missing.pdf", "docs");
  expectCleanRun();
  EXPECT_EQ(lastStatus(), "No files to transfer");

  const fs::path file = ftp.local() / "5001.pdf";
  write(file, "x");
  // With details missing the window stays open, so the script has to close it; these steps must be
  // queued before the call.
  script.check([](Window& w) { EXPECT_EQ(w.status, "Server details missing"); }).close();
  UploadFTPFile(0, 1, file.string(), "", ftp.user(), ftp.server(), "docs");
  expectCleanRun();
  // An upload makes its remote folder, so the absence of docs shows that neither call got as far
  // as the server's files.
  EXPECT_FALSE(fs::exists(ftp.home() / "docs"));
  // The password never shows on the window.
  for (const auto& w : script.closed())
    for (const auto& c : w.controls) EXPECT_EQ(c.text.find(ftp.password()), std::string::npos);
}

TEST_F(FtpTransfer, RefusedConnectionTriesThreeTimesFiveSecondsApart) {
  const fs::path file = ftp.local() / "5001.pdf";
  write(file, "x");
  const int closedPort = test::freeLoopbackPort();
  script.idle(std::chrono::seconds(25));
  const auto began = std::chrono::steady_clock::now();
  UploadFTPFile(0, 1, file.string(), ftp.password(), ftp.user(), "127.0.0.1:" + std::to_string(closedPort),
                "d");
  const auto took = std::chrono::steady_clock::now() - began;
  EXPECT_TRUE(script.problems().empty()) << ::testing::PrintToString(script.problems());
  EXPECT_EQ(script.closed().size(), 1u);  // closed by itself, not by the script
  // Three attempts have two pauses between them, so at least 2 x 5 = 10 seconds pass. The upper
  // bound leaves time for the attempts themselves but catches further retries that drag on.
  EXPECT_GE(took, std::chrono::seconds(10));
  EXPECT_LT(took, std::chrono::seconds(25));
  EXPECT_EQ(lastStatus(), "Error - Restarting Send/Receive");
}

class FtpJobDocuments : public FtpTransfer {};

TEST_F(FtpJobDocuments, AttachedDocumentGoesUpWhenTheSystemParametersSaySo) {
  const fs::path filed = ftp.local() / "5001_invoice.pdf";
  write(filed, "filed");
  SET_SYSTABLE_VALUE("FTP upload documents when attaching to job", "n");
  booking::uploadAttachedDocument(filed);
  EXPECT_TRUE(script.opened().empty());

  SET_SYSTABLE_VALUE("FTP upload documents when attaching to job", "y");
  SET_SYSTABLE_VALUE("FTP upload directory", "jobdocs");
  SET_SYSTABLE_VALUE("FTP upload server", ftp.server());
  SET_SYSTABLE_VALUE("FTP upload user", ftp.user());
  // Directory, server and user are set, so the blank password alone causes the warning, and no
  // transfer window may open after it.
  SET_SYSTABLE_VALUE("FTP upload user password", "");
  script.answer("Some FTP parameters are missing", Button::Ok);
  booking::uploadAttachedDocument(filed);
  EXPECT_TRUE(script.opened().empty());

  SET_SYSTABLE_VALUE("FTP upload user password", ftp.password());
  booking::uploadAttachedDocument(filed);
  expectCleanRun();
  // One message over all three calls: the blank password caused it, and neither the switched-off
  // call nor the complete one added another.
  ASSERT_EQ(script.messages().size(), 1u);
  EXPECT_EQ(script.messages()[0].caption, "Warning");
  EXPECT_EQ(read(ftp.home() / "jobdocs" / "5001_invoice.pdf"), "filed");
}

}  // namespace

namespace {

// The search moves on by one character after a hit, so overlapping matches would count as well;
// the texts counted below cannot overlap themselves.
std::size_t countOf(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace

// With TLS required the client moves files over protected data connections: the peer
// takes no data in clear (it answers 521 without PROT P), so every transfer that
// succeeds is TLS on its data connection; its log shows each one and the login after
// the handshake.
TEST(FtpClientTls, RequiredTlsCarriesUploadListingAndDownloadOverProtectedData) {
  test::LoopbackFtp ftps(true);
  ASSERT_TRUE(ftps.running()) << ftps.serverLog();
  fs::create_directories(ftps.home() / "out");
  const fs::path file = ftps.local() / "5001.csv";
  write(file, "5001~CARTON~12.50\r\n");

  jobs::FtpClient client;
  client.setServer(ftps.server(), ftps.user(), ftps.password());
  // The server makes its certificate for this run and is its own authority, so the client has to
  // be given the file. This is set before the first command because the server accepts no login in
  // clear.
  client.setTls({true, ftps.certificateFile().string()});
  const auto ok = [](const jobs::FtpReply& r) { return r.ok ? std::string() : r.text; };
  EXPECT_EQ(ok(client.changeDir("out")), "");
  EXPECT_EQ(ok(client.putFile(file, "5001.csv")), "");
  std::vector<jobs::FtpListEntry> listing;
  EXPECT_EQ(ok(client.dirListing("", listing)), "");
  EXPECT_EQ(ok(client.getRemoteFile("5001.csv", ftps.local() / "back.csv")), "");
  // Renaming comes last because the listing and the download need the old name on the server.
  EXPECT_EQ(ok(client.rename("5001.csv", "5001.done")), "");
  client.quit();

  EXPECT_EQ(read(ftps.home() / "out" / "5001.done"), "5001~CARTON~12.50\r\n");
  ASSERT_EQ(listing.size(), 1u);
  EXPECT_EQ(listing[0].name, "5001.csv");
  EXPECT_EQ(read(ftps.local() / "back.csv"), "5001~CARTON~12.50\r\n");
  const std::string log = ftps.serverLog();
  EXPECT_EQ(countOf(log, "data connection over TLSv1."), 3u) << log;  // put, list, get
  EXPECT_NE(log.find("PROT P (TLS)"), std::string::npos) << log;
  // Only the AUTH command may come before the handshake; a USER or other command sent in clear
  // would make the left count larger.
  EXPECT_EQ(countOf(log, "(clear)"), countOf(log, "AUTH TLS (clear)") + countOf(log, "AUTH SSL (clear)"))
      << log;
  // The server masks the argument of PASS in its log, so a hit would mean that the password was
  // sent in some other command.
  EXPECT_EQ(log.find(ftps.password()), std::string::npos) << log;
}

// A peer that offers TLS but not on data connections: with TLS required the client
// refuses to move the file in clear, and says so.
TEST(FtpClientTls, RequiredTlsRefusesAPeerThatWillNotProtectData) {
  test::LoopbackFtp ftps(true);
  ASSERT_TRUE(ftps.running()) << ftps.serverLog();
  jobs::FtpClient client;
  client.setServer(ftps.server(), ftps.user(), ftps.password());
  client.setTls({true, ftps.certificateFile().string()});
  // The server looks for this marker at each PROT P, so it has to exist before the client's first
  // transfer; no restart is needed.
  ftps.refuseProtectedData();
  const fs::path file = ftps.local() / "5002.csv";
  write(file, "secret customer line\r\n");
  const jobs::FtpReply r = client.putFile(file, "5002.csv");
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(fs::exists(ftps.home() / "5002.csv"));
  // The server logs this text only after a data connection has completed its handshake. Its
  // replies are not logged, so the wording of the 536 answer cannot match by accident.
  EXPECT_EQ(ftps.serverLog().find("data connection"), std::string::npos) << ftps.serverLog();
}
