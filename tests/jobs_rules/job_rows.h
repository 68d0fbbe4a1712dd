#pragma once
// Rows under one job in every table of the job's own rows, as the dictionary lists them
// (jobrules::jobRowTables, and the tables once left filled whether listed or not), and
// which of those tables still hold any: what the tests of every road that cancels,
// deletes or gives up a job check it leaves nothing of.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/table_support.h"
#include "jobs/rules/job_cancellation.h"
#include "platform/db/statement.h"
#include "platform/table/field_value.h"

namespace vok::test {

// The tables a cancellation once left filled: the dictionary's list must name them, so
// that a check over the list cannot pass by leaving them out.
inline constexpr const char* kJobTablesOnceLeftFilled[] = {"inv_dim", "inv_misc", "inv_triggers"};

// Driver lines and a carrier's records: a job holding one is not cancelled, so the
// cancellations' tests leave them out.
inline bool keptByDelete(const jobrules::JobRowTable& t) { return t.keptByDelete; }

// The job's own tables, and those once left filled should the list miss them (each
// flagged as a failure), so that a check over them cannot pass by leaving one out.
inline std::vector<jobrules::JobRowTable> jobTablesToCheck() {
  std::vector<jobrules::JobRowTable> tables = jobrules::jobRowTables();
  for (const char* name : kJobTablesOnceLeftFilled) {
    bool listed = false;
    for (const auto& t : tables) listed = listed || std::string_view(t.table->sqlName) == name;
    EXPECT_TRUE(listed) << name << " is missing from the job's own tables";
    if (listed) continue;
    for (const table::TableMeta* t : dict::registry().tables)
      if (std::string_view(t->sqlName) == name && t->aliasOf < 0)
        tables.push_back({t, t->fieldIndex("JOB_NO")});
  }
  return tables;
}

// One row under `jobNo` in each table to check (but those kept by a delete unless asked): the
// job's number, and whatever the database numbers itself; every other field blank.
inline void putRowInEveryJobTable(std::uint32_t jobNo, bool kept = false) {
  for (const jobrules::JobRowTable& t : jobTablesToCheck()) {
    if (keptByDelete(t) && !kept) continue;
    table::FileAccess& rows = dict::registry().access(t.table->index);
    table::clearRecord(rows.buffer(), *t.table);
    ASSERT_TRUE(table::setFieldFromText(rows.buffer(), t.table->fields[t.jobField], std::to_string(jobNo)));
    ASSERT_EQ(rows.add(), 0) << t.table->sqlName << ": " << rows.errorText();
  }
}

// The tables to check that hold a row under `jobNo`, in order ("inv_dim inv_misc").
inline std::string jobTablesHolding(std::uint32_t jobNo) {
  std::string holding;
  for (const jobrules::JobRowTable& t : jobTablesToCheck()) {
    db::Statement st;
    const bool any =
        st.run("SELECT 1 FROM `" + std::string(t.table->sqlName) + "` WHERE JOB_NO = ? LIMIT 1", {jobNo}) &&
        st.fetch();
    EXPECT_FALSE(st.failed()) << t.table->sqlName;
    if (any) holding += (holding.empty() ? "" : " ") + std::string(t.table->sqlName);
  }
  return holding;
}

// The tables putRowInEveryJobTable fills, as jobTablesHolding names them.
inline std::string everyJobTable(bool kept = false) {
  std::string all;
  for (const jobrules::JobRowTable& t : jobTablesToCheck())
    if (!keptByDelete(t) || kept) all += (all.empty() ? "" : " ") + std::string(t.table->sqlName);
  return all;
}

}  // namespace vok::test
