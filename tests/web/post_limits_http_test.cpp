// The client portal as the run command serves it, behind the front server (nginx), over
// real HTTP on loopback, with requests sent by hand on sockets of their own:
// - each post is held to what its road carries: by the front to its page's size, by the
//   portal to what its session may send (a post no page will take at what a login form
//   carries); a refused post gets the site's own page;
// - one table of hostile requests, all at once from two addresses of their own (a 64 MB
//   request line, a million headers, 300 MB PUT and PATCH, doubled, hidden and unreadable
//   lengths, unknown codings, a burst then a trickle, stalled TLS handshakes, posts of
//   42 MB and 200 MB and slow posts): each refused or dropped with its answer, another
//   client's pages answered within a second throughout, nginx's and the portal's memory
//   within their bounds;
// - thirty users behind one address load and save at once beside 200 idle kept-alive
//   connections of that address: every one answered, every job stored;
// - the client's address is the front's word for it, never what a client sent.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/web/front_config.h"
#include "platform/web/portal_server.h"
#include "tests/support/dictionary_db.h"
#include "tests/web/browser.h"
#include "tests/web/front_run.h"
#include "tests/web/heap_in_use.h"
#include "tests/web/job_fixture.h"
#include "tests/web/loopback_client.h"
#include "tests/web/raw_client.h"
#include "web/portal/portal_pages.h"

using namespace vok;
using test::Browser;
using test::heapInUse;
using test::RawClient;
using namespace test::jobs;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

static auto* const postLimitsHttpTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("webposts"));

namespace {

constexpr long long kMB = 1024 * 1024;

// A post's head; `length` < 0 sends none, `chunked` says so instead.
std::string postHead(const std::string& path, const std::string& contentType, long long length, bool chunked,
                     const std::string& cookie, const std::string& token) {
  std::string head = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + contentType + "\r\n";
  if (length >= 0) head += "Content-Length: " + std::to_string(length) + "\r\n";
  if (chunked) head += "Transfer-Encoding: chunked\r\n";
  if (!cookie.empty()) head += "Cookie: " + cookie + "\r\n";
  if (!token.empty()) head += "X-Vok-Token: " + token + "\r\n";
  return head + "\r\n";
}

// A body of small fields ("f=1&f=1&..."), or of small multipart parts, in blocks of 64 KB.
const std::string& fieldsBlock() {
  static const std::string block = [] {
    std::string b;
    while (b.size() < 64 * 1024) b += "f=1&";
    return b;
  }();
  return block;
}
constexpr const char* kBoundary = "vokpostlimits";
const std::string& partsBlock() {
  static const std::string block = [] {
    std::string b;
    const std::string part =
        std::string("--") + kBoundary + "\r\nContent-Disposition: form-data; name=\"f\"\r\n\r\n1\r\n";
    while (b.size() + part.size() <= 64 * 1024) b += part;
    return b;
  }();
  return block;
}

// Sends `bytes` of `block` repeated, as chunks when `chunked`; false once the portal
// answered or closed before all of it went.
bool sendBody(RawClient& c, const std::string& block, long long bytes, bool chunked) {
  char size[32];
  for (long long sent = 0; sent < bytes;) {
    const std::string_view piece(block.data(),
                                 static_cast<std::size_t>(std::min<long long>(block.size(), bytes - sent)));
    if (chunked) {
      snprintf(size, sizeof size, "%zx\r\n", piece.size());
      if (!c.send(size)) return false;
    }
    if (!c.send(piece) || (chunked && !c.send("\r\n"))) return false;
    sent += static_cast<long long>(piece.size());
  }
  return !chunked || c.send("0\r\n\r\n");
}

bool hasSecurityHeaders(const std::string& answer) {
  return answer.find("Content-Security-Policy: default-src 'self'") != std::string::npos &&
         answer.find("X-Frame-Options: DENY") != std::string::npos;
}

// The job fields of a booking as the browser posts them.
std::string bookingBody(const std::string& reference, const std::string& form) {
  return "INV%3AJOB_TYPE=LCL&INV%3ASERVICE=STD&INV%3AREFERENCE=" + reference +
         "&INV%3AFR_LOC=NORTH+SIDE&INV%3ATO_LOC=SOUTH+BANK&INV%3AITEMS=1&INV%3AWEIGHT=23"
         "&save_btn=1&FormState=" +
         form;
}

// The resident memory of nginx: its master and its workers.
long long frontResident(pid_t master) {
  long long kb = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream status(e.path() / "status");
    std::string line;
    long long rss = 0;
    pid_t parent = 0;
    while (std::getline(status, line)) {
      if (line.rfind("PPid:", 0) == 0) parent = std::atoi(line.c_str() + 5);
      if (line.rfind("VmRSS:", 0) == 0) rss = std::atoll(line.c_str() + 6);
    }
    if (std::atoi(name.c_str()) == master || parent == master) kb += rss;
  }
  return kb * 1024;
}

