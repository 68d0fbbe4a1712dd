// What one request of the client portal leaves for the next, over real HTTP against the
// real database: nothing of a request on a worker thread reaches the next one there (a
// job of an account without a client row is priced the same after another client's
// booking); two job forms open in two tabs give each job its own delivery; a login over
// a login starts a new, empty session; a removed account line or web user and a session
// past its lifetime end the session at its next request; the web folder gives out only
// its scripts, styles and images (and its logged-in folder to a logged-in session), from
// the portal itself and through the front server, never reading a file whole (many
// downloads of a large file at once leave the portal's memory as it was); text that is
// not UTF-8 is refused, never a failing server.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/web/portal_server.h"
#include "tests/support/dictionary_db.h"
#include "tests/web/browser.h"
#include "tests/web/front_run.h"
#include "tests/web/heap_in_use.h"
#include "tests/web/job_fixture.h"
#include "tests/web/raw_client.h"
#include "web/portal/portal_pages.h"

using namespace vok;
using test::Browser;
using namespace test::jobs;

static auto* const requestStateHttpTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("webstate"));

namespace {

httplib::Params stateBooking(const std::string& reference) {
  return {{"INV:JOB_TYPE", "LCL"},      {"INV:SERVICE", "STD"},
          {"INV:REFERENCE", reference}, {"INV:FR_LOC", "NORTH SIDE"},
          {"INV:TO_LOC", "SOUTH BANK"}, {"INV:ITEMS", "1"},
          {"INV:WEIGHT", "23"},         {"save_btn", "1"}};
}

class RequestStateTest : public ::testing::Test {
 protected:
  // One worker thread: every request of a test runs on the thread the one before used.
  void start(const std::string& webFolder = {}, long long purgeSeconds = 600) {
    web::SiteSettings c = portal::clientSite();
    c.sessionPurgeSeconds = purgeSeconds;
    c.port = 0;
    c.listenAddress = "127.0.0.1";
    c.threads = 1;
    c.webFolder = webFolder;
    server_ = std::make_unique<web::PortalServer>(c, portal::clientRoutes());
    ASSERT_TRUE(server_->start()) << server_->problem();
  }
  // The same portal as the run command serves it, behind the front server (nginx).
  void startFronted(const std::string& webFolder) {
    web::SiteSettings c = portal::clientSite();
    c.threads = 1;
    c.webFolder = webFolder;
    fronted_ = std::make_unique<test::FrontedPortal>(c, portal::clientRoutes());
    ASSERT_TRUE(fronted_->ok()) << fronted_->problem();
  }

  void SetUp() override {
    loadJobFixture();
    test::emptyTables({"WEBFORM", "INV_AUDIT"});
    // Carl's account has no client row.
    sql("INSERT INTO webuser (USER_ID, COMPANY_CODE, LOGIN_ID, PASSWORD, LOGIN_TYPE, LOGIN_NAME, "
        "COMPANY_NAME) "
        "VALUES (9, 'NOCLI', 'carl', ?, 'C', 'Carl', 'No Client Co')",
        {passwordHash()});
    sql("INSERT INTO webusera (USER_ID, LINE_NO, CLIENT_CODE) VALUES (9, 1, 'N01'), (7, 2, 'B11')");
  }
  void TearDown() override {
    server_.reset();
    fronted_.reset();
  }

  Browser browser() { return Browser(server_->port(), server_->site().cookieName()); }
  // The web folder's roads: the portal listening itself, and through the front.
  struct Road {
    const char* what;
    int port;
  };
  std::vector<Road> roads(const std::string& webFolder) {
    start(webFolder);
    startFronted(webFolder);
    return {{"the portal itself", server_->port()}, {"through the front", fronted_->port()}};
  }

  void logIn(Browser& b, const char* company, const char* user) {
    b.get("/LoginForm");
    auto r = b.post(
        "/LoginForm",
        {{"LOGIN_COY", company}, {"LOGIN_ID", user}, {"LOGIN_PASSWORD", "Secret-1"}, {"save_btn", "1"}});
    ASSERT_EQ(r.status, 303) << r.body.substr(0, 1000);
  }

