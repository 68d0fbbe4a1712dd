// The remote close-down server and client on loopback: nothing is accepted without the
// shared secret; with it, warnings and close-downs reach one copy by net name or all;
// forged, stale and replayed requests are refused and the secret is never logged.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/net/close_down_client.h"
#include "platform/net/close_down_server.h"
#include "platform/net/listen_address.h"
#include "platform/net/net_log.h"
#include "platform/net/net_settings.h"
#include "platform/security/session_store.h"
#include "services/settings/settings_access.h"
#include "tests/net/net_wait.h"
#include "tests/support/dictionary_db.h"

using namespace vok;
using namespace vok::net;

// Runs close-down servers inside the test process and sends them requests, some through the client
// and some signed by hand. Each Copy records what its server told it, and the fixture records the
// net log. Both records are kept under a mutex and polled with waitUntil, because requests are
// handled apart from the test's own thread. The shared secret lives in the settings table, so
// tests that expect requests to be accepted store it first.
static auto* const closeDownTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("closedown"));

namespace {

constexpr const char* kSecret = "s3cret-shared-by-the-office";

// The first address is where the server listens, the second is what other copies are given to
// connect to.
ListenOptions closeDownLoopback() {
  ListenOptions o;
  o.bindAddress = "127.0.0.1";
  o.advertisedHost = "127.0.0.1";
  return o;
}

// A connection to a loopback port that says nothing and stays open.
struct IdleConnection {
  int fd = -1;
  // A constructor cannot hold an ASSERT, so a failed connection is reported with EXPECT and the
  // object still exists.
  explicit IdleConnection(std::uint16_t port) {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  }
  ~IdleConnection() { ::close(fd); }
  // Two objects with the same descriptor would close it twice.
  IdleConnection(const IdleConnection&) = delete;
  IdleConnection& operator=(const IdleConnection&) = delete;
};

// One running copy with what it was told.
struct Copy {
  CloseDownServer server;
  std::mutex mutex;
  std::vector<std::string> events;
  // The callbacks hold a pointer to this Copy, so it must stay where it is while the server runs.
  // Both kinds go into one list with a prefix, which lets a test check the order between warnings
  // and close-downs.
  bool start(const std::string& description, const ListenOptions& options = closeDownLoopback()) {
    return server.start("VOKSQL", description,
                        {[this](const std::string& t) { note("warn: " + t); },
                         [this](const std::string& t) { note("close: " + t); }},
                        options);
  }
  void note(const std::string& e) {
    std::lock_guard lock(mutex);
    events.push_back(e);
  }
  // Returns a copy made under the lock, so the caller can compare it while new events arrive.
  std::vector<std::string> seen() {
    std::lock_guard lock(mutex);
    return events;
  }
};

class CloseDownTest : public ::testing::Test {
 protected:
  void SetUp() override {
    net::setSettingReader(&services::readSystableValue);
    // Peer rows from an earlier test would be counted as running copies, and a stored secret would
    // undo the test that needs none.
    test::emptyTables({"NETPEER", "SYSTABLE"});
    setNetLog([this](std::string_view l) {
      std::lock_guard lock(logMutex);
      log.emplace_back(l);
    });
  }
  void TearDown() override {
    // The log function points into this fixture and must be removed before the fixture goes. The
    // servers are locals of the tests and have already been destroyed. The loop then searches the
    // lines of every test, refused requests included, for the secret.
    setNetLog(nullptr);
    for (const auto& l : log) EXPECT_EQ(l.find(kSecret), std::string::npos) << l;
  }
  std::vector<std::string> logged() {
    std::lock_guard lock(logMutex);
    return log;
  }
  std::mutex logMutex;
  std::vector<std::string> log;
};

TEST_F(CloseDownTest, WithoutASecretEverythingIsRefusedAndTheReasonLogged) {
  Copy copy;
  ASSERT_TRUE(copy.start("Ada at desk 1"));
  auto secret = closeDownSecret();  // the setting now exists, empty
  ASSERT_TRUE(secret);
  EXPECT_EQ(*secret, "");
  CloseDownClient client;
  // Without a secret the client gives -1, which differs from the 0 it gives when no copy was
  // chosen.
  EXPECT_EQ(client.sendCloseDown("", true, "bye"), -1);

  // A request signed with a guessed secret reaches the copy and is refused there.
  CloseRequest r{"CLOSE", kCloseDownService, "", "bye", serverClock(), {}};
  // Sent as a raw frame, because the client itself sends nothing while the secret is empty.
  ASSERT_TRUE(sendFrame("127.0.0.1", copy.server.self().port, signRequest(r, "guess")));
  // The wait comes before the check for no events; otherwise an empty list could just mean that
  // the request had not arrived yet.
  ASSERT_TRUE(test::waitUntil([&] { return logged().size() >= 3; }));
  EXPECT_TRUE(copy.seen().empty());
  auto lines = logged();
  EXPECT_NE(lines.back().find("no shared secret"), std::string::npos) << lines.back();
}

TEST_F(CloseDownTest, WarningsAndCloseDownsReachOneCopyOrAll) {
  SET_SYSTABLE_VALUE(kCloseDownSecretSetting, kSecret);
  Copy a, b;
  ASSERT_TRUE(a.start("Ada at desk 1"));
  ASSERT_TRUE(b.start("Bob at desk 2"));
  CloseDownClient client;
  auto copies = client.runningCopies();
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[0].description, "Ada at desk 1");
  EXPECT_EQ(copies[0].netName, a.server.self().netName);
  EXPECT_EQ(copies[0].ipAddress, "127.0.0.1:" + std::to_string(a.server.self().port));
  EXPECT_EQ(copies[0].serviceName, kCloseDownService);

