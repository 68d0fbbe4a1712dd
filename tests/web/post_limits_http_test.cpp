// Posts against the client portal over real HTTP on loopback, sent by hand on sockets of
// their own: each post is held to what its road carries, counted as it is read whatever
// it says of its length, so the answer comes once that much has come (the rest is never
// waited for); a post no page will take is refused at what a login form carries; a broken
// post's answer carries the site's headers. Then a burst of hostile posts from one client
// address (posts of small fields as large as the site's limit, a 200 MB chunked post, a
// post with no length, twenty posts sent a byte a second): another client's pages answer
// within a second throughout, the portal's memory stays within its bound, and each
// hostile post is answered or, if it trickles, dropped. Posts within their roads, chunked
// or without a length, still book their job.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/web/connection_guard.h"
#include "platform/web/portal_server.h"
#include "tests/support/dictionary_db.h"
#include "tests/web/browser.h"
#include "tests/web/job_fixture.h"
#include "tests/web/loopback_client.h"
#include "web/portal/portal_pages.h"

using namespace vok;
using test::Browser;
using namespace test::jobs;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

static auto* const postLimitsHttpTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("webposts"));

namespace {

constexpr long long kMB = 1024 * 1024;

// A connection of a client of its own: a loopback address of its own (127.0.0.x) tells it
// apart from the other clients, as the portal tells clients apart by their address.
class RawClient {
 public:
  RawClient(int port, const char* from) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    connected_ = test::connectFrom(fd_, from, port);
  }
  ~RawClient() { close(fd_); }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool connected() const { return connected_; }
  void endSending() { shutdown(fd_, SHUT_WR); }

  // Sends `data` unless the portal answers (or closes) first: false then.
  bool send(std::string_view data) {
    while (!data.empty()) {
      pollfd p{fd_, POLLIN | POLLOUT, 0};
      if (poll(&p, 1, 30000) <= 0 || (p.revents & (POLLIN | POLLERR | POLLHUP))) return false;
      const ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (n <= 0) return false;
      data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  // The portal's answer, read within `wait`: its status (0 when none came: the wait ended
  // or the connection closed without one) and its whole text.
  int answer(milliseconds wait, std::string* text = nullptr) {
    std::string got;
    const auto until = Clock::now() + wait;
    std::size_t need = std::string::npos;
    while (got.size() < need) {
      const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now()).count();
      pollfd p{fd_, POLLIN, 0};
      if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) break;
      char buf[16384];
      const ssize_t n = recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
      const auto headEnd = got.find("\r\n\r\n");
      if (need == std::string::npos && headEnd != std::string::npos) {
        const auto at = got.find("Content-Length: ");
        need = headEnd + 4 + (at < headEnd ? std::stoull(got.substr(at + 16)) : 0);
      }
    }
    if (text) *text = got;
    if (got.size() < need || got.rfind("HTTP/1.1 ", 0) != 0) return 0;
    return std::stoi(got.substr(9, 3));
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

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

#if defined(__SANITIZE_ADDRESS__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

// The memory the process's allocations hold at the moment (its resident size would count
// what the sanitizers keep of freed blocks, long after).
long long heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
  const struct mallinfo2 m = mallinfo2();
  return static_cast<long long>(m.uordblks + m.hblkhd);
#endif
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

class PostLimitsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    web::SiteSettings c = portal::clientSite();
    c.port = 0;
    c.listenAddress = "127.0.0.1";
    c.threads = 8;
    server_ = std::make_unique<web::PortalServer>(c, portal::clientRoutes());
    ASSERT_TRUE(server_->start()) << server_->problem();
  }
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override {
    loadJobFixture();
    test::emptyTables({"WEBFORM", "INV_AUDIT"});
  }

  static int port() { return server_->port(); }

  static Browser loggedIn() {
    Browser b(port(), server_->site().cookieName());
    b.get("/LoginForm");
    auto r = b.post(
        "/LoginForm",
        {{"LOGIN_COY", "ACME"}, {"LOGIN_ID", "ann"}, {"LOGIN_PASSWORD", "Secret-1"}, {"save_btn", "1"}});
    EXPECT_EQ(r.status, 303) << r.body;
    return b;
  }
  static std::string cookieOf(const Browser& b) { return server_->site().cookieName() + "=" + b.cookie; }

