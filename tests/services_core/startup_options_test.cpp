// Start-up: the halt flag, the connection and the options loaded into the GLO flags.
#include "services/settings/startup_options.h"

#include <gtest/gtest.h>

#include <fstream>

#include "dictionary/library/glo.h"
#include "platform/base/ini_file.h"
#include "platform/db/connection.h"
#include "services/settings/connect_to_mysql.h"
#include "services/settings/settings_access.h"
#include "tests/services_core/server_settings.h"
#include "tests/services_core/service_test_support.h"
#include "tests/support/dictionary_db.h"

using namespace vok;

// Registered during static initialisation, before main runs the tests. GoogleTest takes ownership
// of the environment, so nothing here deletes it.
static auto* const startupOptionsTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("svc_startup"));

namespace {

// The scratch member is constructed before SetUp and destroyed after TearDown, so each test writes
// its INI files into its own empty folder.
class StartupOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    test::emptyTables({"CONFIG", "SYSTABLE"});
    // The GLO flags are process-wide. Without this reset, a value loaded by an earlier test would
    // defeat the checks that a flag stayed empty.
    dict::gloProcess() = dict::GloProcess{};
    keep_ = db::Connection::defaultConnectionString();
    IniFile ini(services::connectionIniPath());
    services::writeConnectionSettings(ini, test::serverSettings());
  }
  void TearDown() override { db::Connection::setDefaultConnectionString(keep_); }
  test::ScratchDirectory scratch;
  std::string keep_;
};

}  // namespace

// A setting is stored beforehand, so an empty MULTI_BRANCH shows that loading was skipped, not
// that there was nothing to load.
TEST_F(StartupOptions, AHaltedSystemConnectsToNothingAndLoadsNothing) {
  // The temporary stream is destroyed at the end of this statement, which closes the file before
  // INITIALISEAPP looks at it.
  std::ofstream("VOK.INI") << "[Global]\nSystemHalt=Y\n";
  SET_CONFIG_VALUE("Multi Branch Version", "Y");
  INITIALISEAPP();
  EXPECT_EQ(GLO.SYSTEMHALT, "Y");
  EXPECT_EQ(GLO.INI_FILE.clip(), (scratch.path() / "VOK.INI").string());
  EXPECT_TRUE(GLO.DBOWNER.empty());
  EXPECT_TRUE(GLO.MULTI_BRANCH.empty());
  EXPECT_TRUE(GLO.WH_INV_OPTION.empty());
}

TEST_F(StartupOptions, OptionsAreLoadedUpperCasedAndCut) {
  struct Option {
    bool systable;
    const char* name;
    const char* stored;
    // A function pointer rather than a value: the table is built before INITIALISEAPP runs, and
    // the flag has to be read after it.
    std::string_view (*loaded)();
    const char* expected;
  } options[] = {
      {false, "Multi Branch Version", "yes", [] { return GLO.MULTI_BRANCH.view(); }, "Y"},
      {false, "System Version", "zenta", [] { return GLO.SYSTEM_VERSION.view(); }, "ZENTA"},
      {false, "Use Unused Number Pool", "no", [] { return GLO.USE_NUM_POOL.view(); }, "N"},
      {false, "Despatch To MDT System", "y", [] { return GLO.MDT_SYSTEM.view(); }, "Y"},
      {true, "POD Name Required", "Yes", [] { return GLO.POD_REQUIRED.view(); }, "Y"},
      {false, "Enable Dimensions", "", [] { return GLO.ENABLE_DIMENSIONS.view(); }, ""},
      {false, "Warehouse Interface", "Yes", [] { return GLO.WH_INTERFACE.view(); }, "Y"},
  };
  for (const auto& o : options)
    if (o.systable)
      SET_SYSTABLE_VALUE(o.name, o.stored);
    else
      SET_CONFIG_VALUE(o.name, o.stored);

  INITIALISEAPP();
  EXPECT_FALSE(GLO.DBOWNER.empty());
  for (const auto& o : options) EXPECT_EQ(vok::clip(o.loaded()), o.expected) << o.name;
  // The flag is a fixed-width field: "Yes" is cut to "Y" and padded with 19 spaces to 20
  // characters, which the clipped comparison above cannot show.
  EXPECT_EQ(GLO.WH_INTERFACE.view(), std::string("Y") + std::string(19, ' '));
  // No test row sets this option, so COMBINED is the default; the next check shows that it is also
  // written back to CONFIG.
  EXPECT_EQ(GLO.WH_INV_OPTION, "COMBINED");
  EXPECT_EQ(vok::clip(GET_CONFIG_VALUE("Warehouse Invoice Option")), "COMBINED");
  // Every option is now listed in CONFIG, even those never set.
  for (const char* name :
       {"Allow Job Preallocation", "Hide Time Accepted Column", "Display Pickup Company",
        "Display Delivery Company", "Hide Cost Centre", "Enable Containers", "MYOB Invoice Dump"})
    EXPECT_TRUE(services::readConfigValue(name).has_value()) << name;
}

// System Version is stored first, so its blank flag means the load never happened. Even the
// COMBINED default, which needs no stored row, must not appear.
TEST_F(StartupOptions, NoConnectionStringLeavesEveryFlagBlank) {
  IniFile ini(services::connectionIniPath());
  ini.update("vok", "Password", "");
  SET_CONFIG_VALUE("System Version", "ZENTA");
  INITIALISEAPP();
  EXPECT_TRUE(GLO.DBOWNER.empty());
  EXPECT_TRUE(GLO.SYSTEM_VERSION.empty());
  EXPECT_TRUE(GLO.WH_INV_OPTION.empty());
}