  EXPECT_EQ(client.sendWarning(b.server.self().netName, false, "Save your work"), 1);
  EXPECT_EQ(client.sendWarning("", false, "nobody"), 0);  // no row marked: nothing sent
  // An empty net name with the flag set means all copies, and an empty message is replaced by the
  // server's default text.
  EXPECT_EQ(client.sendCloseDown("", true, ""), 2);
  // The counts differ because only Bob's copy got the warning as well. Waiting for both totals
  // keeps the comparisons below from running too early.
  ASSERT_TRUE(test::waitUntil([&] { return a.seen().size() == 1 && b.seen().size() == 2; }));
  EXPECT_EQ(a.seen(), (std::vector<std::string>{"close: " + a.server.defaultCloseDownMessage}));
  EXPECT_EQ(b.seen(),
            (std::vector<std::string>{"warn: Save your work", "close: " + b.server.defaultCloseDownMessage}));
}

TEST_F(CloseDownTest, ForgedStaleReplayedAndMisdirectedRequestsAreRefused) {
  SET_SYSTABLE_VALUE(kCloseDownSecretSetting, kSecret);
  Copy copy;
  ASSERT_TRUE(copy.start("Ada at desk 1"));
  const std::string me = copy.server.self().netName;
  const std::uint16_t port = copy.server.self().port;
  long long now = serverClock();

  std::string good = signRequest({"WARN", kCloseDownService, me, "first", now, {}}, kSecret);
  // Only the letters change and the proof stays as it was, so the proof no longer fits the text.
  std::string tampered = good;
  tampered.replace(tampered.find("first"), 5, "FIRST");
  struct Case {
    std::string payload;
    const char* reason;  // in the log; nullptr: accepted or silently not for this copy
  } cases[] = {
      {good, nullptr},
      {good, "replay"},
      {tampered, "proof"},
      {signRequest({"WARN", kCloseDownService, me, "x", now, {}}, "wrong secret"), "proof"},
      {signRequest({"WARN", kCloseDownService, me, "x", now - kProofWindowSeconds - 5, {}}, kSecret),
       "time window"},
      {signRequest({"WARN", kCloseDownService, me, "x", now + kProofWindowSeconds + 5, {}}, kSecret),
       "time window"},
      {signRequest({"WARN", "NetCloseAppother", me, "x", now, {}}, kSecret), "another service"},
      {signRequest({"WARN", kCloseDownService, "other/1/1", "x", now, {}}, kSecret), nullptr},
      {"garbage", "malformed"},
  };
  for (const Case& c : cases) {
    // Counted before sending, so that the wait ends on a new line and not on one left by an
    // earlier case.
    std::size_t before = logged().size();
    ASSERT_TRUE(sendFrame("127.0.0.1", port, c.payload));
    if (c.reason) {
      ASSERT_TRUE(test::waitUntil([&] { return logged().size() > before; })) << c.reason;
      EXPECT_NE(logged().back().find(c.reason), std::string::npos) << logged().back();
    }
  }
  // The last good request confirms the ones before it were all handled.
  ASSERT_TRUE(
      sendFrame("127.0.0.1", port, signRequest({"CLOSE", kCloseDownService, me, "last", now, {}}, kSecret)));
  ASSERT_TRUE(test::waitUntil([&] { return copy.seen().size() == 2; }));
  // Comparing the whole list also proves that none of the refused or misdirected requests got
  // through.
  EXPECT_EQ(copy.seen(), (std::vector<std::string>{"warn: first", "close: last"}));
}

