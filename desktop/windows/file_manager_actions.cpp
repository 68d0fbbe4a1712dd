/*
 * Answers questions about declared tables and carries out the maintenance statements on them. The
 * rows come from the dictionary alone, so declaredTables() sends no statement to the server; the
 * other functions work on one table at a time. Failures come back as text for the caller to show,
 * and nothing here opens a window.
 */
#include "desktop/windows/file_manager_actions.h"

#include <algorithm>
#include <cstring>

#include "dictionary/table_support.h"
#include "platform/db/connection.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "platform/table/schema.h"

namespace vok::desktop::files {

namespace {
// A table name cannot be passed as a statement parameter, so it is put into the text, in
// backticks.
std::string quoted(const char* name) { return std::string("`") + name + "`"; }
}  // namespace

std::vector<TableRow> declaredTables() {
  std::vector<TableRow> rows;
  for (const table::TableMeta* t : dict::registry().tables) {
    TableRow r;
    r.table = t;
    // A database table named "jobs" would show as "vokdb.jobs" with driver "ODBC"; a local one
    // keeps its bare name and shows "TOPSPEED".
    r.diskName = inDatabase(*t) ? std::string("vokdb.") + t->sqlName : std::string(t->sqlName);
    r.driver = inDatabase(*t) ? "ODBC" : "TOPSPEED";
    rows.push_back(std::move(r));
  }
  // strcmp compares bytes, so capital letters sort before small ones.
  std::sort(rows.begin(), rows.end(), [](const TableRow& a, const TableRow& b) {
    return std::strcmp(a.table->label, b.table->label) < 0;
  });
  return rows;
}

bool inDatabase(const table::TableMeta& t) { return !t.local; }

// Asking the schema catalogue makes a missing table an ordinary answer of false; nullopt is kept
// for a query that failed. DATABASE() limits the search to the connection's current schema.
std::optional<bool> exists(const table::TableMeta& t) {
  db::Statement st;
  if (!st.run("SELECT COUNT(*) AS FOUND FROM information_schema.tables WHERE table_schema = DATABASE() AND "
              "table_name = ?",
              {std::string(t.sqlName)}) ||
      !st.fetch())
    return std::nullopt;
  return db::integerOf(st, "FOUND").value_or(0) > 0;
}

std::optional<long long> countRecords(const table::TableMeta& t, std::string& error) {
  db::Statement st;
  // COUNT(*) yields one row even for an empty table, so a failed fetch is treated as an error and
  // not as zero.
  if (!st.run("SELECT COUNT(*) AS RECORDS FROM " + quoted(t.sqlName)) || !st.fetch()) {
    error = db::plainReason(st.error());
    return std::nullopt;
  }
  return db::integerOf(st, "RECORDS").value_or(0);
}

bool createTable(const table::TableMeta& t, std::string& error) {
  auto& c = db::Connection::forThread();
  if (c.execute(table::createTableSql(t))) return true;
  error = db::plainReason(c.lastError());
  return false;
}

bool packTable(const table::TableMeta& t, std::string& error) {
  // OPTIMIZE reports its failures as result rows, not as an error of the statement.
  db::Statement st;
  if (!st.run("OPTIMIZE TABLE " + quoted(t.sqlName))) {
    error = db::plainReason(st.error());
    return false;
  }
  // The first row of type "error" ends the reading and gives the text; rows of other types do not
  // count as failure.
  while (st.fetch()) {
    std::string type = db::textOf(st, "Msg_type").value_or(""),
                text = db::textOf(st, "Msg_text").value_or("");
    if (type == "error") {
      error = text;
      return false;
    }
  }
  return true;
}

// A statement that cannot run also returns its reason here, so a text that is not empty does not
// by itself mean a damaged table.
std::string checkTable(const table::TableMeta& t) {
  db::Statement st;
  if (!st.run("CHECK TABLE " + quoted(t.sqlName))) return db::plainReason(st.error());
  std::string problems;
  while (st.fetch()) {
    std::string type = db::textOf(st, "Msg_type").value_or(""),
                text = db::textOf(st, "Msg_text").value_or("");
    // Only a status of "OK" and notes are dropped. Everything else is joined, so two problems A
    // and B come back as "A|B".
    if (type == "status" && text == "OK") continue;
    if (type == "note") continue;
    if (!problems.empty()) problems += "|";
    problems += text;
  }
  return problems;
}

}  // namespace vok::desktop::files
