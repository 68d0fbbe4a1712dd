#pragma once
// What the dictionary publishes about every table: fields with their types and places
// in the record buffer, keys, relations, field rules and defaults. The generated code of
// the dictionary fills these; the access layer, lists, reports and the DDL read them and
// never spell a column again.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vok {
class Decimal;
}

namespace vok::table {

enum class FieldType : std::uint8_t { UInt8, Int16, UInt16, Int32, UInt32, Date, Time, Text, ZText, Decimal };
enum class KeyKind : std::uint8_t { Primary, Unique, Duplicates };
// Relation rules, numbered as the class library numbers them.
enum class Rule : std::uint8_t {
  None = 0,
  Clear = 1,
  Restrict = 2,
  Cascade = 3,
  DbRestrict = 5,
  DbCascade = 6
};
enum class CheckKind : std::uint8_t { Range, Upper, Lower, List };

struct FieldMeta {
  const char* name;  // column name, without prefix ("JOB_NO")
  FieldType type;
  std::uint32_t length;  // text: width in characters; ztext: characters + the terminator
  std::uint8_t digits;   // decimal fields
  std::uint8_t places;
  std::size_t offset;  // in the record buffer
  bool autoinc;        // numbered by the database on insert
  Decimal (*getDecimal)(const void* field);
  void (*setDecimal)(void* field, const Decimal& value);
};

struct KeyComponent {
  std::uint16_t field;  // index into the table's fields
  bool descending;
};

struct KeyMeta {
  const char* name;         // label without prefix ("JOB_NO_KEY")
  const char* messageName;  // name shown in messages
  KeyKind kind;
  bool noCase;
  bool noEmpty;
  bool dbDuplicates;        // declared unique, but the database must allow duplicates
  std::uint8_t autoNumber;  // 1-based component numbered automatically, 0 = none
  std::span<const KeyComponent> components;
  bool unique() const { return kind != KeyKind::Duplicates && !dbDuplicates; }
};

struct LinkMeta {
  std::uint16_t field;         // this table's field
  std::uint16_t relatedField;  // the related table's field
};

struct RelationMeta {
  std::uint16_t relatedTable;  // registry index of the related table
  bool childOnly;              // a child registration: the parent holds the rules
  std::int16_t relatedKey;     // key index in the related table, -1 for a child registration
  Rule onUpdate;
  Rule onDelete;
  std::span<const LinkMeta> links;
};

struct FieldRuleMeta {
  std::uint16_t field;
  CheckKind kind;
  const char* low;   // range low, or the limit of upper and lower
  const char* high;  // range high
  const char* list;  // "]D[]P[]B["
  const char* fieldText;
  const char* message;
};

struct DefaultMeta {
  std::uint16_t field;
  const char* value;
};

struct TableMeta {
  std::uint16_t index;   // registry index
  const char* label;     // "INV"
  const char* prefix;    // "INV"
  const char* sqlName;   // "inv"
  std::int16_t aliasOf;  // registry index of the table this one re-declares, -1 none
  bool local;            // a work file of the local machine, not in the database
  std::size_t recordSize;
  std::span<const FieldMeta> fields;
  std::span<const KeyMeta> keys;
  std::span<const RelationMeta> relations;
  std::span<const FieldRuleMeta> rules;
  std::span<const DefaultMeta> defaults;

  int fieldIndex(std::string_view name) const;  // -1 when absent
  int keyIndex(std::string_view name) const;
  // The key that identifies one stored row: the primary key, else the first unique
  // one; -1 when the table has none.
  int identityKey() const;
};

// A key as the record buffer names it (`INV.JOB_NO_KEY`).
struct KeyId {
  std::uint16_t table;
  std::uint16_t key;
};

}  // namespace vok::table
