#pragma once
// A table's field named by the member of its generated record (`&SERVICE_Record::DESCR`),
// so that a misspelt field does not compile: the member's place in the record finds the
// field in the table's metadata. Record forms, record pages and lists all name their
// fields this way.
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/table/table_meta.h"

namespace vok::table {

// Where `member` starts in the record at `buffer` (a buffer of the member's record type).
template <typename Record, typename T>
std::size_t memberOffset(const void* buffer, T Record::*member) {
  const auto* record = static_cast<const Record*>(buffer);
  return static_cast<std::size_t>(reinterpret_cast<const char*>(&(record->*member)) -
                                  reinterpret_cast<const char*>(record));
}

// The index among `meta`'s fields of the field `member` names; `buffer` is a record
// buffer of the table. Throws when the record is not the table's or the member no field.
template <typename Record, typename T>
int fieldIndexOf(const TableMeta& meta, const void* buffer, T Record::*member) {
  if (sizeof(Record) == meta.recordSize) {
    const std::size_t offset = memberOffset(buffer, member);
    for (std::size_t i = 0; i < meta.fields.size(); ++i)
      if (meta.fields[i].offset == offset) return static_cast<int>(i);
  }
  throw std::invalid_argument(std::string("not a field of ") + meta.label);
}

// A field named by its record member, kept without the member's type, so that a table of
// declarations (a list's columns) can hold members of any type.
class MemberField {
 public:
  template <typename Record, typename T>
  MemberField(T Record::*member)  // implicit: declarations list members
      : index_([member](const TableMeta& meta, const void* buffer) {
          return fieldIndexOf(meta, buffer, member);
        }) {}
  // The field's index among `meta`'s fields; `buffer` is a record buffer of the table.
  int indexIn(const TableMeta& meta, const void* buffer) const { return index_(meta, buffer); }

 private:
  std::function<int(const TableMeta&, const void*)> index_;
};

// The index of key `key` among `meta`'s keys; throws when it is another table's key.
inline int keyIndexOf(const TableMeta& meta, KeyId key) {
  if (key.table != meta.index || key.key >= meta.keys.size())
    throw std::invalid_argument(std::string("not a key of ") + meta.label);
  return key.key;
}

}  // namespace vok::table
