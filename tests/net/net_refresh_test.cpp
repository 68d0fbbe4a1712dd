// The refresh notifier between copies on loopback: every copy of the service, the
// sender's own included, gets the list; copies of another service and dead copies do
// not; windows ask needReset with their watch lists.
#include "platform/net/net_refresh.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "platform/net/net_log.h"
#include "platform/net/refresh_match.h"
#include "tests/net/net_wait.h"
#include "tests/support/dictionary_db.h"

using namespace vok;
using namespace vok::net;

static auto* const netRefreshTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("netrefresh"));

namespace {

ListenOptions loopback() {
  ListenOptions o;
  o.bindAddress = "127.0.0.1";
  o.advertisedHost = "127.0.0.1";
  o.heartbeatSeconds = 1;
  return o;
}

TEST(NetRefresh, EveryCopyOfTheServiceGetsTheListAndAsksNeedReset) {
  test::emptyTables({"NETPEER"});
  std::vector<std::string> log;
  std::mutex logMutex;
  setNetLog([&](std::string_view l) {
    std::lock_guard lock(logMutex);
    log.emplace_back(l);
  });
  NetRefresh a, b, other;
  std::vector<std::string> heardByB;
  std::mutex heardMutex;
  b.setListener([&](const std::string& l) {
    std::lock_guard lock(heardMutex);
    heardByB.push_back(l);
  });
  ASSERT_TRUE(a.start("VOKSQL", loopback()));
  ASSERT_TRUE(b.start("VOKSQL", loopback()));
  ASSERT_TRUE(other.start("VOKSQL", loopback(), "NetRefreshOther"));
  EXPECT_EQ(PeerRegistry::live(kRefreshService).size(), 2u);

  // A copy that died without leaving: its row is fresh but nobody listens on its port.
  Peer ghost{0, kRefreshService, "ghost/1/1", "VOKSQL", "127.0.0.1", 1, "VOKSQL", 1, 0};
  ASSERT_TRUE(PeerRegistry::enroll(ghost));

  RefreshMark jobs, users;
  b.markNow(jobs);
  b.markNow(users);
  EXPECT_EQ(a.send("|INV|INV_FOJ|"), 1);  // b; the ghost does not answer
  ASSERT_TRUE(test::waitUntil([&] { return b.received() == 1; }));
  EXPECT_EQ(a.received(), 1u);  // the sender's own copy too
  EXPECT_EQ(b.lastList(), "|INV|INV_FOJ|");
  EXPECT_EQ(other.received(), 0u);
  {
    std::lock_guard lock(heardMutex);
    EXPECT_EQ(heardByB, (std::vector<std::string>{"|INV|INV_FOJ|"}));
  }
  EXPECT_TRUE(b.needReset(jobs, "|INV|INV_FOJ|INV_DRIV|"));
  EXPECT_FALSE(b.needReset(jobs, "|INV|INV_FOJ|INV_DRIV|"));  // the mark moved on
  EXPECT_FALSE(b.needReset(users, "|SYSUSER|"));

  EXPECT_EQ(b.send("|SYSUSER|BRANCHES|"), 1);
  ASSERT_TRUE(test::waitUntil([&] { return a.received() == 2; }));
  EXPECT_TRUE(b.needReset(users, "|SYSUSER|"));
  EXPECT_FALSE(b.needReset(jobs, "|INV|"));

  // A list longer than 1024 characters is cut on receipt.
  std::string longList = "|" + std::string(2000, 'X') + "|";
  a.send(longList);
  ASSERT_TRUE(test::waitUntil([&] { return b.received() == 3; }));
  EXPECT_EQ(b.lastList().size(), kMaxRefreshList);

  // Dead copies leave the list once their heartbeat is older than the expiry.
  setPeerExpirySeconds(2);
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(c.execute("UPDATE netpeer SET HEARTBEAT = HEARTBEAT - 100 WHERE NETNAME = 'ghost/1/1'"));
  EXPECT_EQ(PeerRegistry::live(kRefreshService).size(), 2u);
  PeerRegistry::expire();
  db::Statement st;
  ASSERT_TRUE(st.run("SELECT COUNT(*) FROM netpeer WHERE NETNAME = 'ghost/1/1'") && st.fetch());
  EXPECT_EQ(*st.integer(1), 0);
  setPeerExpirySeconds(30);

  b.stop();
  EXPECT_EQ(PeerRegistry::live(kRefreshService).size(), 1u);
  EXPECT_EQ(a.send("|INV|"), 0);
  setNetLog(nullptr);
  bool ghostLogged = false;
  for (const auto& l : log) ghostLogged = ghostLogged || l.find("ghost/1/1") != std::string::npos;
  EXPECT_TRUE(ghostLogged);
}

TEST(NetRefresh, AMarkOlderThanTheKeptListsAlwaysResets) {
  NetRefresh alone;  // not started: lists processed in this copy only
  RefreshMark mark;
  alone.markNow(mark);
  for (int i = 0; i < 100; ++i) alone.send("|INV|");
  EXPECT_TRUE(alone.needReset(mark, "|SYSUSER|"));
  EXPECT_FALSE(alone.needReset(mark, "|SYSUSER|"));
}

}  // namespace
