// The portal over TLS when the site names a certificate and a key, as the run command
// serves it: TLS ends at the front server (nginx) before the portal. Pages are served,
// the session cookie is marked Secure, and a key that cannot be loaded stops the start
// with a message instead of serving in the clear. TLS 1.2 is taken with forward-secret
// authenticated encryption only, whatever else a client offers. Posts over TLS that stall
// from one client address are dropped by the front while another client's pages answer
// within a second.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/web/portal_server.h"
#include "tests/support/dictionary_db.h"
#include "tests/web/front_run.h"
#include "tests/web/loopback_client.h"
#include "web/portal/portal_pages.h"

extern char** environ;

using namespace vok;

static auto* const portalTlsTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("webtls"));

namespace {

int runQuietly(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // openssl reports its progress on standard error: kept out of the test's output.
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

struct SlowPost {
  int status = -1;  // the answer's status; 0 when the portal closed without one, -1 unsent
  long long secs = 0;
};

// Whether the portal sent an answer or closed: what the socket shows may be only the
// session tickets TLS 1.3 sends after the handshake.
bool answeredOrClosed(SSL* ssl, int fd) {
  const int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  char c;
  const int r = SSL_peek(ssl, &c, 1);
  const bool waiting = r <= 0 && SSL_get_error(ssl, r) == SSL_ERROR_WANT_READ;
  fcntl(fd, F_SETFL, flags);
  return !waiting;
}

// The front's timeouts here: a head within 2 s, no gap in a body over 2 s.
constexpr int kFrontSeconds = 2;

// A post over TLS from a loopback address of its own (127.0.0.x), its head at once and
// then its body a byte each time the front has waited longer than it waits for a body's
// next bytes, until the front answers or closes, for at most `most`.
SlowPost slowTlsPost(int port, const char* from, seconds most) {
  SlowPost out;
  const auto start = Clock::now();
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  // Every read of the client ends in time, the handshake's too.
  timeval limit{static_cast<time_t>(most.count()), 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  SSL* ssl = SSL_new(context);
  const bool connected = test::connectFrom(fd, from, port) && SSL_set_fd(ssl, fd) == 1;
  // A connection closed while it waited for a worker ends before its handshake.
  if (connected) out.status = 0;
  if (connected && SSL_connect(ssl) == 1) {
    const std::string head =
        "POST /UpdateINV HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 100\r\n\r\n";
    bool sending = SSL_write(ssl, head.data(), static_cast<int>(head.size())) > 0;
    while (sending && Clock::now() - start < most) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, (kFrontSeconds + 1) * 1000) > 0 && answeredOrClosed(ssl, fd)) break;
      sending = SSL_write(ssl, "f", 1) > 0;
    }
    std::string got;
    char buf[4096];
    for (int n; got.find("\r\n\r\n") == std::string::npos && (n = SSL_read(ssl, buf, sizeof buf)) > 0;)
      got.append(buf, static_cast<std::size_t>(n));
    out.status = got.rfind("HTTP/1.1 ", 0) == 0 ? std::stoi(got.substr(9, 3)) : 0;
  }
  out.secs = std::chrono::duration_cast<seconds>(Clock::now() - start).count();
  SSL_free(ssl);
  SSL_CTX_free(context);
  close(fd);
  return out;
}

class PortalTls : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() / ("vok-tls-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    cert = (folder / "cert.pem").string();
    key = (folder / "key.pem").string();
    ASSERT_EQ(runQuietly({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj",
                          "/CN=localhost", "-days", "1", "-keyout", key, "-out", cert}),
              0);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  web::SiteSettings site() const {
    web::SiteSettings s = portal::clientSite();
    s.certificateFile = cert;
    s.keyFile = key;
    return s;
  }

  std::filesystem::path folder;
  std::string cert;
  std::string key;
};

TEST_F(PortalTls, PagesComeOverTlsWithASecureCookie) {
  test::FrontedPortal server(site(), portal::clientRoutes());
  ASSERT_TRUE(server.ok()) << server.problem();
  httplib::SSLClient client("127.0.0.1", server.port());
  client.enable_server_certificate_verification(false);  // a certificate made for the test
  client.set_read_timeout(60, 0);
  auto r = client.Get("/");
  ASSERT_TRUE(r) << httplib::to_string(r.error());
  EXPECT_EQ(r->status, 200);
  EXPECT_NE(r->body.find("Vok Courier Web Interface"), std::string::npos);
  const std::string cookie = r->get_header_value("Set-Cookie");
  EXPECT_NE(cookie.find("; Secure"), std::string::npos) << cookie;
  EXPECT_NE(cookie.find("HttpOnly"), std::string::npos) << cookie;
  // Plain HTTP on the TLS port gets no page.
  httplib::Client plain("127.0.0.1", server.port());
  auto p = plain.Get("/");
  EXPECT_TRUE(!p || p->status != 200);
}

