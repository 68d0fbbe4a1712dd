// The desktop's first start and its procedures, headless on the real database: the
// first administrator is made from the password handed over in VOK_ADMIN_PASSWORD
// (which is then gone from the environment), nobody is let in while no operator exists
// and none was handed over, and the program's own procedures make their menu items
// usable while the others stay disabled.
#include <gtest/gtest.h>

#include <cstdlib>

#include "desktop/frame/first_administrator.h"
#include "desktop/frame/main_frame.h"
#include "desktop/startup/program_procedures.h"
#include "platform/security/login_kit.h"
#include "platform/ui/frame_menu.h"
#include "platform/ui/procedure_registry.h"
#include "tests/desktop/frame_support.h"

using namespace vok;
using namespace vok::desktop;

// Runs the frame against a database without operators and looks at what it makes of the password
// variable. The fixture first undoes the administrator that FrameTest has made; each test then
// sets the variable or leaves it out, queues login answers and script steps, and calls Main, which
// plays them to the end. What a test wants to know about the open window is copied out in a script
// check, because the window is gone once Main returns.
static auto* const firstStartTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("desk_first"));

namespace {

class FirstStart : public test::FrameTest {
 protected:
  // FrameTest::SetUp has to run first, since it creates and logs in the administrator that is
  // removed here. The handle is logged out before its tables are emptied, and set to 0 so that
  // TearDown does not pass on a handle that has already ended.
  void SetUp() override {
    test::FrameTest::SetUp();
    security::logout(adminHandle);
    adminHandle = 0;
    test::emptyTables({"SECOPERATOR", "SECSESSION", "SECRIGHT"});
  }
  // The environment belongs to the whole process, so a password left there would reach the next
  // test.
  void TearDown() override {
    ::unsetenv(kAdminPasswordVariable);
    test::FrameTest::TearDown();
  }
};

TEST_F(FirstStart, TheHandedOverPasswordMakesTheFirstAdministratorOnce) {
  // Proves that the fixture left no operator behind; otherwise the rest would pass or fail for the
  // wrong reason.
  ASSERT_TRUE(security::needsFirstAdministrator());
  ::setenv(kAdminPasswordVariable, "chosen-By-The-Person-9", 1);
  // The login window still asks after the administrator is made, so the same password is needed
  // twice: once in the variable and once typed.
  login.add("admin", "chosen-By-The-Person-9");
  std::string title;
  script.check([&](ui::Window& w) { title = w.title; });
  ui::chooseMenu(script, "Exit");
  Main();
  EXPECT_EQ(std::getenv(kAdminPasswordVariable), nullptr) << "nothing the program starts inherits it";
  EXPECT_FALSE(security::needsFirstAdministrator());
  EXPECT_EQ(title, "VokSQL Courier and Freight 1.0 - System Administrator (admin)");
  // Each question adds a caption, so a count of one means the new password was accepted at the
  // first try.
  EXPECT_EQ(login.captions.size(), 1u);
  expectCleanRun();

  // Once operators exist, a password handed over again changes nothing.
  ::setenv(kAdminPasswordVariable, "another-Password-7", 1);
  // Called directly, without a frame: the answer is NotNeeded, yet the variable is removed all the
  // same.
  EXPECT_EQ(ensureFirstAdministrator(), FirstAdministrator::NotNeeded);
  EXPECT_EQ(std::getenv(kAdminPasswordVariable), nullptr);
  // A handle of 0 is a refused login, which shows that the second password did not replace the
  // first.
  EXPECT_EQ(security::login("admin", "another-Password-7", "TEST").handle, 0);
}

// Both cases end with one message and no login question: one with no password at all, the other
// with one that is refused.
TEST_F(FirstStart, WithoutOperatorsOrAPasswordNobodyIsAskedToLogIn) {
  struct Case {
    const char* password;  // null: none handed over
    const char* message;
  } cases[] = {{nullptr, kNoOperatorText}, {"short", "The first administrator could not be created"}};
  // The case without a password comes first, so the loop has not yet set the variable when it
  // runs. Each case has a script of its own, so its messages are counted from zero.
  for (const Case& c : cases) {
    ui::ScriptedEventSource run;
    ui::setEventSource(&run);
    if (c.password) ::setenv(kAdminPasswordVariable, c.password, 1);
    run.answer(c.message, Button::Ok);
    Main();
    // The local script is destroyed at the end of this pass, so the fixture's script has to take
    // its place first.
    ui::setEventSource(&script);
    EXPECT_TRUE(run.problems().empty()) << ::testing::PrintToString(run.problems());
    // Stops here on a wrong count, because the next line reads the first message.
    ASSERT_EQ(run.messages().size(), 1u) << c.message;
    EXPECT_EQ(run.messages()[0].caption, "First Start");
    EXPECT_TRUE(login.captions.empty()) << c.message;
    // The refused password created no operator.
    EXPECT_TRUE(security::needsFirstAdministrator());
  }
}

// Looks up the menu items by procedure name in the open frame and compares their state with a full
// list.
TEST_F(FirstStart, TheProgramsProceduresMakeTheirItemsUsable) {
  registerProgramProcedures();
  ::setenv(kAdminPasswordVariable, "chosen-By-The-Person-9", 1);
  login.add("admin", "chosen-By-The-Person-9");
  std::map<std::string, bool> usable;
  // An item that is not in the menu gets no entry at all, while a disabled one is entered as
  // false. The comparison at the end therefore tells a missing item from a disabled one.
  script.check([&](ui::Window& w) {
    for (const char* name : {"CloseApp",
                             "SystemHaltScreen",
                             "BROWSESYSUSER",
                             "RUNTIMEFILEMANAGER",
                             "ABOUTSCREEN",
                             "BROWSEINV_CAN",
                             "BROWSEINV_CONT",
                             "BROWSECUSTFILE",
                             "BROWSEPCJFILE",
                             "BROWSEINVMAIN_STD",
                             "BROWSESERVICESTATS",
                             "PRINTAGEDDEBTORS",
                             "PRINTAGEDDEBTORS2",
                             "PRINTPENDREPORTSEL",
                             "PRINTCASHCURRENTSEL",
                             "PRINTCLIENTSTATEMENTSEL",
                             "PRINTGSTSUMMARYSEL",
                             "PRINTSTMNT_LIST",
                             "PRINTDRIVERSTMNTSEL",
                             "PERIODENDFORDRIVERS",
                             "ARCHIVEDRIVER",
                             "PRINTPRICELISTSEL",
                             "PRINTDRIVERLOGSEL",
                             "PRINTDRIVFILESEL",
                             "PRINTCODJOBSSEL",
                             "PRINTCASHJOBSSEL",
                             "PRINTCLIENTACTIVITYSEL",
                             "PRINTSALESREPCLIENTS",
                             "PRINTCLIENTNAMEADDRSEL",
                             "PRINTTRADINGPATTERN",
                             "CLIENTINVOICEJOBSINEXCEL",
                             "PRINTJOBBOOKINGANALYSIS",
                             "PRINTREVENUEPROFIT",
                             "CLIENTKPIEXCELSEL",
                             "PRINTPRICELISTMULTICOLUMN",
                             "PRINTDRIVERREVENUE",
                             "PRINTCLIENTEMAILREPORT",
                             "PRINTCARRIERINVOICEREPORT",
                             "MYOB_INV_DUMP",
                             "BROWSEMDTXOUT",
                             "BROWSEDRIVFYIMSG",
                             "BROWSESCHEDULE"})
      if (const ui::MenuItem* item = w.menu.find(name)) usable[name] = !item->disabled;
  });
  ui::chooseMenu(script, "Exit");
  Main();
  // The registry outlives the test, so the names are taken out again; otherwise later tests in
  // this process would find these procedures registered.
  for (const std::string& name : programProcedureNames()) ui::unregisterProcedure(name);
  std::map<std::string, bool> expected = {
      {"CloseApp", true},           {"SystemHaltScreen", true},  {"BROWSESYSUSER", true},
      {"RUNTIMEFILEMANAGER", true}, {"ABOUTSCREEN", true},       {"BROWSEINV_CAN", true},
      {"BROWSEINV_CONT", true},     {"BROWSECUSTFILE", true},    {"BROWSEINVMAIN_STD", true},
      {"BROWSEPCJFILE", true},      {"BROWSESERVICESTATS", true}};
  // A name that appears twice only sets the same entry to true again. A new program procedure
  // checked here has to be added both to this list or the map above and to the lookup in the
  // script.
  for (const char* report : {"PRINTAGEDDEBTORS",
                             "PRINTAGEDDEBTORS2",
                             "PRINTPENDREPORTSEL",
                             "PRINTCASHCURRENTSEL",
                             "PRINTCLIENTSTATEMENTSEL",
                             "PRINTGSTSUMMARYSEL",
                             "PRINTSTMNT_LIST",
                             "PRINTDRIVERSTMNTSEL",
                             "PERIODENDFORDRIVERS",
                             "ARCHIVEDRIVER",
                             "PRINTPRICELISTSEL",
                             "PRINTDRIVERLOGSEL",
                             "PRINTDRIVFILESEL",
                             "PRINTCODJOBSSEL",
                             "PRINTCASHJOBSSEL",
                             "PRINTCLIENTACTIVITYSEL",
                             "PRINTSALESREPCLIENTS",
                             "PRINTCLIENTNAMEADDRSEL",
                             "PRINTCLIENTSTATEMENTSEL",
                             "PRINTGSTSUMMARYSEL",
                             "PRINTSTMNT_LIST",
                             "PRINTTRADINGPATTERN",
                             "CLIENTINVOICEJOBSINEXCEL",
                             "PRINTJOBBOOKINGANALYSIS",
                             "PRINTREVENUEPROFIT",
                             "CLIENTKPIEXCELSEL",
                             "PRINTPRICELISTMULTICOLUMN",
                             "PRINTDRIVERREVENUE",
                             "PRINTCLIENTEMAILREPORT",
                             "PRINTCARRIERINVOICEREPORT",
                             "MYOB_INV_DUMP",
                             "BROWSEMDTXOUT",
                             "BROWSEDRIVFYIMSG",
                             "BROWSESCHEDULE"})
    expected[report] = true;
  // Comparing whole maps catches a missing, an extra and a disabled item in one step.
  EXPECT_EQ(usable, expected);
  expectCleanRun();
}

}  // namespace