  static inline std::unique_ptr<web::PortalServer> server_;
};

TEST_F(PostLimitsTest, APostIsAnsweredOnceItPassesItsRoadsRoomWhateverItSaysOfItsLength) {
  Browser ann = loggedIn();
  Browser visitor(port(), server_->site().cookieName());
  visitor.get("/LoginForm");  // a live session that has no login
  ASSERT_FALSE(visitor.cookie.empty());
  const std::string form = "application/x-www-form-urlencoded";
  const std::string multipart = std::string("multipart/form-data; boundary=") + kBoundary;
  const long long most = server_->site().maxPostBytes();

  struct Case {
    const char* what;
    const Browser* who;  // null: no session
    std::string type;
    long long length;  // what the head says; -1: nothing
    bool chunked;
    const std::string* block;
    long long sent;  // what is sent before the answer is waited for
    int status;
  };
  const Case cases[] = {
      {"no session, says 1 MB", nullptr, form, kMB, false, &fieldsBlock(), 0, 403},
      {"no session, chunked", nullptr, form, -1, true, &fieldsBlock(), 20 * 1024, 403},
      {"no session, no length", nullptr, form, -1, false, &fieldsBlock(), 20 * 1024, 403},
      {"a session without login, page needs one", &visitor, form, kMB, false, &fieldsBlock(), 0, 403},
      {"logged in, form says more than its values", &ann, form, 2 * kMB, false, &fieldsBlock(), 0, 413},
      {"logged in, form chunked", &ann, form, -1, true, &fieldsBlock(), kMB + 64 * 1024, 413},
      {"logged in, form with no length", &ann, form, -1, false, &fieldsBlock(), kMB + 64 * 1024, 413},
      {"logged in, form of tiny fields", &ann, form, kMB, false, &fieldsBlock(), 300 * 1024, 413},
      {"logged in, multipart says more than the site's", &ann, multipart, most + 1, false, &partsBlock(), 0,
       413},
      {"logged in, multipart of tiny parts", &ann, multipart, most, false, &partsBlock(), kMB + 64 * 1024,
       413},
      {"logged in, multipart chunked", &ann, multipart, -1, true, &partsBlock(), kMB + 64 * 1024, 413},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawClient client(port(), "127.0.0.1");
    ASSERT_TRUE(client.connected());
    const std::string cookie = c.who ? cookieOf(*c.who) : std::string();
    const std::string token = c.who ? c.who->token : std::string();
    client.send(postHead("/UpdateINV", c.type, c.length, c.chunked, cookie, token));
    sendBody(client, *c.block, c.sent, c.chunked);
    // The rest of the body is never sent: the answer comes all the same.
    std::string text;
    EXPECT_EQ(client.answer(seconds(5), &text), c.status) << text.substr(0, 300);
    EXPECT_TRUE(hasSecurityHeaders(text)) << text.substr(0, 600);
    if (c.status == 413) {
      EXPECT_NE(text.find("nothing of it was saved"), std::string::npos);
    }
  }
  EXPECT_EQ(one("SELECT COUNT(*) FROM inv"), "0");

  // A broken post (a chunk whose size is no number) is refused with the site's headers.
  RawClient broken(port(), "127.0.0.1");
  broken.send(postHead("/UpdateINV", form, -1, true, cookieOf(ann), ann.token) + "zz\r\nf=1\r\n0\r\n\r\n");
  std::string text;
  EXPECT_EQ(broken.answer(seconds(5), &text), 400) << text;
  EXPECT_TRUE(hasSecurityHeaders(text)) << text;
}

