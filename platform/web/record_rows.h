#pragma once
// The access-layer side of a record page: reading the row a form opens (only one the
// session may open), showing it in the form's fields, and writing exactly the row an
// instance opened (its changed columns only) or a new one, inside one transaction that
// also claims the instance, so a refused or repeated save writes nothing.
#include <string>
#include <string_view>

#include "platform/table/file_access.h"
#include "platform/table/relation_access.h"
#include "platform/web/form_engine.h"
#include "platform/web/form_instance.h"

namespace vok::web::record_rows {

table::FileAccess& accessOf(const RecordSource& r);
table::RelationAccess& relationOf(const RecordSource& r);

// Reads the row whose key field is `key` into the buffer; false (and the buffer cleared)
// when there is none or the session may not open it.
bool readOwned(RequestContext& ctx, const FormDecl& f, std::string_view key);
// The form's column fields as the row shows them.
void showRow(FormCall& call, const void* row);
// Every column of the row as plain text, and back.
NamedValues rowValues(const RecordSource& r, const void* row);
void restoreRow(const RecordSource& r, const NamedValues& values, void* into);
std::string keyText(const RecordSource& r, const void* row);

// Whether the field is a number entry (FormField::NumberEntry): typed, on a column that
// holds a number.
bool numberEntry(const FormField& field);
// The message for typed text a column field cannot hold ("Reference holds at most 20
// characters."); a number entry's, for anything its save refuses, tells the one range it
// takes ("Total Items must be a whole number from 1 to 9999."). Empty when it fits.
std::string typedProblem(const FormField& field, std::string_view typed);

// Writes the instance's row from the call's fields; false with the call failed when
// refused. The saved row's key goes to call.rowKey.
bool save(RequestContext& ctx, FormCall& call, const FormInstance& instance);
// Deletes the row `key` names when the session may; false with the call failed.
bool remove(RequestContext& ctx, FormCall& call, std::string_view key);

}  // namespace vok::web::record_rows
