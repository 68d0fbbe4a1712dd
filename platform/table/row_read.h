#pragma once
// Reads of one row by key, for business code that wants a row and nothing else (the
// generated `dict::readRow` overloads of dictionary/reads/*.h stand on these). A read
// that finds no row leaves its record cleared, never holding an earlier row.
#include <vector>

#include "platform/db/param.h"
#include "platform/table/file_access.h"

namespace vok::table {

struct RowRead {
  bool found = false;
  bool failed = false;  // the database refused the read (not merely: no such row)
  explicit operator bool() const { return found; }
};

// ForUpdate and Shared: inside the caller's transaction. A locked read reads the rows as
// last committed, whatever the transaction's snapshot holds; Shared lets other readers be.
enum class ReadLock { None, ForUpdate, Shared };

// Reads the row whose identity key (the primary key) holds the values of `keyRow` into
// `into`, a record of the same table; `into` is cleared when there is none. Read into the
// table's own buffer, the row becomes the one its update writes (none: no row to write);
// read elsewhere, the buffer and its position are left as they were.
RowRead readRowByIdentity(FileAccess& table, const void* keyRow, void* into, ReadLock lock = ReadLock::None);

// Whether a row of `table` holds `values` in the components of `key` (in the key's
// order, at least one; fewer values test the leading components), compared as the key
// compares them.
RowRead rowExists(FileAccess& table, KeyId key, const std::vector<db::Param>& values,
                  ReadLock lock = ReadLock::None);

}  // namespace vok::table
