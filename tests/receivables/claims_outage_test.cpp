// The entry form while the database server is down, on a server of the test's own that
// it kills and starts again: OK cannot read the client, which is told as the lost
// server it is (no client selection, no driver text); Cancel cannot release the entry's
// claims, which is told, and the form stays; once the server is back Cancel releases
// them.
#include <gtest/gtest.h>

#include <string>

#include "accounts/receivables/receivables_windows.h"
#include "platform/base/text_util.h"
#include "platform/db/connection.h"
#include "platform/table/schema.h"
#include "tests/receivables/books_fixture.h"
#include "tests/support/private_server.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using V = std::vector<std::string>;

namespace {

constexpr const char* kUnreachable = "The database server cannot be reached. Please try again.";
constexpr const char* kNotReleased =
    "The database server cannot be reached, so the allocations of this entry to statements were not "
    "released. Please try again.";

test::PrivateServer* server = nullptr;

class ClaimsWhileTheServerIsDown : public test::ScriptedTest {
 protected:
  static void SetUpTestSuite() {
    ini_ = test::privateIni("pcj_outage");
    previous_ = db::Connection::defaultConnectionString();
    db::Connection::forThread().disconnect();
    server = new test::PrivateServer;
    ASSERT_TRUE(server->start()) << server->problem();
    db::Connection admin;
    ASSERT_TRUE(admin.connect(server->connectionString("mysql"))) << admin.lastError().describe();
    ASSERT_TRUE(admin.execute("CREATE DATABASE vokpcjdown CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci"));
    db::Connection::setDefaultConnectionString(server->connectionString("vokpcjdown"));
    auto failed = table::createMissingTables(dict::registry(), db::Connection::forThread());
    ASSERT_TRUE(failed.empty()) << failed.front();
    installMessageWindows();
  }
  static void TearDownTestSuite() {
    db::Connection::forThread().disconnect();
    delete server;
    server = nullptr;
    std::filesystem::remove(ini_);
    db::Connection::setDefaultConnectionString(previous_);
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
  static inline std::string previous_;
};

TEST_F(ClaimsWhileTheServerIsDown, CancelThatCannotReleaseTheClaimsSaysSoAndKeepsTheForm) {
  script.answerAlways(kUnreachable, Button::Cancel);
  script.expectWindow("Payments/Credit Notes/Credit Journals")
      .press("&Add")
      .expectWindow("Record Will Be Added");
  script.type("PCJ:CLIENT_CODE", "ACME").type("PCJ:AMOUNT", "50.00");
  script.press("&Allocate to Statements").expectWindow("Select Statements to Allocate");
  script.choose("List", 2)
      .press("&Allocate to Selected Invoice/Statement")
      .expectWindow("Allocate Credit to Statement");
  script.press("&OK").expectWindow("Select Statements to Allocate").press("Return to Main Screen");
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

}  // namespace
