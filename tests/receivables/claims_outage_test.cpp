// The entry form while the database server is down, on a server of the test's own that
// it kills and starts again: OK cannot read the client, which is told as the lost
// server it is (no client selection, no driver text); Cancel cannot release the entry's
// claims, which is told, and the form stays; once the server is back Cancel releases
// them. Claims an open form made before a restart are its own still: another clerk is
// asked before taking one, and the form's OK says so when one was taken.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "accounts/receivables/receivables_windows.h"
#include "platform/base/text_util.h"
#include "platform/db/connection.h"
#include "platform/table/schema.h"
#include "platform/ui/request.h"
#include "tests/receivables/books_fixture.h"
#include "tests/receivables/entry_windows.h"
#include "tests/support/private_database.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using V = std::vector<std::string>;

namespace {

constexpr const char* kUnreachable = "The database server cannot be reached. Please try again.";
constexpr const char* kNotReleased =
    "The database server cannot be reached, so the allocations of this entry to statements were not "
    "released. Please try again.";

using test::kAllocate;
using test::kClaim;
using test::kList;
using test::kStatements;
constexpr const char* kTaken = "changed by another user";

test::PrivateDatabase database;
test::PrivateServer* server = nullptr;

// Marks that two clerks' threads pass each other; a mark never passed ends the wait
// after two minutes, as a failure.
class Marks {
 public:
  void pass(const std::string& mark) {
    {
      std::lock_guard lock(mutex_);
      passed_.insert(mark);
    }
    changed_.notify_all();
  }
  bool await(const std::string& mark) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::minutes(2), [&] { return passed_.count(mark) > 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::set<std::string> passed_;
};

// Enters a receipt of 50.00 from ACME on an open entry form and claims it for the second
// statement listed, ending at the claim's OK.
ScriptedEventSource& claimFiftyForAcme(ScriptedEventSource& s) {
  return s.expectWindow("Record Will Be Added")
      .type("PCJ:CLIENT_CODE", "ACME")
      .type("PCJ:AMOUNT", "50.00")
      .press("&Allocate to Statements")
      .expectWindow(kStatements)
      .choose("List", 2)
      .press(kAllocate)
      .expectWindow(kClaim)
      .press("&OK");
}

class ClaimsWhileTheServerIsDown : public test::ScriptedTest {
 protected:
  static void SetUpTestSuite() {
    ini_ = test::privateIni("pcj_outage");
    database.open("vokpcjdown");
    server = database.server();
    installMessageWindows();
  }
  static void TearDownTestSuite() {
    database.close();
    server = nullptr;
    std::filesystem::remove(ini_);
  }
  void SetUp() override {
    ScriptedTest::SetUp();
    test::setUpBooks();
  }
  int shown(std::string_view text) const {
    int n = 0;
    for (const auto& m : script.messages())
      if (m.text.find(text) != std::string::npos) ++n;
    return n;
  }

