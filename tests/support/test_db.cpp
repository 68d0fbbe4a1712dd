/*
 * Finds the test server and gives a test program a database there. The connection string comes
 * from the environment or is put together from the files under var/mariadb, and an empty one means
 * no server. The constructor connects to `mysql` first, because its own database does not exist
 * yet, then recreates that database and makes it the default. ready_ is set last, so the
 * destructor drops only what was fully set up.
 */
#include "tests/support/test_db.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/db/connection.h"

namespace vok::test {

namespace {
// A missing file and a file without such a line both give an empty string. The prefix has nine
// characters, so "password=abc" gives "abc".
std::string readPassword(const std::filesystem::path& credentials) {
  std::ifstream in(credentials);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("password=", 0) == 0) return line.substr(9);
  return {};
}

}  // namespace

std::string odbcDriver() {
  for (const char* p :
       {"/usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so", "/usr/lib/aarch64-linux-gnu/odbc/libmaodbc.so"})
    if (std::filesystem::exists(p)) return p;
  return "MariaDB Unicode";
}

std::string connectionStringFor(const std::string& database) {
  if (const char* env = std::getenv("VOK_TEST_ODBC"); env && *env) {
    std::string s = env;
    // Only the first placeholder is replaced: "Database={db};" with `mysql` becomes
    // "Database=mysql;".
    if (auto at = s.find("{db}"); at != std::string::npos) s.replace(at, 4, database);
    return s;
  }
  const char* src = std::getenv("VOK_TEST_SOURCE_DIR");
  std::filesystem::path root = src ? src : ".";
  std::filesystem::path dir = root / "var" / "mariadb";
  std::string pw = readPassword(dir / "credentials");
  if (pw.empty()) return {};
  return "Driver=" + odbcDriver() + ";Socket=" + (dir / "mysqld.sock").string() + ";User=vok;Password={" +
         pw + "};Database=" + database + ";";
}

TestDatabase::TestDatabase(const std::string& tag) {
  name_ = "vokt_" + tag + "_" + std::to_string(::getpid());
  std::string admin = connectionStringFor("mysql");
  if (admin.empty()) {
    problem_ = "no test database server: run scripts/db-start.sh or set VOK_TEST_ODBC";
    return;
  }
  db::Connection c;
  if (!c.connect(admin)) {
    problem_ = "cannot reach the test database server: " + c.lastError().describe();
    return;
  }
  // Process ids come round again, so a run that was killed may have left a database of this name.
  c.execute("DROP DATABASE IF EXISTS `" + name_ + "`");
  if (!c.execute("CREATE DATABASE `" + name_ + "` CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci")) {
    problem_ = "cannot create the test database: " + c.lastError().describe();
    return;
  }
  connection_ = connectionStringFor(name_);
  db::Connection::setDefaultConnectionString(connection_);
  ready_ = true;
}

TestDatabase::~TestDatabase() {
  if (!ready_) return;
  // A transaction still open on this thread's connection could hold locks that keep the drop
  // waiting.
  db::Connection::forThread().disconnect();
  db::Connection c;
  if (c.connect(connectionStringFor("mysql"))) c.execute("DROP DATABASE IF EXISTS `" + name_ + "`");
}

}  // namespace vok::test
