// The "Connect to MySQL database" window behind CONNECTTOMYSQL: the settings of
// "varno.ini" shown and edited, saved owner-only on Connect, nothing written on Cancel,
// the completion check, and a password that no snapshot or message ever shows.
#include "services/windows/connection_window.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "dictionary/library/glo.h"
#include "platform/base/ini_file.h"
#include "platform/base/text_util.h"
#include "platform/ui/message_window.h"
#include "platform/ui/window.h"
#include "services/settings/connect_to_mysql.h"
#include "services/windows/service_windows.h"
#include "tests/services_core/service_test_support.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;

namespace {

// In an ODBC connection string a semicolon ends a value and a closing brace ends a quoted one, so
// this password shows whether such characters survive saving and reading.
const std::string kPassword = "pw;x}y";

// The settings file is shared by the whole suite, while SetUp writes its values afresh, so no test
// depends on what another one saved.
class ConnectionWindow : public test::ScriptedTest {
 protected:
  static void SetUpTestSuite() {
    ini_ = test::privateIni("sw_connect");
    installMessageWindows();
    windows::installServiceWindows();
  }
  // The connection prompt outlives the suite, so it is cleared here to keep later suites in the
  // same program from reaching this window.
  static void TearDownTestSuite() {
    services::setConnectionPrompt(nullptr);
    std::filesystem::remove(ini_);
  }
  void SetUp() override {
    test::ScriptedTest::SetUp();
    IniFile ini(services::connectionIniPath());
    // Only the first element names std::pair; it fixes the element type for the braced ones after
    // it. That is why the password is passed as a C string like the others.
    for (auto [key, value] : {std::pair{"Server", "dbhost"},
                              {"DatabaseName", "vokdb"},
                              {"UserName", "clerk"},
                              {"Password", kPassword.c_str()},
                              {"RememberPassword", "Y"},
                              {"AutoLogon", ""},
                              {"Driver", "MySQL ODBC 3.51 Driver"}})
      ini.update("vok", key, value);
  }
  // Opens the file anew on each call, so a test sees what was really written.
  std::string saved(const char* key) { return IniFile(services::connectionIniPath()).fetch("vok", key); }
  // Nothing the window showed holds `secret`.
  void expectNeverShown(const std::string& secret) {
    // Snapshots from closing are searched as well as those from opening, since text typed by the
    // script can only be in the later ones.
    auto all = script.opened();
    for (const auto& w : script.closed()) all.push_back(w);
    for (const auto& w : all)
      for (const auto& c : w.controls)
        for (const std::string* s : {&c.value, &c.text, &c.tip})
          EXPECT_EQ(s->find(secret), std::string::npos) << c.name << " shows the password";
    for (const auto& m : script.messages()) EXPECT_EQ(m.text.find(secret), std::string::npos);
  }
  test::ScratchDirectory scratch;
  static std::filesystem::path ini_;
};
std::filesystem::path ConnectionWindow::ini_;

unsigned modeOf(const std::filesystem::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  // The mask drops the file type bits, so a regular file with owner-only access compares equal to
  // 0600.
  return st.st_mode & 0777;
}

}  // namespace

TEST_F(ConnectionWindow, ShowsTheSavedSettingsAndConnectSavesTheEditedOnes) {
  // The steps are only queued here; they are played when CONNECTTOMYSQL runs the window below.
  script
      .check([](Window& w) {
        EXPECT_EQ(w.title, "Connect to MySQL database");
        EXPECT_EQ(clip(w["Server"].value), "dbhost");
        EXPECT_EQ(clip(w["DatabaseName"].value), "vokdb");
        EXPECT_EQ(clip(w["UserName"].value), "clerk");
        EXPECT_EQ(clip(w["Password"].value), windows::kPasswordMask);
        EXPECT_EQ(clip(w["Driver"].value), "MySQL ODBC 3.51 Driver");
        EXPECT_EQ(clip(w["RememberPassword"].value), "Y");
        EXPECT_EQ(clip(w["AutoLogon"].value), "");
        EXPECT_EQ(w["ConnectionGroup"].text, " Connection ");
      })
      .type("DatabaseName", "vokdb2")
      .press("MyODBC 5")
      .press("AutoLogon")
      .press("Connect");
  CONNECTTOMYSQL();
  expectCleanRun();
  EXPECT_EQ(saved("DatabaseName"), "vokdb2");
  EXPECT_EQ(saved("Driver"), "MySQL ODBC 5.1 Driver");
  EXPECT_EQ(saved("AutoLogon"), "Y");
  EXPECT_EQ(saved("Password"), kPassword);  // untouched: the mask typed back keeps it
  EXPECT_EQ(modeOf(services::connectionIniPath()), 0600u);
  const std::string built = services::currentConnectionString();
  // Start and end are checked separately, leaving out how the password between them is quoted.
  EXPECT_EQ(built.rfind("driver=MySQL ODBC 5.1 Driver;server=dbhost;user=clerk;password=", 0), 0u);
  EXPECT_TRUE(built.ends_with(";database=vokdb2;"));
  EXPECT_EQ(GLO.DBOWNER.clip(), built);
  expectNeverShown(kPassword);
}

