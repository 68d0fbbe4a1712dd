/*
 * Finds fields, keys and tables by name, ignoring letter case, and picks a table's identifying
 * key; each search is linear and the first match wins.
 */
#include "platform/table/table_meta.h"

#include <cctype>

#include "platform/table/registry.h"

namespace vok::table {

namespace {
bool sameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}
}  // namespace

int TableMeta::fieldIndex(std::string_view name) const {
  for (size_t i = 0; i < fields.size(); ++i)
    if (sameNoCase(fields[i].name, name)) return static_cast<int>(i);
  return -1;
}

int TableMeta::keyIndex(std::string_view name) const {
  for (size_t i = 0; i < keys.size(); ++i)
    if (sameNoCase(keys[i].name, name)) return static_cast<int>(i);
  return -1;
}

int TableMeta::identityKey() const {
  // Two passes let a primary key win over a unique key listed before it. One marked dbDuplicates
  // fails both, as unique() rejects it too.
  for (size_t i = 0; i < keys.size(); ++i)
    if (keys[i].kind == KeyKind::Primary && !keys[i].dbDuplicates) return static_cast<int>(i);
  for (size_t i = 0; i < keys.size(); ++i)
    if (keys[i].unique()) return static_cast<int>(i);
  return -1;
}

const TableMeta* Registry::find(std::string_view label) const {
  for (const TableMeta* t : tables)
    if (sameNoCase(t->label, label)) return t;
  return nullptr;
}

}  // namespace vok::table
