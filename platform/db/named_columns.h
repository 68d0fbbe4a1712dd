#pragma once
// Columns of a statement's current row read by their names (or aliases) instead of by
// their place in the select list, so that a column added or moved in the text cannot
// shift what a caller reads. Letter case is ignored, as the server ignores it.
//
// A name that is no column of the result is a mistake of the caller's, never a value:
// in the debug and test builds `textOf` and `integerOf` stop the program there with the
// name, the result's columns and the statement (`unknownColumn`), so a renamed column
// cannot pass the tests; the release build (NDEBUG) reads it as NULL. `columnNumber`
// only asks, and gives 0 for such a name in every build.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/statement.h"

namespace vok::db {

int columnNumber(Statement& st, std::string_view name);  // 1-based; 0: not in the result
std::optional<std::string> textOf(Statement& st, std::string_view name);
std::optional<long long> integerOf(Statement& st, std::string_view name);
// Reports a read of `name` that a result with `columns` does not have (its statement
// `sql`), and aborts; for a caller that keeps a result's rows and reads them by name.
[[noreturn]] void unknownColumn(std::string_view name, const std::vector<std::string>& columns,
                                std::string_view sql);

}  // namespace vok::db
