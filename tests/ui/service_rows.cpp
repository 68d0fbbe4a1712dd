/*
 * Adds and reads SERVICE rows by plain SQL, so a test can seed the table and check what was stored
 * without trusting a window or record buffer.
 */
#include "tests/ui/service_rows.h"

#include <gtest/gtest.h>

#include "platform/db/statement.h"

namespace vok::test {

void addService(const std::string& code, const std::string& descr) {
  auto& c = db::Connection::forThread();
  EXPECT_TRUE(c.execute("INSERT INTO service (SERVICE, DESCR) VALUES (?, ?)", {code, descr}))
      << c.lastError().describe();
}

std::string storedServiceDescr(const std::string& code) {
  db::Statement st;
  EXPECT_TRUE(st.run("SELECT DESCR FROM service WHERE SERVICE = ?", {code})) << st.error().describe();
  if (!st.fetch()) return "<none>";
  // A NULL description comes back as an empty string, which keeps it apart from a missing row.
  return st.text(1).value_or("");
}

}  // namespace vok::test