 private:
  static inline std::filesystem::path ini_;
};

TEST_F(ClaimsWhileTheServerIsDown, CancelThatCannotReleaseTheClaimsSaysSoAndKeepsTheForm) {
  script.answerAlways(kUnreachable, Button::Cancel);
  script.expectWindow(kList).press("&Add");
  claimFiftyForAcme(script).expectWindow(kStatements).press("Return to Main Screen");
  script.expectWindow("Record Will Be Added").check([](Window&) {
    EXPECT_EQ(test::statements().front(), "501|50.00|1|50.00");
    server->kill();
  });
  // OK cannot read the client: the form stays, with no client selection.
  script.press("&OK").expectWindow("Record Will Be Added");
  // Cancel cannot release the claim: told, and the form stays as the clerk left it.
  script.press("&Cancel").answer("Changes will be lost!", Button::Yes).answer(kNotReleased, Button::Ok);
  script.expectWindow("Record Will Be Added").check([](Window& w) {
    EXPECT_EQ(clip(left(w["PCJ:AMOUNT"].value)), "50.00");
    EXPECT_EQ(clip(left(w["PCJ:CLIENT_CODE"].value)), "ACME");
    ASSERT_TRUE(server->start()) << server->problem();
  });
  // The server is back: Cancel again releases it and closes the form.
  script.press("&Cancel").answer("Changes will be lost!", Button::Yes);
  script.expectWindow("Payments/Credit Notes/Credit Journals").key(Key::Esc);
  BrowsePCJFILE();
  expectCleanRun();
  EXPECT_GE(shown(kUnreachable), 1);
  EXPECT_EQ(shown(kNotReleased), 1);
  for (const auto& m : script.messages()) {
    EXPECT_EQ(m.caption.find("SQL Error"), std::string::npos) << m.caption << ": " << m.text;
    EXPECT_EQ(m.text.find("socket"), std::string::npos) << m.text;
    EXPECT_EQ(m.text.find("2002"), std::string::npos) << m.text;
  }
  for (const auto& title : script.titles()) EXPECT_NE(title, "Select Client");
  EXPECT_EQ(test::column("SELECT COUNT(*) FROM stmnt WHERE PCJ_REC_NO <> 0 OR PCJ_AMT_APPLIED <> 0"),
            (V{"0"}));
  EXPECT_EQ(test::column("SELECT COUNT(*) FROM pcjfile"), (V{"0"}));
  EXPECT_BOOKS_BALANCE();
}

// The first clerk's new entry claims the period 1 statement; the server restarts while
// the form stays open, the clerk idle or typing. The second clerk is asked before the
// claim is taken (its lock went with the restart, not with the first clerk's program).
// The first clerk's OK then finds the claim gone: it says so, posts nothing and keeps the
// form with what was typed; OK again posts the entry with nothing allocated.
TEST_F(ClaimsWhileTheServerIsDown, AClaimTakenAfterARestartIsToldWhenTheFormPosts) {
  for (const bool typing : {false, true}) {
    SCOPED_TRACE(typing ? "typing" : "idle");
    test::setUpBooks();
    Marks marks;
    ScriptedEventSource first;
    std::thread clerk([&] {
      setEventSource(&first);
      claimFiftyForAcme(first.answerAlways(kUnreachable, Button::Retry))
          .expectWindow(kStatements)
          .check([](Window& w) { EXPECT_EQ(clip(left(w["AMT_ALLOCATED"].value)), "50.00"); })
          .press("Return to Main Screen")
          .expectWindow("Record Will Be Added")
          .check([&](Window&) {
            marks.pass("claimed");
            EXPECT_TRUE(marks.await("restarted"));
          });
      if (typing) first.type("PCJ:REFERENCE", "TYPED");
      first
          .check([&](Window&) {
            marks.pass("waiting");
            EXPECT_TRUE(marks.await("taken"));
          })
          .press("&OK")
          .answer(kTaken, Button::Ok)
          .expectWindow("Record Will Be Added")
          .check([typing](Window& w) {
            EXPECT_EQ(clip(left(w["PCJ:AMOUNT"].value)), "50.00");
            EXPECT_EQ(clip(w["PCJ:REFERENCE"].value), typing ? "TYPED" : "");
            EXPECT_EQ(test::column("SELECT COUNT(*) FROM pcjfile WHERE REC_NO = 1"), (V{"0"}));
          })
          .press("&OK");
      GLOBALREQUEST = request::Insert;
      UpdatePCJFILE();
      setEventSource(nullptr);
    });

    ScriptedEventSource second;
    auto secondClerk = [&] {
      ASSERT_TRUE(marks.await("claimed"));
      EXPECT_EQ(test::statements().front(), "501|50.00|1|50.00");
      server->kill();
      ASSERT_TRUE(server->start()) << server->problem();
      marks.pass("restarted");
      ASSERT_TRUE(marks.await("waiting"));
      setEventSource(&second);
      claimFiftyForAcme(second.answerAlways(kUnreachable, Button::Retry).expectWindow(kList).press("&Add"))
          .answer("Statement Allocated", Button::Yes)
          .expectWindow(kStatements)
          .press("Return to Main Screen")
          .press("&OK")
          .expectWindow(kList)
          .check([&](Window&) { marks.pass("taken"); })
          .key(Key::Esc);
      BrowsePCJFILE();
      setEventSource(&script);
    };
    secondClerk();
    // The first clerk goes on, whatever became of the second.
    for (const char* mark : {"restarted", "taken"}) marks.pass(mark);
    clerk.join();

    for (ScriptedEventSource* s : {&first, &second}) {
      EXPECT_TRUE(s->problems().empty()) << ::testing::PrintToString(s->problems());
      EXPECT_TRUE(s->finished());
    }
    int told = 0;
    for (const auto& m : first.messages()) told += m.text.find(kTaken) != std::string::npos;
    EXPECT_EQ(told, 1);
    EXPECT_EQ(test::rowsOf("SELECT REC_NO, AMOUNT, UNALLOC_AMT, REFERENCE FROM pcjfile ORDER BY REC_NO"),
              (V{std::string("1|50.00|50.00|") + (typing ? "TYPED" : ""), "2|50.00|0.00|"}));
    EXPECT_EQ(test::rowsOf("SELECT REC_NO, STMNT_NO, AMOUNT FROM pcjitems JOIN stmnt USING (CLIENT_CODE, "
                           "STMNT_DATE)"),
              (V{"2|501|50.00"}));
    EXPECT_EQ(test::balances(),
              test::expectBalances("150.00", "30.00", {{2, "100.00"}, {5, "70.00"}}, "-50.00"));
    EXPECT_BOOKS_BALANCE();
  }
}

}  // namespace