TEST_F(PortalTls, SlowPostsOfOneClientAreDroppedWhileOthersAreAnswered) {
  // A client that goes away while its answer is written must not end the test.
  std::signal(SIGPIPE, SIG_IGN);
  web::SiteSettings s = site();
  s.threads = 8;
  test::FrontedPortal server(s, portal::clientRoutes(), kFrontSeconds, kFrontSeconds);
  ASSERT_TRUE(server.ok()) << server.problem();
  const auto client = [&] {
    auto c = std::make_unique<httplib::SSLClient>("127.0.0.1", server.port());
    c->enable_server_certificate_verification(false);  // a certificate made for the test
    c->set_read_timeout(60, 0);
    return c;
  };

  // Twice as many slow posts as the portal has workers, all from one address.
  const auto most = seconds(4 * kFrontSeconds + 8);
  std::vector<SlowPost> posts(16);
  std::vector<std::thread> posting;
  for (auto& post : posts) {
    posting.emplace_back([&post, &server, most] { post = slowTlsPost(server.port(), "127.0.0.2", most); });
  }
  // The other client asks for a page every 20 ms meanwhile, each answer timed (a loaded
  // machine's slower handshakes still fit several pages into the posts' few seconds).
  std::atomic<bool> over{false};
  std::vector<std::pair<int, long long>> pages;  // status, milliseconds
  std::thread browsing([&] {
    while (!over) {
      const auto start = Clock::now();
      auto r = client()->Get("/");
      pages.emplace_back(r ? r->status : 0,
                         std::chrono::duration_cast<milliseconds>(Clock::now() - start).count());
      std::this_thread::sleep_for(milliseconds(20));
    }
  });
  for (auto& t : posting) t.join();
  over = true;
  browsing.join();

  // Each slow post dropped once its body stalled longer than the front waits.
  for (std::size_t i = 0; i < posts.size(); ++i) {
    EXPECT_EQ(posts[i].status, 0) << "slow post " << i;
    EXPECT_LE(posts[i].secs, 2 * kFrontSeconds + 3) << "slow post " << i;
  }
  // The posts last a few seconds of the front's short wait: a loaded machine fits fewer pages in them.
  ASSERT_GE(pages.size(), 5u);
  long long slowest = 0;
  for (const auto& [status, ms] : pages) {
    EXPECT_EQ(status, 200);
    slowest = std::max(slowest, ms);
  }
  EXPECT_LT(slowest, 1000) << "the other client's slowest page, of " << pages.size();

  // A post sent at once is still read and answered over TLS.
  auto c = client();
  auto page = c->Get("/LoginForm");
  ASSERT_TRUE(page) << httplib::to_string(page.error());
  std::smatch token;
  ASSERT_TRUE(std::regex_search(page->body, token, std::regex("data-token=\"([0-9a-f]+)\"")));
  const std::string cookie = page->get_header_value("Set-Cookie");
  auto r = c->Post("/LoginForm", {{"Cookie", cookie.substr(0, cookie.find(';'))}},
                   httplib::Params{{"LOGIN_COY", "ACME"},
                                   {"LOGIN_ID", "nobody"},
                                   {"LOGIN_PASSWORD", "wrong"},
                                   {"save_btn", "1"},
                                   {"_token", token[1]}});
  ASSERT_TRUE(r) << httplib::to_string(r.error());
  EXPECT_EQ(r->status, 200) << r->body;
}