  static std::string book(Browser& b, const std::string& reference) {
    b.get("/UpdateINV?Insert_btn=Insert");
    auto r = b.post("/UpdateINV", stateBooking(reference));
    EXPECT_EQ(r.status, 303) << r.body.substr(0, 2000);
    return one("SELECT INV_CHG FROM inv WHERE REFERENCE = ?", {reference});
  }

  std::unique_ptr<web::PortalServer> server_;
  std::unique_ptr<test::FrontedPortal> fronted_;
};

TEST_F(RequestStateTest, TwoRequestsOnOneWorkerThreadShareNothing) {
  start();
  // Carl's account has no client row: a job is never booked for it (it would be priced
  // as nothing, or as the client the thread read last).
  const auto refusedFor = [](Browser& b, const std::string& reference) {
    b.get("/UpdateINV?Insert_btn=Insert");
    auto r = b.post("/UpdateINV", stateBooking(reference));
    EXPECT_EQ(r.status, 200) << reference;
    return r.body.find("The account N01 is not set up as a client: no job can be booked for it.") !=
           std::string::npos;
  };
  Browser carl = browser();
  logIn(carl, "NOCLI", "carl");
  EXPECT_TRUE(refusedFor(carl, "CARL-1"));
  Browser ann = browser();
  logIn(ann, "ACME", "ann");
  EXPECT_EQ(book(ann, "ANN-1"), "34.10");
  // The thread's buffers held Ann's client when Carl booked again.
  EXPECT_TRUE(refusedFor(carl, "CARL-2"));
  EXPECT_EQ(one("SELECT COUNT(*) FROM inv WHERE REFERENCE LIKE 'CARL%'"), "0");
  EXPECT_EQ(one("SELECT GROUP_CONCAT(CLIENT_CODE) FROM inv"), "B10");
}

TEST_F(RequestStateTest, TwoJobFormsOpenInTwoTabsGiveEachJobItsOwnDelivery) {
  start();
  Browser ann = browser();
  logIn(ann, "ACME", "ann");
  book(ann, "X");
  book(ann, "Y");
  const std::string x = one("SELECT JOB_NO FROM inv WHERE REFERENCE = 'X'");
  const std::string y = one("SELECT JOB_NO FROM inv WHERE REFERENCE = 'Y'");
  ann.get("/UpdateINV?Change_btn=Change&INV%3AJOB_NO=" + x);
  const std::string tabX = ann.form;
  ann.get("/UpdateINV?Change_btn=Change&INV%3AJOB_NO=" + y);
  const std::string tabY = ann.form;
  // The first tab is saved after the second was opened: its delivery goes to its own job.
  EXPECT_EQ(
      ann.post("/UpdateINV", {{"FormState", tabX}, {"INV:POD_NAME", "For X"}, {"save_btn", "1"}}).status,
      303);
  EXPECT_EQ(
      ann.post("/UpdateINV", {{"FormState", tabY}, {"INV:POD_NAME", "For Y"}, {"save_btn", "1"}}).status,
      303);
  EXPECT_EQ(one("SELECT GROUP_CONCAT(CONCAT(REFERENCE, ':', POD_NAME) ORDER BY JOB_NO) FROM inv"),
            "X:For X,Y:For Y");
  // A page of another site that opens a form cannot save it: it has no instance.
  const std::string z = one("SELECT JOB_NO FROM inv WHERE REFERENCE = 'X'");
  auto forged = ann.post("/UpdateINV", {{"FormState", ""}, {"INV:POD_NAME", "Forged"}, {"save_btn", "1"}});
  EXPECT_EQ(forged.status, 403);
  EXPECT_EQ(one("SELECT POD_NAME FROM inv WHERE JOB_NO = ?", {z}), "For X");
}

TEST_F(RequestStateTest, ALoginOverALoginStartsANewEmptySession) {
  start();
  Browser b = browser();
  logIn(b, "ACME", "ann");
  const std::string annCookie = b.cookie;
  b.post("/JobSelection", {{"REFERENCE", "ann-secret-ref"}, {"save_btn", "1"}});
  b.get("/UpdateINV?Insert_btn=Insert");
  const std::string annForm = b.form;
  b.post("/UpdateINV", {{"INV:REFERENCE", "typed by ann"}, {"_lookup_", "INV:SERVICE"}});
  logIn(b, "OTHER", "bob");
  EXPECT_NE(b.cookie, annCookie);
  EXPECT_EQ(one("SELECT COUNT(*) FROM websession WHERE SESSION_VALUES LIKE '%ann-secret-ref%'"), "0");
  EXPECT_FALSE(contains(b.get("/JobSelection").body, "ann-secret-ref"));
  auto old = b.post("/UpdateINV", {{"FormState", annForm}, {"INV:REFERENCE", "x"}, {"save_btn", "1"}});
  EXPECT_EQ(old.status, 403);
  EXPECT_TRUE(contains(b.get("/IndexPage").body, "Bob"));
  // The earlier id is worth nothing.
  Browser stale = browser();
  stale.cookie = annCookie;
  EXPECT_FALSE(contains(stale.get("/BrowseINV").body, "Account B10"));
}

TEST_F(RequestStateTest, ARemovedAccountLineOrUserOrAnOldSessionEndsAtTheNextRequest) {
  start();
  struct Case {
    const char* what;
    const char* change;
  } cases[] = {
      {"account line", "DELETE FROM webusera WHERE USER_ID = 7 AND CLIENT_CODE = 'B10'"},
      {"web user", "DELETE FROM webuser WHERE USER_ID = 7"},
      {"lifetime", "UPDATE websession SET CREATED = CREATED - 13 * 3600"},
  };
  for (const auto& k : cases) {
    loadJobFixture();
    Browser ann = browser();
    logIn(ann, "ACME", "ann");
    ann.post("/JobSelection", {{"save_btn", "1"}});
    ASSERT_TRUE(contains(ann.get("/BrowseINV").body, "Account B10")) << k.what;
    const std::string before = ann.cookie;
    sql(k.change);
    auto list = ann.get("/BrowseINV");
    EXPECT_FALSE(contains(list.body, "Account B10")) << k.what;
    EXPECT_TRUE(contains(list.body, "LOGIN_PASSWORD")) << k.what;  // the login page in its place
    EXPECT_NE(ann.cookie, before) << k.what;
    EXPECT_EQ(ann.post("/UpdateINV", {{"Delete_btn", "Delete"}, {"INV:JOB_NO", "1"}}, false).status, 403);
  }
}

TEST_F(RequestStateTest, TheWebFolderGivesOutItsScriptsStylesAndImagesOnly) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("vok-web-folder-" + std::to_string(::getpid()));
  for (const char* dir : {"scripts", "styles", "images", "loggedin", "uploads", ".git"})
    std::filesystem::create_directories(folder / dir);
  for (const char* file :
       {"scripts/all.js", "styles/all.css", "images/_busy.gif", "loggedin/report.htm", "uploads/invoice.pdf",
        "varno.ini", ".git/config", "scripts/.hidden", "scripts/vok.js", "scripts/notes"})
    std::ofstream(folder / file) << "content of " << file;
  // A link in the folder to a file outside it, and links an operator might make inside it
  // (to a file or a folder for logged-in sessions only): no link is followed.
  const auto outside = folder.string() + "-outside.js";
  std::ofstream(outside) << "outside";
  std::filesystem::create_symlink(outside, folder / "scripts" / "link.js");
  std::filesystem::create_symlink("../loggedin/report.htm", folder / "styles" / "report.css");
  std::filesystem::create_symlink("../loggedin/report.htm", folder / "scripts" / "report");
  std::filesystem::create_symlink("../loggedin", folder / "images" / "shared");
  struct Case {
    const char* path;
    int anyone;
    int loggedIn;
  } cases[] = {
      {"/scripts/all.js", 200, 200},       {"/styles/all.css", 200, 200},
      {"/images/_busy.gif", 200, 200},     {"/loggedin/report.htm", 404, 200},
      {"/uploads/invoice.pdf", 404, 404},  {"/varno.ini", 404, 404},
      {"/.git/config", 404, 404},          {"/scripts/.hidden", 404, 404},
      {"/scripts/../varno.ini", 404, 404}, {"/scripts/%2e%2e/varno.ini", 404, 404},
      {"/scripts/link.js", 404, 404},      {"/scripts/missing.js", 404, 404},
      {"/scripts/notes", 200, 200},        {"/styles/report.css", 404, 404},
      {"/scripts/report", 404, 404},       {"/images/shared/report.htm", 404, 404},
  };
  for (const Road& road : roads(folder.string())) {
    SCOPED_TRACE(road.what);
    Browser nobody(road.port, server_->site().cookieName());
    Browser ann(road.port, server_->site().cookieName());
    logIn(ann, "ACME", "ann");
    for (const auto& k : cases) {
      const auto seen = nobody.get(k.path);
      EXPECT_EQ(seen.status, k.anyone) << k.path;
      if (seen.status == 200) {
        EXPECT_EQ(seen.body, "content of " + std::string(k.path + 1)) << k.path;
        EXPECT_NE(seen.headers.find("Content-Security-Policy"), seen.headers.end()) << k.path;
        EXPECT_EQ(seen.headers.count("Cache-Control"), 1u) << k.path;
      }
      EXPECT_EQ(ann.get(k.path).status, k.loggedIn) << k.path;
    }
    EXPECT_EQ(ann.get("/styles/all.css").headers.find("Content-Type")->second, "text/css; charset=utf-8");
    // The kit's own files come first, a file of the folder by the same name aside.
    EXPECT_NE(nobody.get("/scripts/vok.js").body.find("data-confirm"), std::string::npos);
  }
  std::filesystem::remove_all(folder);
  std::filesystem::remove(outside);
}