TEST_F(PostLimitsTest, PostsWithinTheirRoadsBookTheirJobChunkedOrWithNoLength) {
  Browser ann = loggedIn();
  int n = 0;
  for (const bool chunked : {true, false}) {
    SCOPED_TRACE(chunked ? "chunked" : "no length");
    ann.get("/UpdateINV?UpdateFile=INV&IDField=INV__JOB_NO&Insert_btn=Insert");
    const std::string reference = "ROAD-" + std::to_string(++n);
    // Close to what a form's values may come to (a text the form does not know makes up
    // the most of it), in many pieces.
    const std::string body =
        bookingBody(reference, ann.form) + "&INV%3ADRIVER_INSTR=Ring&NOTE=" + std::string(900 * 1024, 'x');
    RawClient client(port(), "127.0.0.1");
    ASSERT_TRUE(client.connected());
    client.send(
        postHead("/UpdateINV", "application/x-www-form-urlencoded", -1, chunked, cookieOf(ann), ann.token));
    ASSERT_TRUE(sendBody(client, body, static_cast<long long>(body.size()), chunked));
    // With no length the body ends where the client stops sending.
    if (!chunked) client.endSending();
    std::string text;
    EXPECT_EQ(client.answer(seconds(10), &text), 303) << text.substr(0, 2000);
    EXPECT_EQ(one("SELECT DRIVER_INSTR FROM inv WHERE REFERENCE = ?", {reference}), "Ring");
  }
}

// What the portal's allocations may grow by while the burst lasts: each post it reads holds
// at most a form's values (1 MB; as kept entries a few MB), on at most eight workers at
// once. (The hostile clients run in a process of their own.)
constexpr long long kMemoryBound = 64 * kMB;

TEST_F(PostLimitsTest, HostilePostsFromOneAddressNeitherStopThePortalForOthersNorSwellIt) {
  Browser ann = loggedIn();
  Browser other = loggedIn();
  const long long before = heapInUse();
  std::atomic<bool> over{false};
  std::atomic<long long> peak{before};
  std::thread memory([&] {
    while (!over) {
      peak = std::max(peak.load(), heapInUse());
      std::this_thread::sleep_for(milliseconds(10));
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
  const std::string command = std::string("python3 ") + source + "/tests/web/post_flood.py " +
                              std::to_string(port()) + " " + cookieOf(ann) + " " + ann.token + " " +
                              std::to_string(server_->site().maxPostBytes());
  std::map<std::string, std::pair<int, int>> posts;  // "burst 3": status, seconds
  FILE* flood = popen(command.c_str(), "r");
  ASSERT_NE(flood, nullptr);
  char line[256];
  while (std::fgets(line, sizeof line, flood)) {
    char kind[16];
    int n = 0, status = -1, secs = 0;
    if (std::sscanf(line, "%15s %d %d %d", kind, &n, &status, &secs) >= 3)
      posts[std::string(kind) + " " + std::to_string(n)] = {status, secs};
  }
  EXPECT_EQ(pclose(flood), 0);
  const auto lasted = Clock::now() - start;
  over = true;
  browsing.join();
  memory.join();

  // The burst: refused with no session at what a login form carries, by the site's limit
  // past it with the session; nothing of it read beyond that.
  for (int i = 0; i < 11; ++i) EXPECT_EQ(posts["burst " + std::to_string(i)].first, i < 8 ? 403 : 413) << i;
  // The slow posts: each dropped once it falls behind a slow line's pace, answered 408
  // when it held a worker, closed when it waited for one; none lasts long.
  int timedOut = 0;
  for (int i = 0; i < 20; ++i) {
    const auto [status, secs] = posts["slow " + std::to_string(i)];
    EXPECT_TRUE(status == 408 || status == 0) << "slow post " << i << ": " << status;
    EXPECT_LE(secs, 2 * web::RequestPace::kGrace.count() + 3) << "slow post " << i;
    timedOut += status == 408;
  }
  EXPECT_GE(timedOut, 1);
  EXPECT_GE(lasted, web::RequestPace::kGrace);

  ASSERT_GT(pages.size(), 20u);
  long long slowest = 0;
  for (const auto& [status, ms] : pages) {
    EXPECT_EQ(status, 200);
    slowest = std::max(slowest, ms);
  }
  std::printf("the other client's slowest page of %zu: %lld ms; the portal grew by %lld MB\n", pages.size(),
              slowest, (peak - before) / kMB);
  EXPECT_LT(slowest, 1000) << "the other client's slowest page, of " << pages.size();
  EXPECT_LT(peak - before, kMemoryBound) << "grew from " << before / kMB << " MB to " << peak / kMB << " MB";
  EXPECT_EQ(one("SELECT COUNT(*) FROM inv"), "0");
}

}  // namespace