int runQuietly(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()); }

// The front's timeouts in these tests: a head within 2 s, no gap in a body over 2 s.
constexpr int kFrontSeconds = 2;

class PostLimitsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tls_ = std::make_unique<test::TempFolder>("vok-front-tls");
    const std::string cert = (tls_->path / "cert.pem").string();
    const std::string key = (tls_->path / "key.pem").string();
    ASSERT_EQ(runQuietly("openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=localhost -days 1 -keyout " +
                         key + " -out " + cert),
              0);
    web::SiteSettings c = portal::clientSite();
    c.threads = 8;
    front_ = std::make_unique<test::FrontedPortal>(
        c, portal::clientRoutes(), kFrontSeconds, kFrontSeconds, cert, key,
        [](int, const std::string& client, const std::string&, const std::string& path) {
          std::lock_guard lock(logMutex_);
          log_.emplace_back(client, path);
        });
    ASSERT_TRUE(front_->ok()) << front_->problem();
  }
  static void TearDownTestSuite() {
    front_.reset();
    tls_.reset();
  }

  void SetUp() override {
    loadJobFixture();
    test::emptyTables({"WEBFORM", "INV_AUDIT"});
  }

  static int port() { return front_->port(); }
  static web::PortalServer& server() { return front_->server(); }

  static Browser loggedIn() {
    Browser b(port(), server().site().cookieName());
    b.get("/LoginForm");
    auto r = b.post(
        "/LoginForm",
        {{"LOGIN_COY", "ACME"}, {"LOGIN_ID", "ann"}, {"LOGIN_PASSWORD", "Secret-1"}, {"save_btn", "1"}});
    EXPECT_EQ(r.status, 303) << r.body;
    return b;
  }
  static std::string cookieOf(const Browser& b) { return server().site().cookieName() + "=" + b.cookie; }

  static inline std::unique_ptr<test::TempFolder> tls_;
  static inline std::unique_ptr<test::FrontedPortal> front_;
  static inline std::mutex logMutex_;
  static inline std::vector<std::pair<std::string, std::string>> log_;  // client address, path
};

