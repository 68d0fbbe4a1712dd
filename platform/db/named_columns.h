#pragma once
// Columns of a statement's current row read by their names (or aliases) instead of by
// their place in the select list, so that a column added or moved in the text cannot
// shift what a caller reads. Letter case is ignored, as the server ignores it. A name
// that is no column of the result reads as NULL (and `columnNumber` gives 0).
#include <optional>
#include <string>
#include <string_view>

#include "platform/db/statement.h"

namespace vok::db {

int columnNumber(Statement& st, std::string_view name);  // 1-based
std::optional<std::string> textOf(Statement& st, std::string_view name);
std::optional<long long> integerOf(Statement& st, std::string_view name);

}  // namespace vok::db
