#pragma once
// The set of tables of one dictionary and a way to reach the calling thread's access and
// relation objects of any of them by registry index. The generated dictionary provides
// one; the access layer follows relations through it.
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/table/table_meta.h"

namespace vok::table {

class FileAccess;
class RelationAccess;

struct Registry {
  std::span<const TableMeta* const> tables;
  FileAccess& (*access)(std::uint16_t index);        // the calling thread's object
  RelationAccess& (*relation)(std::uint16_t index);  // the calling thread's object

  const TableMeta* find(std::string_view label) const;  // case-insensitive; null when absent
};

}  // namespace vok::table