TEST_F(RequestStateTest, ManyDownloadsOfALargeFileAtOnceLeaveThePortalsMemoryAsItWas) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("vok-web-large-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "images");
  constexpr long long kSize = 20 * 1024 * 1024;
  // The bytes of a piece at `offset` of the file, one in 509 counted (a piece in the wrong
  // place shows): a check of what came cheap enough for 400 MB.
  const auto sampled = [](long long offset, const char* data, std::size_t n) {
    long long s = 0;
    for (long long at = (509 - offset % 509) % 509; at < static_cast<long long>(n); at += 509)
      s += static_cast<unsigned char>(data[at]) * ((offset + at) % 7 + 1);
    return s;
  };
  long long sum = 0;
  {
    std::ofstream out(folder / "images" / "large.pdf", std::ios::binary);
    std::string block(1024 * 1024, '\0');
    for (long long at = 0; at < kSize; at += static_cast<long long>(block.size())) {
      for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((at / 4096 + i) % 251);
      sum += sampled(at, block.data(), block.size());
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
  }
  for (const Road& road : roads(folder.string())) {
    SCOPED_TRACE(road.what);
    constexpr int kDownloads = 10;
    const long long before = test::heapInUse();
    std::atomic<bool> over{false};
    std::atomic<long long> peak{before};
    std::thread memory([&] {
      while (!over) {
        peak = std::max(peak.load(), test::heapInUse());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
    // Each download counted as it comes, never held whole here either.
    std::vector<long long> sizes(kDownloads), sums(kDownloads);
    std::vector<int> statuses(kDownloads);
    std::vector<std::thread> downloads;
    for (int i = 0; i < kDownloads; ++i)
      downloads.emplace_back([&, i] {
        httplib::Client c("127.0.0.1", road.port);
        c.set_read_timeout(120, 0);
        auto r = c.Get("/images/large.pdf", [&](const char* data, std::size_t n) {
          sums[i] += sampled(sizes[i], data, n);
          sizes[i] += static_cast<long long>(n);
          return true;
        });
        statuses[i] = r ? r->status : 0;
      });
    for (auto& d : downloads) d.join();
    over = true;
    memory.join();
    for (int i = 0; i < kDownloads; ++i) {
      EXPECT_EQ(statuses[i], 200) << i;
      EXPECT_EQ(sizes[i], kSize) << i;
      EXPECT_EQ(sums[i], sum) << i;
    }
    // The file is 200 MB ten times over: read whole, it would show here many times.
    EXPECT_LT(peak - before, 16 * 1024 * 1024) << "the portal's allocations grew by " << (peak - before);
  }
  std::filesystem::remove_all(folder);
}

// A file of the web folder without an extension (which may be a page, so the portal
// answers it) goes from the file through the front too: forty clients that never read it
// leave nothing in the front's temporary files.
TEST_F(RequestStateTest, AFileWithoutAnExtensionIsSentFromTheFileByTheFront) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("vok-web-plain-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "images");
  constexpr long long kSize = 20 * 1024 * 1024;
  {
    std::ofstream out(folder / "images" / "large", std::ios::binary);
    const std::string block(1024 * 1024, 'v');
    for (long long at = 0; at < kSize; at += static_cast<long long>(block.size())) out << block;
  }
  startFronted(folder.string());
  std::vector<std::unique_ptr<test::RawClient>> idle;
  for (int i = 0; i < 40; ++i) {
    idle.push_back(std::make_unique<test::RawClient>(fronted_->port(), "127.0.0.2"));
    ASSERT_TRUE(idle.back()->connected());
    ASSERT_TRUE(idle.back()->send("GET /images/large HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
  }
  // A client that reads it, behind them on the portal's one worker.
  httplib::Client reader("127.0.0.1", fronted_->port());
  reader.set_read_timeout(120, 0);
  long long got = 0;
  auto r = reader.Get("/images/large", [&](const char*, std::size_t n) {
    got += static_cast<long long>(n);
    return true;
  });
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(got, kSize);
  EXPECT_LT(fronted_->heldTempBytes(), 1024 * 1024);
  idle.clear();
  std::filesystem::remove_all(folder);
}

// One address holding a thousand and more downloads of a large file it never reads delays
// another address's requests by under a second.
TEST_F(RequestStateTest, OneAddressThatNeverReadsItsDownloadsDelaysNoOtherAddress) {
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = std::min<rlim_t>(files.rlim_max, 8192);
  setrlimit(RLIMIT_NOFILE, &files);
  constexpr int kDownloads = 1300;
  ASSERT_GE(files.rlim_cur, static_cast<rlim_t>(kDownloads + 200));
  const auto folder =
      std::filesystem::temp_directory_path() / ("vok-web-flood-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "images");
  std::filesystem::create_directories(folder / "scripts");
  {
    std::ofstream out(folder / "images" / "large.pdf", std::ios::binary);
    const std::string block(1024 * 1024, 'v');
    for (int i = 0; i < 20; ++i) out << block;
  }
  std::ofstream(folder / "scripts" / "small.js") << "small";
  startFronted(folder.string());
  // Another address's request: how long until its answer came, connecting included.
  const auto asked = [&] {
    const auto start = std::chrono::steady_clock::now();
    test::RawClient other(fronted_->port(), "127.0.0.3");
    other.send("GET /scripts/small.js HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    const int status = other.answer(std::chrono::seconds(60));
    EXPECT_EQ(status, 200);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  double before = 0;
  for (int i = 0; i < 10; ++i) before = std::max(before, asked());

  std::atomic<bool> flooding{true};
  double worst = 0;
  std::thread other([&] {
    while (flooding) {
      worst = std::max(worst, asked());
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  // The downloads asked for one after another as fast as they can be, none ever read.
  std::vector<int> held;
  const std::string get = "GET /images/large.pdf HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  for (int i = 0; i < kDownloads; ++i) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (!test::connectFrom(fd, "127.0.0.2", fronted_->port())) {
      close(fd);
      continue;
    }
    (void)::send(fd, get.data(), get.size(), MSG_NOSIGNAL);
    held.push_back(fd);
  }
  EXPECT_EQ(held.size(), static_cast<std::size_t>(kDownloads));
  // The flood lasts until every one has its answer coming (the file's first bytes, or a
  // refusal past the address's limit).
  std::size_t asking = held.size();
  std::vector<bool> answered(held.size(), false);
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
       asking > 0 && std::chrono::steady_clock::now() < until;) {
    asking = 0;
    for (std::size_t i = 0; i < held.size(); ++i) {
      pollfd p{held[i], POLLIN, 0};
      if (!answered[i] && poll(&p, 1, 0) == 1) answered[i] = true;
      if (!answered[i]) ++asking;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(asking, 0u);
  // What the machine holds for that address's connections on the front's side: the bytes
  // each has queued to send, which the kernel would let grow to megabytes for each.
  const auto queuedForTheFlood = [&] {
    long long bytes = 0;
    std::ifstream tcp("/proc/net/tcp");
    std::string line;
    std::getline(tcp, line);
    while (std::getline(tcp, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state, queues;
      fields >> slot >> local >> remote >> state >> queues;
      if (local.size() < 13 || std::stoi(local.substr(9), nullptr, 16) != fronted_->port() ||
          remote.rfind("0200007F:", 0) != 0)
        continue;
      bytes += std::stoll(queues.substr(0, queues.find(':')), nullptr, 16);
    }
    return bytes;
  };
  // And held a while longer, as the kernel's buffers for them grow.
  double whileHeld = 0;
  long long queued = 0;
  for (int i = 0; i < 100; ++i) {
    whileHeld = std::max(whileHeld, asked());
    queued = std::max(queued, queuedForTheFlood());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  flooding = false;
  other.join();
  worst = std::max(worst, whileHeld);
  for (const int fd : held) close(fd);
  EXPECT_LT(worst, before + 1.0) << "alone: " << before << " s";
  EXPECT_LT(queued, kDownloads * 256LL * 1024) << "held to send: " << queued;
  std::filesystem::remove_all(folder);
}

TEST_F(RequestStateTest, TextThatIsNotUtf8IsRefusedNeverAFailingServer) {
  start();
  Browser ann = browser();
  logIn(ann, "ACME", "ann");
  EXPECT_EQ(ann.get("/BrowseINV?INV%3AJOB_NO=%FF%FE").status, 400);
  ann.get("/JobSelection");
  auto form = ann.post("/JobSelection", {{"REFERENCE", "bad \xff"}, {"save_btn", "1"}});
  EXPECT_EQ(form.status, 200);
  EXPECT_TRUE(contains(form.body, "cannot take these characters")) << form.body.substr(0, 2000);
  // The session goes on.
  EXPECT_EQ(ann.get("/BrowseINV").status, 200);
}

TEST_F(RequestStateTest, DeadSessionsAndFormsAreRemovedOnATimer) {
  sql("INSERT INTO websession (SID_HASH, PORTAL, CSRF_TOKEN, LOGGED_IN, CREATED, LAST_SEEN, SESSION_VALUES) "
      "VALUES ('dead', 'client', 't', '', 1, 1, ''), ('live', 'client', 't', '', UNIX_TIMESTAMP(), "
      "UNIX_TIMESTAMP(), '')");
  sql("INSERT INTO webform (FORM_HASH, SID_HASH, FORM_NAME, ACTION, ROW_KEY, CREATED, SAVED, OPENED_ROW, "
      "FORM_VALUES) VALUES ('old', 'dead', 'UpdateINV', 1, '', 1, '', '', '')");
  start({}, 1);
  // The sweep claims the session's row first and then removes its forms: wait for both.
  for (int i = 0; i < 200 && (one("SELECT COUNT(*) FROM websession WHERE SID_HASH = 'dead'") != "0" ||
                              one("SELECT COUNT(*) FROM webform") != "0");
       ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(one("SELECT GROUP_CONCAT(SID_HASH) FROM websession"), "live");
  EXPECT_EQ(one("SELECT COUNT(*) FROM webform"), "0");
}

}  // namespace
