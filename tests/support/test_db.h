#pragma once
// A private database on the test server for one test program: created fresh when the
// program starts, dropped when it ends, so tests never see each other's rows.
#include <string>

namespace vok::test {

// The connection string of the test server for `database`, from VOK_TEST_ODBC (a string
// with the placeholder {db}) or from the private server of this checkout. Empty when
// neither is there.
std::string connectionStringFor(const std::string& database);

// The MariaDB ODBC driver: its library where the package put it, else its name.
std::string odbcDriver();

class TestDatabase {
 public:
  // Creates the database `vokt_<tag>_<pid>` and makes it every thread's default.
  explicit TestDatabase(const std::string& tag);
  ~TestDatabase();
  const std::string& name() const { return name_; }
  const std::string& connectionString() const { return connection_; }
  bool ready() const { return ready_; }
  const std::string& problem() const { return problem_; }

 private:
  std::string name_;
  std::string connection_;
  std::string problem_;
  bool ready_ = false;
};

}  // namespace vok::test
