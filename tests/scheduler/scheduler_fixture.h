/*
 * Small helpers that write through the calling thread's connection and read results back as plain
 * values. Failures are reported to gtest rather than thrown, so after a failed step the caller
 * still runs on.
 */
#pragma once
// What the scheduler tests share: the private database, rows of SCHEDULE written and
// read back in SQL, and the lines of today's scheduler log.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dictionary/library/glo.h"
#include "platform/base/date_time.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "tests/report/report_test_support.h"
#include "tests/ui/ui_test_support.h"

namespace vok::test {

// ASSERT_TRUE needs a void function and leaves only this one, so the calling test continues after
// a failed statement.
inline void exec(const std::string& sql, const std::vector<db::Param>& params = {}) {
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(c.execute(sql, params)) << sql << ": " << c.lastError().describe();
}

// Adds a row; answers its REC_ID.
inline std::uint32_t addSchedule(const std::string& program, const std::string& frequency, Date next,
                                 const std::string& time, const std::string& email,
                                 const std::string& client = "", const std::string& days = "Every Day") {
  // Values follow the column list, not this function's parameter order; the literal 0 takes no
  // placeholder, hence eight columns but seven values.
  exec(
      "INSERT INTO schedule (NEXT_SCHED_DATE, NEXT_SCHED_TIME, CLIENT_CODE, FREQUENCY, DAILY_DAYS_TO_RUN, "
      "MONTHLY_DAY_TO_RUN, PROGRAM_NAME, EMAIL_ADDR) VALUES (?, ?, ?, ?, ?, 0, ?, ?)",
      {next.toSql(), time, client, frequency, days, program, email});
  db::Statement s;
  // Takes the highest REC_ID as the new row's, which holds only while ids ascend and nothing else
  // inserts meanwhile.
  EXPECT_TRUE(s.run("SELECT MAX(REC_ID) FROM schedule"));
  EXPECT_TRUE(s.fetch());
  return static_cast<std::uint32_t>(s.integer(1).value_or(0));
}

inline std::string nextDateOf(std::uint32_t recId) {
  db::Statement s;
  EXPECT_TRUE(
      s.run("SELECT NEXT_SCHED_DATE FROM schedule WHERE REC_ID = ?", {static_cast<long long>(recId)}));
  // Distinct texts let a failed comparison tell a missing row from a NULL date.
  if (!s.fetch()) return "(no row)";
  return s.text(1).value_or("(null)");
}

// A file that cannot be opened gives an empty string; binary mode keeps "\r\n" as written.
inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace vok::test
