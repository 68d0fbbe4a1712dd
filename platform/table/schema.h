#pragma once
// The database side of the dictionary: which keys the database itself keeps unique,
// the CREATE TABLE text, and creating every table of a dictionary on a connection.
#include <string>
#include <vector>

#include "platform/table/registry.h"

namespace vok::db {
class Connection;
}

namespace vok::table {

// True when a declared unique key cannot be a unique index of the database: one of its
// components may be NULL (an empty date or time), or it is too long to index whole.
// The access layer checks such keys itself before it writes.
bool uniqueCheckedByAccessLayer(const TableMeta& t, const KeyMeta& k);

// The key that becomes the table's PRIMARY KEY in the database, or -1.
int databasePrimaryKey(const TableMeta& t);

std::string createTableSql(const TableMeta& t);

// Creates every database table of the registry that is missing. Returns the names of
// the tables that could not be created (empty on success) with the driver's text.
std::vector<std::string> createMissingTables(const Registry& registry, db::Connection& connection);

// Brings the database up to the dictionary: creates missing tables, adds missing
// columns and missing indexes. Returns what could not be done (empty on success).
std::vector<std::string> upgradeSchema(const Registry& registry, db::Connection& connection);

}  // namespace vok::table