TEST_F(ConnectionWindow, PasswordIsKeptOnlyWhenRemembered) {
  struct Case {
    bool untickRemember;
    std::string expectedSaved;
  };
  // The same password is typed in both cases. It is saved when the box stays ticked, and an empty
  // value is saved when it is unticked.
  for (const Case& c : {Case{false, "n3w;secret"}, Case{true, ""}}) {
    SCOPED_TRACE(c.untickRemember);
    // Each case has its own event source in place of the fixture's script, so its problems and
    // snapshots are checked directly.
    ScriptedEventSource s;
    setEventSource(&s);
    s.type("Password", "n3w;secret").check([](Window& w) {
      EXPECT_EQ(clip(w["Password"].value), windows::kPasswordMask);
    });
    // SetUp saved this setting as Y, so one press turns it off.
    if (c.untickRemember) s.press("RememberPassword");
    s.press("AutoLogon").press("Connect");
    CONNECTTOMYSQL();
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    EXPECT_EQ(saved("Password"), c.expectedSaved);
    // The current connection has the password in either case. The braces keep its semicolon from
    // ending the value early.
    EXPECT_TRUE(services::currentConnectionString().find("password={n3w;secret}") != std::string::npos);
    for (const auto& w : s.opened())
      for (const auto& ctl : w.controls) EXPECT_EQ(ctl.value.find("n3w"), std::string::npos);
    for (const auto& w : s.closed())
      for (const auto& ctl : w.controls) EXPECT_EQ(ctl.value.find("n3w"), std::string::npos);
    // Auto logon with the password remembered connects without a window next time.
    ScriptedEventSource next;
    // Nothing is scripted here: with a remembered password no window may open, otherwise one opens
    // and is closed without a connection string.
    setEventSource(&next);
    CONNECTTOMYSQL();
    EXPECT_EQ(next.opened().empty(), !c.untickRemember);
    EXPECT_EQ(GLO.DBOWNER.clip().empty(), c.untickRemember);  // the window closed by the script
    // Puts the saved settings back for the next case, since this one changed the password and
    // turned on automatic logon.
    SetUp();
  }
  // The sources set in the loop are gone by now, so the pointer must be moved back to the
  // fixture's own script.
  setEventSource(&script);
}

TEST_F(ConnectionWindow, CancelWritesNothingAndAMissingValueKeepsTheWindowOpen) {
  // The first Connect is refused because the user name is empty. The steps after it can only run
  // if the window stayed open.
  script.type("UserName", "")
      .press("Connect")
      .answer("Please enter all required fields.", Button::Ok)
      .check([](Window& w) { EXPECT_EQ(clip(w["UserName"].value), ""); })
      .type("Server", "elsewhere")
      .press("Cancel");
  CONNECTTOMYSQL();
  expectCleanRun();
  ASSERT_EQ(script.messages().size(), 1u);
  EXPECT_EQ(script.messages()[0].caption, "Warning");
  EXPECT_EQ(script.messages()[0].icon, Icon::None);
  // Neither the server typed before Cancel nor the emptied user name has reached the file.
  EXPECT_EQ(saved("Server"), "dbhost");
  EXPECT_EQ(saved("UserName"), "clerk");
  EXPECT_TRUE(GLO.DBOWNER.clip().empty());
}
