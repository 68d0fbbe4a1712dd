// Exit after the database server restarted under the running program, on a server of the
// test's own that it kills and starts again: the frame and the client list, whose form
// was open, each lost their connection. With the server back they connect again without
// a word and the program closes at the first Exit; with the server still down the list
// asks, and Retry, once the server is back, goes on with the Exit.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "desktop/frame/main_frame.h"
#include "maintenance/clients/client_windows.h"
#include "platform/base/ini_file.h"
#include "platform/table/schema.h"
#include "platform/ui/frame_menu.h"
#include "platform/ui/procedure_registry.h"
#include "platform/ui/procedure_thread.h"
#include "platform/ui/thread_context.h"
#include "tests/desktop/frame_support.h"
#include "tests/support/private_database.h"
#include "tests/support/test_db.h"
#include "tests/ui/table_rows.h"

using namespace vok;
using namespace vok::desktop;

namespace {

constexpr const char* kUnreachable = "The database server cannot be reached. Please try again.";
constexpr const char* kDatabase = "vokexit";

test::PrivateDatabase database;
test::PrivateServer* server = nullptr;

// The clerk starts the server again while the question is on the screen, then answers.
class ServerStartedWhileAsked : public ui::ScriptedEventSource {
 public:
  unsigned message(const ui::MessageRequest& r) override {
    if (r.text == kUnreachable && !server->running()) {
      EXPECT_TRUE(server->start()) << server->problem();
    }
    return ScriptedEventSource::message(r);
  }
};

class ExitAfterRestart : public test::FrameTest {
 protected:
  // The suite's own server, for this suite only: the other files of the program share
  // the ordinary test database.
  static void SetUpTestSuite() {
    database.open(kDatabase);
    server = database.server();
  }
  static void TearDownTestSuite() {
    database.close();
    server = nullptr;
  }
  void SetUp() override {
    test::FrameTest::SetUp();
    // The frame's connection settings name the test's own server.
    services::ConnectionSettings s;
    s.driver = test::odbcDriver();
    s.server = test::splitConnectionString(server->connectionString(kDatabase))["socket"];
    s.userName = "root";
    s.databaseName = kDatabase;
    s.rememberPassword = true;
    s.autoLogon = true;
    IniFile ini(services::connectionIniPath());
    services::writeConnectionSettings(ini, s);
  }
};

TEST_F(ExitAfterRestart, TheProgramClosesAtTheFirstExit) {
  test::emptyTables({"CUSTFILE", "CUSTFILE_AUDIT", "CUSTCONT", "RATEDATES"});
  test::exec(
      "INSERT INTO custfile (CLIENT_CODE, STATUS, NAME, BILLING_PER, REF_LEN, FUEL_SURCHARGE_FLAG, "
      "CREDIT_LIMIT) VALUES ('ACME', 'A', 'Acme', 'W', 1, 'C', 5000)");
  ui::registerPlainProcedure("BROWSECUSTFILE", [] { BROWSECUSTFILE(); });
  struct Case {
    const char* what;
    bool downAtExit;
    int asked;  // "cannot be reached" questions of the list
  } cases[] = {{"the server is back", false, 0}, {"the server is still down", true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto clients = std::make_shared<ServerStartedWhileAsked>();
    ui::setSourceFactory([clients] { return clients; });
    std::atomic<bool> open{false};
    std::shared_ptr<ui::Mailbox> frameMailbox;
    clients->answerAlways(kUnreachable, Button::Retry)
        .expectWindow("Client File")
        .chooseText("List", "ACME")
        .press("&Edit")
        .expectWindow("Changing a Client Record")
        .check([&](ui::Window&) {
          open = true;  // the frame waits on its mailbox: wake it to look
          frameMailbox->wake();
        })
        .waitPosted(std::chrono::seconds(60));
    ui::ScriptedEventSource run;
    ui::setEventSource(&run);
    login.add("admin", test::kAdminPass);
    run.check([&](ui::Window&) { frameMailbox = ui::ThreadContext::current().sharedMailbox(); });
    ui::chooseMenu(run, "Client File");
    run.waitUntil(
        "the form is open", [&](const ui::Window&) { return open.load(); }, std::chrono::seconds(30));
    run.check([&](ui::Window&) {
      server->kill();
      if (!c.downAtExit) {
        ASSERT_TRUE(server->start()) << server->problem();
      }
    });
    ui::chooseMenu(run, "Button:Exit");
    Main();
    ui::setEventSource(&script);
    ui::setSourceFactory(nullptr);

    EXPECT_TRUE(run.problems().empty()) << ::testing::PrintToString(run.problems());
    EXPECT_TRUE(run.finished());
    EXPECT_TRUE(run.messages().empty()) << run.messages().front().text;
    EXPECT_TRUE(clients->finished());
    EXPECT_TRUE(clients->problems().empty()) << ::testing::PrintToString(clients->problems());
    int asked = 0;
    for (const auto& m : clients->messages()) {
      EXPECT_EQ(m.text, kUnreachable);
      ++asked;
    }
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(security::appLoginHandle(), 0);
    ASSERT_TRUE(server->running());
  }
  ui::unregisterProcedure("BROWSECUSTFILE");
}

}  // namespace
