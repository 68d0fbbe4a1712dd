#pragma once
// What the file maintenance window does to one declared table. The database keeps the
// tables, so of the classic actions only these mean something: whether a table exists,
// its record count, creating it from the dictionary and packing it (the server rebuilds
// the table and its indexes in place, which needs every other user out of it).
#include <optional>
#include <string>
#include <vector>

#include "platform/table/table_meta.h"

namespace vok::desktop::files {

struct TableRow {
  const table::TableMeta* table = nullptr;
  bool tagged = false;
  std::string records = "?";
  std::string diskName;
  std::string driver;
  bool encrypted = false;
};

// Every declared table, sorted by label.
std::vector<TableRow> declaredTables();

// True for a table the database keeps (not a work file of the local machine).
bool inDatabase(const table::TableMeta& t);
// nullopt when the question itself failed.
std::optional<bool> exists(const table::TableMeta& t);
// The record count, or the error text.
std::optional<long long> countRecords(const table::TableMeta& t, std::string& error);

// Creates the table from the dictionary; on failure the text "Error <n> : <text>".
bool createTable(const table::TableMeta& t, std::string& error);
// Packs the table; on failure the server's text.
bool packTable(const table::TableMeta& t, std::string& error);
// Asks the server to check the table; the problems it reports (empty when none).
std::string checkTable(const table::TableMeta& t);

}  // namespace vok::desktop::files
