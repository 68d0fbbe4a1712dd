// The connection string from "varno.ini": its form, quoting that survives any password,
// a real connection made with it, and the INI file kept from other users' eyes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "dictionary/library/glo.h"
#include "platform/base/ini_file.h"
#include "platform/db/connection.h"
#include "services/settings/connect_to_mysql.h"
#include "tests/services_core/server_settings.h"
#include "tests/services_core/service_test_support.h"
#include "tests/support/dictionary_db.h"

using namespace vok;
using services::ConnectionSettings;

// Checks how connection settings become a connection string, and how CONNECTTOMYSQL gets from the
// INI file to the default string used by new connections. One test compares built text only, and
// the next logs on to the server with an awkward password. The last two write the INI file, stand
// in for the operator through a prompt callback, then read back GLO.DBOWNER and the file. The
// default connection string is shared state, so those two save it first and restore it at the end.
static auto* const connectionStringTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("svc_connect"));

namespace {

ConnectionSettings sample(std::string password) {
  ConnectionSettings s;
  s.driver = "MySQL ODBC 5.1 Driver";
  // The trailing blanks must not reach the string: the expected text has "server=dbhost;".
  s.server = "dbhost  ";
  s.userName = "clerk";
  s.password = std::move(password);
  s.databaseName = "vokdb";
  return s;
}

unsigned modeOf(const std::string& path) {
  // Zeroed, so a failed stat yields mode 0 and the caller's comparison with 0600 fails too.
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

void writeIni(const ConnectionSettings& s) {
  IniFile ini(services::connectionIniPath());
  services::writeConnectionSettings(ini, s);
}

// Callbacks here capture test locals by reference, so the prompt is declared after them and
// cleared before they go.
struct PromptScope {
  explicit PromptScope(services::ConnectionPrompt p) { services::setConnectionPrompt(std::move(p)); }
  ~PromptScope() { services::setConnectionPrompt(nullptr); }
};

}  // namespace

// The password is put in braces even when plain. Inside them only a closing brace is doubled:
// x}y{z is written {x}}y{z}.
TEST(ConnectionString, KeyWordsInOrderWithEveryValueClosed) {
  struct Case {
    std::string password;
    std::string expected;
  } cases[] = {
      {"secret", "driver=MySQL ODBC 5.1 Driver;server=dbhost;user=clerk;password={secret};database=vokdb;"},
      {"a;b", "driver=MySQL ODBC 5.1 Driver;server=dbhost;user=clerk;password={a;b};database=vokdb;"},
      {"x}y{z", "driver=MySQL ODBC 5.1 Driver;server=dbhost;user=clerk;password={x}}y{z};database=vokdb;"},
  };
  for (const auto& c : cases) EXPECT_EQ(services::buildConnectionString(sample(c.password)), c.expected);

  ConnectionSettings local = sample("pw");
  // A server given as a socket path is written under the key "socket" instead of "server".
  local.server = "/run/mysqld/mysqld.sock";
  local.driver = "/usr/lib/odbc/libmaodbc.so";
  EXPECT_EQ(services::buildConnectionString(local),
            "driver=/usr/lib/odbc/libmaodbc.so;socket=/run/mysqld/mysqld.sock;user=clerk;password={pw};"
            "database=vokdb;");
}

TEST(ConnectionString, APasswordWithSeparatorsAndBracesStillConnects) {
  const std::string user = "vok_conn_" + std::to_string(::getpid());
  // Written as {p;w}}d{x=1 }}}: of the last three braces, two stand for the password's own final
  // brace and the third closes the value.
  const std::string password = "p;w}d{x=1 }";
  auto& admin = db::Connection::forThread();
  // Account statements take no markers; a procedure quotes the values on the server.
  ASSERT_TRUE(
      admin.execute("CREATE OR REPLACE PROCEDURE vok_test_user(IN u VARCHAR(80), IN p VARCHAR(80)) BEGIN "
                    "EXECUTE IMMEDIATE CONCAT('CREATE OR REPLACE USER ', QUOTE(u), '@localhost IDENTIFIED BY "
                    "', QUOTE(p)); END"))
      << admin.lastError().describe();
  ASSERT_TRUE(admin.execute("CALL vok_test_user(?, ?)", {user, password})) << admin.lastError().describe();

  ConnectionSettings s = test::serverSettings();
  s.userName = user;
  s.password = password;
  s.databaseName = "information_schema";  // open to every account
  db::Connection c;
  // From here on the checks are EXPECT, not ASSERT, so a refused logon still reaches the
  // statements that drop the account.
  EXPECT_TRUE(c.connect(services::buildConnectionString(s))) << "connection refused";
  db::Statement st(c);
  EXPECT_TRUE(st.run("SELECT CURRENT_USER()") && st.fetch());
  // CURRENT_USER() answers user@host; rfind from position 0 tests only that the text starts with
  // the name.
  EXPECT_EQ(st.text(1).value_or("").rfind(user + "@", 0), 0u);
  c.disconnect();
  admin.execute(
      "CREATE OR REPLACE PROCEDURE vok_drop_test_user(IN u VARCHAR(80)) "
      "EXECUTE IMMEDIATE CONCAT('DROP USER IF EXISTS ', QUOTE(u), '@localhost')");
  admin.execute("CALL vok_drop_test_user(?)", {user});
}

TEST(ConnectToMySql, AutoLogonNeedsEverySettingIncludingThePassword) {
  test::ScratchDirectory scratch;
  const std::string keep = db::Connection::defaultConnectionString();
  int asked = 0;
  // Returning false acts as Cancel; the count shows whether the prompt was reached.
  PromptScope prompt([&](ConnectionSettings&) {
    ++asked;
    return false;
  });

  ConnectionSettings s = test::serverSettings();
  writeIni(s);
  CONNECTTOMYSQL();
  EXPECT_EQ(asked, 0) << "auto logon shows no window";
  // GLO.DBOWNER is compared on 255 characters only, while currentConnectionString() must hold the
  // full text.
  EXPECT_EQ(GLO.DBOWNER.clip(), services::buildConnectionString(s).substr(0, 255));
  EXPECT_EQ(services::currentConnectionString(), services::buildConnectionString(s));
  EXPECT_EQ(modeOf(services::connectionIniPath()), 0600u);
  {
    db::Connection c;  // the default made by it reaches the database
    EXPECT_TRUE(c.ensureConnected()) << "cannot connect with the built string";
  }

  // Auto logon stays on and the other settings stay filled, so the password alone causes the
  // prompt.
  s.password.clear();
  writeIni(s);
  CONNECTTOMYSQL();
  EXPECT_EQ(asked, 1) << "a missing password asks";
  EXPECT_TRUE(GLO.DBOWNER.empty()) << "Cancel leaves no connection string";
  db::Connection::setDefaultConnectionString(keep);
}

TEST(ConnectToMySql, ConnectSavesThePasswordOnlyWhenRemembered) {
  test::ScratchDirectory scratch;
  const std::string keep = db::Connection::defaultConnectionString();
  const ConnectionSettings server = test::serverSettings();
  {
    // Lacks most settings, which forces the prompt, and starts readable by everyone, so the 0600
    // check below proves that saving tightens an existing file.
    std::ofstream(services::connectionIniPath()) << "[vok]\nServer=old\n";
    ::chmod(services::connectionIniPath().c_str(), 0644);
  }
  PromptScope prompt([&](ConnectionSettings& s) {
    EXPECT_EQ(s.server, "old");
    s = server;
    // The password must still serve this connection, as the GLO.DBOWNER check shows, but must not
    // be saved.
    s.rememberPassword = false;
    return true;
  });
  test::CapturedMessages shown;
  CONNECTTOMYSQL();
  EXPECT_EQ(GLO.DBOWNER.clip(), services::buildConnectionString(server).substr(0, 255));

  IniFile ini(services::connectionIniPath());
  struct Expect {
    const char* key;
    std::string value;
  } keys[] = {{"Server", server.server},     {"DatabaseName", server.databaseName},
              {"UserName", server.userName}, {"Password", ""},
              {"RememberPassword", ""},      {"AutoLogon", "Y"},
              {"Driver", server.driver}};
  // The fallback "<missing>" tells an absent key from an empty one: Password and RememberPassword
  // must be present with no value.
  for (const auto& k : keys) EXPECT_EQ(ini.fetch("vok", k.key, "<missing>"), k.value) << k.key;
  EXPECT_EQ(modeOf(services::connectionIniPath()), 0600u) << "the file holds connection secrets";
  for (const auto& m : shown.all()) EXPECT_EQ(m.text.find(server.password), std::string::npos);
  db::Connection::setDefaultConnectionString(keep);
}
