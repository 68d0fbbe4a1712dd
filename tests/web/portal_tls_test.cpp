// The portal over TLS when the site names a certificate and a key: pages are served,
// the session cookie is marked Secure, and a key that cannot be loaded stops the start
// with a message instead of serving in the clear.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/web/portal_server.h"
#include "tests/support/dictionary_db.h"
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
    s.port = 0;
    s.listenAddress = "127.0.0.1";
    s.certificateFile = cert;
    s.keyFile = key;
    return s;
  }

  std::filesystem::path folder;
  std::string cert;
  std::string key;
};

TEST_F(PortalTls, PagesComeOverTlsWithASecureCookie) {
  web::PortalServer server(site(), portal::clientRoutes());
  ASSERT_TRUE(server.start()) << server.problem();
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

TEST_F(PortalTls, AKeyThatCannotBeLoadedStopsTheStart) {
  std::ofstream(key) << "not a key\n";
  web::PortalServer server(site(), portal::clientRoutes());
  EXPECT_FALSE(server.start());
  EXPECT_NE(server.problem().find("certificate or key"), std::string::npos) << server.problem();
}

}  // namespace