TEST_F(PostLimitsTest, APostIsHeldToItsRoadsRoomByTheFrontAndThePortal) {
  Browser ann = loggedIn();
  Browser visitor(port(), server().site().cookieName());
  visitor.get("/LoginForm");  // a live session that has no login
  ASSERT_FALSE(visitor.cookie.empty());
  const std::string form = "application/x-www-form-urlencoded";
  const std::string multipart = std::string("multipart/form-data; boundary=") + kBoundary;
  const long long most = server().site().maxPostBytes();

  struct Case {
    const char* what;
    const Browser* who;  // null: no session
    std::string type;
    long long length;  // what the head says; -1: chunked
    const std::string* block;
    long long sent;  // sent until the answer comes; -1: nothing of the body, the head alone
    int status;
  };
  const Case cases[] = {
      // The portal: a post no page takes is refused at what a login form carries.
      {"no session, 1 MB", nullptr, form, kMB, &fieldsBlock(), kMB, 403},
      {"no session, chunked", nullptr, form, -1, &fieldsBlock(), 100 * 1024, 403},
      // Answered at once, never waiting for a chunk that may not come.
      {"no session, chunked, no chunk sent", nullptr, form, -1, &fieldsBlock(), -1, 403},
      {"a session without login, page needs one", &visitor, form, 100 * 1024, &fieldsBlock(), 100 * 1024,
       403},
      // The front: a form's values on a page that takes no files.
      {"logged in, form says more than its values", &ann, form, 2 * kMB, &fieldsBlock(), 2 * kMB, 413},
      {"logged in, form chunked past its values", &ann, form, -1, &fieldsBlock(), kMB + 64 * 1024, 413},
      {"logged in, multipart says more than the site's", &ann, multipart, most + 1, &partsBlock(), most + 1,
       413},
      // The portal again: within the front's size, but countless tiny values.
      {"logged in, form of tiny fields", &ann, form, kMB, &fieldsBlock(), kMB, 413},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawClient client(port(), "127.0.0.1");
    ASSERT_TRUE(client.connected());
    const std::string cookie = c.who ? cookieOf(*c.who) : std::string();
    const std::string token = c.who ? c.who->token : std::string();
    client.send(postHead("/UpdateINV", c.type, c.length, c.length < 0, cookie, token));
    if (c.sent >= 0) sendBody(client, *c.block, c.sent, c.length < 0);
    std::string text;
    EXPECT_EQ(client.answer(seconds(10), &text), c.status) << text.substr(0, 300);
    // The site's own answer, with its headers, whoever refused.
    EXPECT_TRUE(hasSecurityHeaders(text)) << text.substr(0, 600);
    if (c.status == 413) {
      EXPECT_NE(text.find("nothing of it was saved"), std::string::npos);
      EXPECT_NE(text.find("data-alert="), std::string::npos);
    }
  }
  EXPECT_EQ(one("SELECT COUNT(*) FROM inv"), "0");

  // Each page states the room its session has, so the page script never sends more: a
  // session not logged in what a login form carries, as the front takes from it.
  EXPECT_NE(visitor.get("/LoginForm").body.find("data-post-room=\"16384 16384\""), std::string::npos);
  EXPECT_NE(ann.get("/IndexPage").body.find("data-post-room=\"1048576 " + std::to_string(most) + "\""),
            std::string::npos);

  // A broken post (a chunk whose size is no number) is refused by the front.
  RawClient broken(port(), "127.0.0.1");
  broken.send(postHead("/UpdateINV", form, -1, true, cookieOf(ann), ann.token) + "zz\r\nf=1\r\n0\r\n\r\n");
  std::string text;
  EXPECT_EQ(broken.answer(seconds(5), &text), 400) << text;
}

