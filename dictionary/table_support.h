#pragma once
// What every generated table header needs: the value types of the fields, the metadata
// types, and the per-thread access and relation objects.
#include <cstdint>

#include "platform/base/date_time.h"
#include "platform/base/dec_field.h"
#include "platform/base/fixed_text.h"
#include "platform/table/decimal_access.h"
#include "platform/table/file_access.h"
#include "platform/table/relation_access.h"
#include "platform/table/table_meta.h"

namespace vok::dict {
// The tables of the system, their metadata and the calling thread's objects.
const vok::table::Registry& registry();
}  // namespace vok::dict
