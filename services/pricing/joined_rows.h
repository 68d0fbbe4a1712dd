#pragma once
// Rows of several tables read side by side in one statement: each table's columns are one
// segment of the result row (a LEFT JOIN of at most one row), led by a column that tells
// whether the join found the row. And the statements of such reads, kept prepared per
// thread.
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/param.h"
#include "platform/db/statement.h"
#include "platform/table/table_meta.h"

namespace vok::services {

// "<alias>.`X` IS NOT NULL,<alias>.`A`,<alias>.`B`,...": whether the row was found (X is
// a column that is never NULL in a stored row), then every column of the table.
std::string segment(const table::TableMeta& t, std::string_view alias);

// The same place in another part of a UNION: a row not found, every column NULL.
std::string absentSegment(const table::TableMeta& t);

// Reads the segment that starts at the 1-based `column` into `record` when the row was
// found (a record not found is left as it was) and moves `column` past the segment.
// Returns whether the row was found.
bool readSegment(db::Statement& st, int& column, const table::TableMeta& t, void* record);

// A 0-or-1 column (a comparison; NULL when the joined row is missing) as a flag.
bool flag(db::Statement& st, int column);

// Runs the statement of this text on the thread's connection, prepared once per thread;
// nullptr when it failed (it is prepared afresh next time). The rows are to be read
// before the next call.
db::Statement* runKept(const std::string& sql, const std::vector<db::Param>& params);

}  // namespace vok::services