// Whether a TLS handshake with the front succeeds for a client that offers only `suites`
// (TLS 1.2 at the most when `tls12`).
bool handshakes(int port, const char* suites, bool tls12) {
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  if (tls12) SSL_CTX_set_max_proto_version(context, TLS1_2_VERSION);
  // Level 0: the client offers what it is told to, however weak (the front must refuse it).
  const bool offered = !tls12 || SSL_CTX_set_cipher_list(context, suites) == 1;
  SSL* ssl = SSL_new(context);
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  timeval limit{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  const bool done = offered && test::connectFrom(fd, "127.0.0.1", port) && SSL_set_fd(ssl, fd) == 1 &&
                    SSL_connect(ssl) == 1;
  SSL_free(ssl);
  SSL_CTX_free(context);
  close(fd);
  return done;
}

TEST_F(PortalTls, OnlyForwardSecretAeadSuitesAreTakenOverTls12) {
  test::FrontedPortal server(site(), portal::clientRoutes());
  ASSERT_TRUE(server.ok()) << server.problem();
  struct Client {
    const char* what;
    const char* suites;
    bool tls12;
    bool taken;
  };
  const Client clients[] = {
      {"CBC suites with forward secrecy",
       "ECDHE-RSA-AES128-SHA256:ECDHE-RSA-AES256-SHA384:ECDHE-RSA-AES128-SHA:ECDHE-RSA-AES256-SHA:"
       "DHE-RSA-AES128-SHA256:DHE-RSA-AES256-SHA:@SECLEVEL=0",
       true, false},
      {"AEAD suites without forward secrecy", "AES128-GCM-SHA256:AES256-GCM-SHA384:AES128-CCM:@SECLEVEL=0",
       true, false},
      {"CBC suites without forward secrecy", "AES128-SHA256:AES256-SHA256:AES128-SHA:AES256-SHA:@SECLEVEL=0",
       true, false},
      {"finite-field key exchange with AEAD",
       "DHE-RSA-AES128-GCM-SHA256:DHE-RSA-CHACHA20-POLY1305:@SECLEVEL=0", true, false},
      {"ECDHE with AES-GCM", "ECDHE-RSA-AES128-GCM-SHA256", true, true},
      {"ECDHE with AES-256-GCM", "ECDHE-RSA-AES256-GCM-SHA384", true, true},
      {"ECDHE with ChaCha20-Poly1305", "ECDHE-RSA-CHACHA20-POLY1305", true, true},
      {"TLS 1.3", "", false, true},
  };
  for (const Client& c : clients) EXPECT_EQ(handshakes(server.port(), c.suites, c.tls12), c.taken) << c.what;

  // Every TLS 1.2 suite this client library knows, one at a time: those taken all have
  // ECDHE's key exchange and authenticated encryption.
  SSL_CTX* all = SSL_CTX_new(TLS_client_method());
  ASSERT_EQ(SSL_CTX_set_cipher_list(all, "ALL:COMPLEMENTOFALL:@SECLEVEL=0"), 1);
  SSL* probe = SSL_new(all);
  STACK_OF(SSL_CIPHER)* suites = SSL_get1_supported_ciphers(probe);
  int tried = 0, taken = 0;
  for (int i = 0; i < sk_SSL_CIPHER_num(suites); ++i) {
    const SSL_CIPHER* suite = sk_SSL_CIPHER_value(suites, i);
    if (std::string(SSL_CIPHER_get_version(suite)) == "TLSv1.3") continue;  // TLS 1.3's own
    ++tried;
    const std::string name = std::string(SSL_CIPHER_get_name(suite)) + ":@SECLEVEL=0";
    if (!handshakes(server.port(), name.c_str(), true)) continue;
    ++taken;
    EXPECT_EQ(SSL_CIPHER_get_kx_nid(suite), NID_kx_ecdhe) << SSL_CIPHER_get_name(suite);
    EXPECT_TRUE(SSL_CIPHER_is_aead(suite)) << SSL_CIPHER_get_name(suite);
  }
  sk_SSL_CIPHER_free(suites);
  SSL_free(probe);
  SSL_CTX_free(all);
  EXPECT_GT(tried, 20);
  EXPECT_EQ(taken, 3);  // the RSA certificate's: AES-128-GCM, AES-256-GCM, ChaCha20-Poly1305
}

TEST_F(PortalTls, AKeyThatCannotBeLoadedStopsTheStart) {
  std::ofstream(key) << "not a key\n";
  test::FrontedPortal server(site(), portal::clientRoutes());
  EXPECT_FALSE(server.ok());
  EXPECT_NE(server.problem().find("key"), std::string::npos) << server.problem();
  // Nothing answers in the clear in its place.
  httplib::Client plain("127.0.0.1", server.port());
  EXPECT_FALSE(plain.Get("/"));
}

}  // namespace