// While a portal does not answer (stopped, restarting), the front answers every request
// with the site's own page for "not available", whatever the method and body: the page the
// portal drew at its start.
TEST_F(PostLimitsTest, WhileThePortalIsDownEveryRequestGetsTheSitesUnavailablePage) {
  web::SiteSettings c = portal::clientSite();
  test::FrontedPortal down(c, portal::clientRoutes(), kFrontSeconds, kFrontSeconds);
  ASSERT_TRUE(down.ok()) << down.problem();
  down.server().stop();
  const std::string form = "application/x-www-form-urlencoded";
  struct Case {
    const char* what;
    std::string request;
    int status;
  };
  const std::string small = "a=1&b=2";
  const std::string large(20000, 'a');
  const Case cases[] = {
      {"a page", "GET /IndexPage HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 503},
      {"a HEAD", "HEAD /IndexPage HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 503},
      {"a file of the kit", "GET /scripts/vok.js HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 503},
      {"a post of one byte", postHead("/UpdateINV", form, 1, false, "", "") + "a", 503},
      {"a small post",
       postHead("/UpdateINV", form, static_cast<long long>(small.size()), false, "", "") + small, 503},
      {"a post past a login form's", postHead("/UpdateINV", form, 20000, false, "", "") + large, 503},
      {"a post past the page's size", postHead("/UpdateINV", form, 2 * kMB, false, "", ""), 503},
      {"a chunked post, no chunk sent", postHead("/UpdateINV", form, -1, true, "", ""), 503},
      {"a chunked post", postHead("/UpdateINV", form, -1, true, "", "") + "7\r\na=1&b=2\r\n0\r\n\r\n", 503},
      // Refused by the front itself: its status, the same page.
      {"a PUT", "PUT /UpdateINV HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 3\r\n\r\nabc", 405},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    RawClient client(down.port(), "127.0.0.1");
    ASSERT_TRUE(client.connected());
    client.send(k.request);
    std::string text;
    EXPECT_EQ(client.answer(seconds(10), &text), k.status) << text.substr(0, 300);
    EXPECT_TRUE(hasSecurityHeaders(text)) << text.substr(0, 600);
    if (k.request.rfind("HEAD", 0) == 0) continue;
    EXPECT_NE(text.find("data-alert=\"The service is not available. Please try again.\""), std::string::npos)
        << text.substr(0, 1000);
    EXPECT_NE(text.find("<link rel=\"stylesheet\" href=\"/styles/vok.css\" />"), std::string::npos);
  }
}

TEST_F(PostLimitsTest, TheLongestFormBooksItsJobChunkedOrWithItsLength) {
  Browser ann = loggedIn();
  int n = 0;
  for (const bool chunked : {true, false}) {
    SCOPED_TRACE(chunked ? "chunked" : "with its length");
    ann.get("/UpdateINV?UpdateFile=INV&IDField=INV__JOB_NO&Insert_btn=Insert");
    const std::string reference = "ROAD-" + std::to_string(++n);
    // Close to what a form's values may come to (a text the form does not know makes up
    // the most of it), in many pieces.
    const std::string body =
        bookingBody(reference, ann.form) + "&INV%3ADRIVER_INSTR=Ring&NOTE=" + std::string(900 * 1024, 'x');
    RawClient client(port(), "127.0.0.1");
    ASSERT_TRUE(client.connected());
    client.send(postHead("/UpdateINV", "application/x-www-form-urlencoded",
                         chunked ? -1 : static_cast<long long>(body.size()), chunked, cookieOf(ann),
                         ann.token));
    ASSERT_TRUE(sendBody(client, body, static_cast<long long>(body.size()), chunked));
    std::string text;
    EXPECT_EQ(client.answer(seconds(10), &text), 303) << text.substr(0, 2000);
    EXPECT_EQ(one("SELECT DRIVER_INSTR FROM inv WHERE REFERENCE = ?", {reference}), "Ring");
  }
}

// What nginx's processes may hold in all while the hostile table runs (two workers, some
// hundred connections of at most 32 KB of head each; bodies wait in files), and what the
// portal's allocations may grow by (it sees only the few requests that pass the front).
constexpr long long kFrontMemoryBound = 64 * kMB;
constexpr long long kPortalMemoryBound = 16 * kMB;

TEST_F(PostLimitsTest, HostileRequestsAreRefusedAtTheFrontWhileOthersAreAnswered) {
  Browser ann = loggedIn();
  Browser other = loggedIn();
  const long long before = heapInUse();
  const long long frontBefore = frontResident(front_->frontPid());
  std::atomic<bool> over{false};
  std::atomic<long long> peak{before};
  std::atomic<long long> frontPeak{frontBefore};
  std::thread memory([&] {
    while (!over) {
      peak = std::max(peak.load(), heapInUse());
      frontPeak = std::max(frontPeak.load(), frontResident(front_->frontPid()));
      std::this_thread::sleep_for(milliseconds(20));
    }
  });
  // The other client asks for a page every 100 ms throughout, each answer timed.
  std::vector<std::pair<int, long long>> pages;  // status, milliseconds
  std::thread browsing([&] {
    while (!over) {
      const auto start = Clock::now();
      const int status = other.get("/").status;
      pages.emplace_back(status, std::chrono::duration_cast<milliseconds>(Clock::now() - start).count());
      std::this_thread::sleep_for(milliseconds(100));
    }
  });

  const auto start = Clock::now();
  const char* source = std::getenv("VOK_TEST_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  const std::string command = std::string("python3 ") + source + "/tests/web/hostile_requests.py " +
                              std::to_string(port()) + " " + std::to_string(front_->tlsPort()) + " " +
                              cookieOf(ann) + " " + ann.token + " " + std::to_string(kFrontSeconds);
  std::map<std::string, std::pair<int, int>> got;  // name: status, seconds
  FILE* run = popen(command.c_str(), "r");
  ASSERT_NE(run, nullptr);
  char line[256];
  while (std::fgets(line, sizeof line, run)) {
    char name[64];
    int status = -1, secs = 0;
    if (std::sscanf(line, "%63s %d %d", name, &status, &secs) == 3) got[name] = {status, secs};
  }
  EXPECT_EQ(pclose(run), 0);
  const auto lasted = std::chrono::duration_cast<seconds>(Clock::now() - start).count();
  over = true;
  browsing.join();
  memory.join();

  // Each hostile request and its answer (0: dropped without one, as nginx drops what
  // stalls).
  std::map<std::string, int> expected = {
      {"request-line-64MB", 414}, {"million-headers", 400},  {"put-300MB", 405},
      {"patch-300MB", 405},       {"two-lengths", 400},      {"length-and-chunked", 400},
      {"gzip-chunked", 501},      {"length-minus-1", 400},   {"length-2^64", 400},
      {"length-5abc", 400},       {"burst-then-trickle", 0}, {"stalled-tls-a", 0},
      {"stalled-tls-b", 0},       {"chunked-200MB", 413},    {"lengthless-200MB", 400},
  };
  for (int i = 0; i < 8; ++i) expected["anonymous-42MB-" + std::to_string(i)] = 413;
  for (int i = 0; i < 20; ++i) expected["slow-" + std::to_string(i)] = 0;
  for (const auto& [name, status] : expected) {
    ASSERT_TRUE(got.count(name)) << name << " gave no line";
    EXPECT_EQ(got[name].first, status) << name;
    // Nothing hostile is held longer than the front's timeouts allow.
    EXPECT_LE(got[name].second, 4 * kFrontSeconds + 4) << name;
  }
  EXPECT_EQ(got.size(), expected.size());

  ASSERT_GT(pages.size(), 10u);
  long long slowest = 0;
  for (const auto& [status, ms] : pages) {
    EXPECT_EQ(status, 200);
    slowest = std::max(slowest, ms);
  }
  std::printf(
      "hostile table: %lld s; the other client's slowest page of %zu: %lld ms; the portal's allocations grew "
      "by "
      "%lld KB; nginx resident %lld KB at rest, %lld KB at most\n",
      static_cast<long long>(lasted), pages.size(), slowest, (peak - before) / 1024, frontBefore / 1024,
      frontPeak / 1024);
  EXPECT_LT(slowest, 1000) << "the other client's slowest page, of " << pages.size();
  EXPECT_LT(peak - before, kPortalMemoryBound);
  EXPECT_LT(frontPeak.load(), kFrontMemoryBound);
  EXPECT_EQ(one("SELECT COUNT(*) FROM inv"), "0");
}

TEST_F(PostLimitsTest, ThirtyUsersBehindOneAddressAreAllAnsweredAndAllSaved) {
  constexpr int kUsers = 30;
  std::vector<Browser> users;
  for (int i = 0; i < kUsers; ++i) users.push_back(loggedIn());
  // 200 idle kept-alive connections of the same address, each after a page.
  std::vector<std::unique_ptr<RawClient>> idle;
  for (int i = 0; i < 200; ++i) {
    auto c = std::make_unique<RawClient>(port(), "127.0.0.1");
    ASSERT_TRUE(c->connected());
    c->send("GET /IndexPage HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    ASSERT_EQ(c->answer(seconds(10)), 200) << i;
    idle.push_back(std::move(c));
  }
  // Every user loads the job form at once, then saves it at once.
  std::vector<int> loaded(kUsers), saved(kUsers);
  std::atomic<int> ready{0};
  std::vector<std::thread> office;
  for (int i = 0; i < kUsers; ++i)
    office.emplace_back([&, i] {
      ++ready;
      while (ready < kUsers) std::this_thread::yield();
      loaded[i] = users[i].get("/UpdateINV?UpdateFile=INV&IDField=INV__JOB_NO&Insert_btn=Insert").status;
      ++ready;
      while (ready < 2 * kUsers) std::this_thread::yield();
      httplib::Params values = {{"INV:JOB_TYPE", "LCL"},
                                {"INV:SERVICE", "STD"},
                                {"INV:REFERENCE", "OFFICE-" + std::to_string(i)},
                                {"INV:FR_LOC", "NORTH SIDE"},
                                {"INV:TO_LOC", "SOUTH BANK"},
                                {"INV:ITEMS", "1"},
                                {"INV:WEIGHT", "23"},
                                {"save_btn", "1"}};
      saved[i] = users[i].post("/UpdateINV", values).status;
    });
  for (auto& t : office) t.join();
  for (int i = 0; i < kUsers; ++i) {
    EXPECT_EQ(loaded[i], 200) << "user " << i;
    EXPECT_EQ(saved[i], 303) << "user " << i;
  }
  EXPECT_EQ(one("SELECT COUNT(*) FROM inv WHERE REFERENCE LIKE 'OFFICE-%'"), std::to_string(kUsers));
}

TEST_F(PostLimitsTest, TheClientsAddressIsTheFrontsWordForItNeverWhatTheClientSent) {
  {
    std::lock_guard lock(logMutex_);
    log_.clear();
  }
  RawClient client(port(), "127.0.0.9");
  ASSERT_TRUE(client.connected());
  client.send(
      "GET /IndexPage HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Real-IP: 6.6.6.6\r\n"
      "X-Forwarded-For: 6.6.6.6\r\n\r\n");
  ASSERT_EQ(client.answer(seconds(10)), 200);
  {
    std::lock_guard lock(logMutex_);
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_EQ(log_[0], std::make_pair(std::string("127.0.0.9"), std::string("/IndexPage")));
  }

  // Requests the front refuses get the site's own page, drawn by the portal for the
  // connection's address whatever the client named: another address, an invented request
  // line, none.
  const std::string forged[] = {"6.6.6.6", "GET /UpdateINV HTTP/1.1", ""};
  struct Refused {
    const char* what;
    std::string head;  // up to the client's own address header
    std::string rest;  // after it
    int status;
    const char* message;
  };
  const Refused refused[] = {
      {"a form past its size", "POST /IndexPage HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2000000\r\n",
       "\r\n", 413, "nothing of it was saved"},
      {"a method the site does not take", "DELETE /IndexPage HTTP/1.1\r\nHost: 127.0.0.1\r\n", "\r\n", 405,
       "does not take that kind of request"},
      {"a put with a body", "PUT /IndexPage HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 30000000\r\n",
       "\r\n" + std::string(64 * 1024, 'x'), 405, "does not take that kind of request"},
      {"a request line past 8 KB", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\nHost: 127.0.0.1\r\n",
       "\r\n", 414, "address of the page is too long"},
      {"a body past a login form's without a login",
       "POST /IndexPage HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n",
       "\r\n10000\r\n" + std::string(0x10000, 'x') + "\r\n", 403, "the page has expired"},
  };
  for (const Refused& r : refused)
    for (const std::string& address : forged) {
      SCOPED_TRACE(std::string(r.what) + ", X-Real-IP \"" + address + "\"");
      {
        std::lock_guard lock(logMutex_);
        log_.clear();
      }
      RawClient refusedClient(port(), "127.0.0.9");
      ASSERT_TRUE(refusedClient.connected());
      refusedClient.send(r.head + "X-Real-IP: " + address + "\r\nX-Forwarded-For: " + address + "\r\n" +
                         r.rest);
      std::string text;
      EXPECT_EQ(refusedClient.answer(seconds(10), &text), r.status) << text.substr(0, 600);
      EXPECT_TRUE(hasSecurityHeaders(text)) << text.substr(0, 600);
      EXPECT_NE(text.find(r.message), std::string::npos) << text.substr(0, 3000);
      std::lock_guard lock(logMutex_);
      ASSERT_EQ(log_.size(), 1u);
      EXPECT_EQ(log_[0], std::make_pair(std::string("127.0.0.9"), std::string(web::kRefusedPagePath)));
    }

  // A portal listening itself (no front) takes the connection's address alone.
  std::string direct;
  web::SiteSettings site = portal::clientSite();
  site.port = 0;
  web::PortalServer alone(site, portal::clientRoutes());
  alone.setLogger([&](int, const std::string& c, const std::string&, const std::string&) { direct = c; });
  ASSERT_TRUE(alone.start()) << alone.problem();
  RawClient straight(alone.port(), "127.0.0.9");
  ASSERT_TRUE(straight.connected());
  straight.send("GET /IndexPage HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Real-IP: 6.6.6.6\r\n\r\n");
  ASSERT_EQ(straight.answer(seconds(10)), 200);
  EXPECT_EQ(direct, "127.0.0.9");
}

}  // namespace
