#pragma once
// The field history of a record form: per thread and per form procedure, a copy of the
// record as it was when OK was last pressed. The history key puts one field's value
// from it back. The copy starts cleared the first time a form runs on a thread.
#include <string_view>

#include "platform/table/record_copy.h"
#include "platform/table/table_meta.h"

namespace vok::ui {

table::RecordCopy& fieldHistory(std::string_view procedure, const table::TableMeta& table);

}  // namespace vok::ui
