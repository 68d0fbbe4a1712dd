#pragma once
// Saving only what one operator changed: the fields in which a record now differs from
// the copy the operator started from, whether a row read again (and held) still holds
// what was started from in those fields, and an UPDATE of just those columns. This is
// how a save keeps what another user wrote meanwhile in the other columns (the record
// form's update where unchanged, the job save).
#include <string_view>
#include <vector>

#include "platform/db/db_error.h"
#include "platform/db/param.h"
#include "platform/table/table_meta.h"

namespace vok::table {

using FieldList = std::vector<const FieldMeta*>;

// The fields of `meta` whose values in `before` and `after` differ.
FieldList changedFields(const TableMeta& meta, const void* before, const void* after);

// True when, in every field of `fields`, the row as it is stored now still holds what the
// operator started from, or already holds what the operator wants to write (nothing of
// another user would be lost).
bool stillAsRead(const FieldList& fields, const void* read, const void* stored, const void* wanted);

// Copies `fields` from `from` into `to`.
void copyFields(const FieldList& fields, const void* from, void* to);

// "UPDATE <table> SET <each field> = ? WHERE <where>" with the values of `record`; true
// (and nothing sent) when `fields` is empty. False when the statement failed; `failed`
// (when given) then receives its error.
bool updateColumns(const TableMeta& meta, const FieldList& fields, const void* record, std::string_view where,
                   const std::vector<db::Param>& whereParams, db::DbError* failed = nullptr);

}  // namespace vok::table