TEST_F(CloseDownTest, IdleConnectionsDoNotHoldUpASignedCloseDown) {
  SET_SYSTABLE_VALUE(kCloseDownSecretSetting, kSecret);
  Copy copy;
  ASSERT_TRUE(copy.start("Ada at desk 1"));
  // Held by pointer because an IdleConnection can be neither copied nor moved.
  std::vector<std::unique_ptr<IdleConnection>> idle;
  for (int i = 0; i < 16; ++i) idle.push_back(std::make_unique<IdleConnection>(copy.server.self().port));

  auto sent = std::chrono::steady_clock::now();
  CloseDownClient client;
  EXPECT_EQ(client.sendCloseDown("", true, "bye"), 1);
  ASSERT_TRUE(test::waitUntil([&] { return copy.seen().size() == 1; }, 3000));
  // This is the real limit; the 3000 ms above only bound the wait. The time starts before the
  // client is made, so finding the copy and sending count too.
  EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(800));
  EXPECT_EQ(copy.seen(), (std::vector<std::string>{"close: bye"}));

  // The idle ones are dropped after their short time, and the listener goes on.
  idle.clear();
  EXPECT_EQ(client.sendWarning("", true, "again"), 1);
  ASSERT_TRUE(test::waitUntil([&] { return copy.seen().size() == 2; }));
}

TEST_F(CloseDownTest, ListensOnTheLoopbackAddressUnlessTheSettingNamesAnother) {
  Copy copy;
  ASSERT_TRUE(copy.start("Ada at desk 1", ListenOptions{}));
  EXPECT_EQ(copy.server.address(), "127.0.0.1");
  EXPECT_EQ(copy.server.self().host, "127.0.0.1");  // what the other copies are told

  struct Case {
    const char* setting;
    const char* bound;
  } cases[] = {
      {"", "127.0.0.1"},
      {"0.0.0.0", "0.0.0.0"},
      {"127.0.0.2", "127.0.0.2"},
      {"  127.0.0.1  ", "127.0.0.1"},
      {"desk-7.example.com", "127.0.0.1"},
      {"127.0.0.1; 0.0.0.0", "127.0.0.1"},
  };
  // Spaces around an address are dropped. A host name or a list of two addresses is not taken as
  // an address, and the loopback one is used instead.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    SET_SYSTABLE_VALUE(kListenAddressSetting, c.setting);
    ListenOptions o = listenOptionsFromSettings();
    EXPECT_EQ(o.bindAddress, c.bound);
    EXPECT_EQ(advertisedHostOf(o), std::string(c.bound) == "0.0.0.0" ? security::hostName() : c.bound);
  }
  SET_SYSTABLE_VALUE(kListenAddressSetting, "127.0.0.2");
  Copy second;
  ASSERT_TRUE(second.start("Bob at desk 2", listenOptionsFromSettings()));
  EXPECT_EQ(second.server.address(), "127.0.0.2");
}

}  // namespace
