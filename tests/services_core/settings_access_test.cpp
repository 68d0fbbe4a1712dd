// Reading and writing named settings on the real server: read-or-create, write-or-add,
// and a refused read that must be reported rather than pass for an empty value.
#include "services/settings/settings_access.h"

#include <gtest/gtest.h>

#include "dictionary/tables/config.h"
#include "dictionary/tables/systable.h"
#include "platform/db/statement.h"
#include "tests/services_core/service_test_support.h"
#include "tests/support/dictionary_db.h"

using namespace vok;

static auto* const settingsAccessTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("svc_settings"));

namespace {

// The stored value of `name` in the table, or "<no row>".
std::string storedValue(const char* table, const char* nameCol, const char* valueCol,
                        const std::string& name) {
  db::Statement st;
  EXPECT_TRUE(
      st.run(std::string("SELECT ") + valueCol + " FROM " + table + " WHERE " + nameCol + " = ?", {name}))
      << st.error().describe();
  if (!st.fetch()) return "<no row>";
  return st.text(1).value_or("<null>");
}

class SettingsAccess : public ::testing::Test {
 protected:
  void SetUp() override { test::emptyTables({"CONFIG", "SYSTABLE"}); }
};

}  // namespace

TEST_F(SettingsAccess, ReadingAMissingNameAddsItEmpty) {
  EXPECT_EQ(GET_CONFIG_VALUE("Enable Containers"), std::string(255, ' '));
  EXPECT_EQ(storedValue("config", "PARAMETERNAME", "PARAMETERVALUE", "Enable Containers"), "");

  EXPECT_EQ(GET_SYSTABLE_VALUE("Job Images Folder"), "");
  EXPECT_EQ(storedValue("systable", "VARIABLENAME", "VARIABLEVALUE", "Job Images Folder"), "");
}

TEST_F(SettingsAccess, WritingAddsThenUpdatesAndReadingGivesItBack) {
  struct Case {
    const char* name;
    const char* first;
    const char* second;
  } cases[] = {{"System Version", "zenta", "STD"}, {"It's \"quoted\"; -- x", "a'b", "c\\d"}};
  for (const auto& c : cases) {
    SET_CONFIG_VALUE(c.name, c.first);
    EXPECT_EQ(vok::clip(GET_CONFIG_VALUE(c.name)), c.first) << c.name;
    SET_CONFIG_VALUE(c.name, c.second);
    std::string v = GET_CONFIG_VALUE(c.name);
    EXPECT_EQ(v.size(), 255u);
    EXPECT_EQ(vok::clip(v), c.second) << c.name;

    SET_SYSTABLE_VALUE(c.name, c.first);
    SET_SYSTABLE_VALUE(c.name, std::string(c.second) + "  ");
    EXPECT_EQ(GET_SYSTABLE_VALUE(c.name), std::string(c.second) + "  ") << "kept as stored";
  }
  db::Statement st;
  ASSERT_TRUE(st.run("SELECT COUNT(*) FROM config"));
  ASSERT_TRUE(st.fetch());
  EXPECT_EQ(*st.integer(1), 2) << "one row per name";
}

TEST_F(SettingsAccess, NamesAreCutToFiftyCharacters) {
  const std::string longName(60, 'n');
  SET_CONFIG_VALUE(longName, "v");
  EXPECT_EQ(storedValue("config", "PARAMETERNAME", "PARAMETERVALUE", longName.substr(0, 50)), "v");
  EXPECT_EQ(vok::clip(GET_CONFIG_VALUE(longName.substr(0, 50) + "ignored")), "v");
}

TEST_F(SettingsAccess, ARefusedReadIsReportedNotTakenForEmpty) {
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(c.execute("RENAME TABLE config TO config_away"));
  {
    test::CapturedMessages shown;
    EXPECT_EQ(services::readConfigValue("Hide Cost Centre"), std::nullopt);
    EXPECT_FALSE(shown.all().empty()) << "the failure must reach the user";
    EXPECT_FALSE(services::writeConfigValue("Hide Cost Centre", "Y"));
  }
  ASSERT_TRUE(c.execute("RENAME TABLE config_away TO config"));
  EXPECT_EQ(storedValue("config", "PARAMETERNAME", "PARAMETERVALUE", "Hide Cost Centre"), "<no row>");
}
