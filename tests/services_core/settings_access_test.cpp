// Reading and writing named settings on the real server: read-or-create, write-or-add,
// and a refused read that must be reported rather than pass for an empty value.
#include "services/settings/settings_access.h"

#include <gtest/gtest.h>

#include <barrier>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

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

namespace {

long long rowsNamed(const char* table, const char* nameCol, const std::string& name) {
  db::Statement st;
  EXPECT_TRUE(st.run(std::string("SELECT COUNT(*) FROM ") + table + " WHERE " + nameCol + " = ?", {name}));
  return st.fetch() ? st.integer(1).value_or(-1) : -1;
}

// Waits until some statement of the server waits for a row lock (at most thirty seconds: the
// second program connects first, slow on a loaded machine).
void awaitLockWait() {
  for (int i = 0; i < 3000; ++i) {
    db::Statement st;
    ASSERT_TRUE(st.run("SELECT COUNT(*) FROM information_schema.INNODB_LOCK_WAITS"));
    if (st.fetch() && st.integer(1).value_or(0) > 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  FAIL() << "the second program never waited for the first one's row";
}

}  // namespace

// Another program adds the name while this one is between finding no row and adding it:
// its insert waits for the other's row and then meets it.
TEST_F(SettingsAccess, ANameAddedByAnotherProgramMeanwhileIsTakenNotReported) {
  struct Case {
    const char* what;
    const char* table;
    const char* nameCol;
    const char* valueCol;
    std::function<void()> call;  // run on a second thread
    const char* stored;          // the value that must stand afterwards
  } cases[] = {
      {"config read", "config", "PARAMETERNAME", "PARAMETERVALUE",
       [] { EXPECT_EQ(vok::clip(GET_CONFIG_VALUE("Invoice Run Date")), "first"); }, "first"},
      {"systable read", "systable", "VARIABLENAME", "VARIABLEVALUE",
       [] { EXPECT_EQ(GET_SYSTABLE_VALUE("Invoice Run Date"), "first"); }, "first"},
      {"config write", "config", "PARAMETERNAME", "PARAMETERVALUE",
       [] { EXPECT_TRUE(services::writeConfigValue("Invoice Run Date", "second")); }, "second"},
      {"systable write", "systable", "VARIABLENAME", "VARIABLEVALUE",
       [] { EXPECT_TRUE(services::writeSystableValue("Invoice Run Date", "second")); }, "second"},
  };
  auto& c = db::Connection::forThread();
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    test::emptyTables({"CONFIG", "SYSTABLE"});
    test::CapturedMessages shown;
    ASSERT_TRUE(c.begin());
    ASSERT_TRUE(c.execute(std::string("INSERT INTO ") + k.table + " (" + k.nameCol + ", " + k.valueCol +
                          ") VALUES ('Invoice Run Date', 'first')"));
    std::thread other([&] {
      k.call();
      db::Connection::forThread().disconnect();
    });
    awaitLockWait();
    ASSERT_TRUE(c.commit());
    other.join();
    EXPECT_TRUE(shown.texts().empty()) << shown.texts().front();
    EXPECT_EQ(storedValue(k.table, k.nameCol, k.valueCol, "Invoice Run Date"), k.stored);
    EXPECT_EQ(rowsNamed(k.table, k.nameCol, "Invoice Run Date"), 1);
  }
}

// Two operators starting the invoice run together both read and then set a setting that
// is not there yet: nobody is shown an error, and one row holds one of their values.
TEST_F(SettingsAccess, TwoOperatorsReadingAndWritingANewNameAtOnce) {
  constexpr int kRounds = 20;
  test::CapturedMessages shown;
  for (int round = 0; round < kRounds; ++round) {
    const std::string name = "Invoice Run " + std::to_string(round);
    std::barrier start(2);
    std::vector<std::thread> operators;
    std::string read[2];
    for (int t = 0; t < 2; ++t)
      operators.emplace_back([&, t] {
        start.arrive_and_wait();
        read[t] = GET_SYSTABLE_VALUE(name);
        start.arrive_and_wait();
        SET_SYSTABLE_VALUE(name, t == 0 ? "A" : "B");
        db::Connection::forThread().disconnect();
      });
    for (auto& th : operators) th.join();
    EXPECT_EQ(read[0], "") << name;
    EXPECT_EQ(read[1], "") << name;
    const std::string stored = storedValue("systable", "VARIABLENAME", "VARIABLEVALUE", name);
    EXPECT_TRUE(stored == "A" || stored == "B") << name << ": " << stored;
    EXPECT_EQ(rowsNamed("systable", "VARIABLENAME", name), 1);
  }
  EXPECT_TRUE(shown.texts().empty()) << shown.texts().size() << " shown, first: " << shown.texts().front();
}
