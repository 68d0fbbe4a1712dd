/*
 * Turns table metadata into MySQL DDL, either creating absent tables or bringing existing ones up
 * to their declaration. Both paths build on the same index rules, which decide for each key
 * whether InnoDB can enforce its uniqueness or whether it gets a plain index and the access layer
 * must check it. An upgrade adds and widens but drops nothing. Failures are collected as text and
 * the work goes on, so one refused statement doesn't stop the remaining tables.
 */
#include "platform/table/schema.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/table/sql_text.h"

namespace vok::table {

namespace {

constexpr int kMaxIndexBytes = 3072;  // InnoDB's limit for one index

bool isLongText(const FieldMeta& f) {
  // A ZText's length is one more than the characters its column holds, so a ZText of 256 is 255
  // characters and not yet long.
  int chars = f.type == FieldType::ZText ? f.length - 1 : f.length;
  return (f.type == FieldType::Text || f.type == FieldType::ZText) && chars > 255;
}

// The most bytes a field can take in an index. A utf8mb4 character needs up to four, so a Text of
// 100 counts as 400; the other types count a flat size.
int indexBytes(const FieldMeta& f) {
  switch (f.type) {
    case FieldType::Text:
      return 4 * f.length;
    case FieldType::ZText:
      return 4 * (f.length - 1);
    case FieldType::Decimal:
      return 16;
    default:
      return 4;
  }
}

// Whether the key can be indexed on whole columns. One long text rules it out whatever the total;
// otherwise the sizes are summed: three Texts of 200 make 2400 bytes and fit, four make 3200 and
// don't.
bool fitsIndex(const TableMeta& t, const KeyMeta& k) {
  int bytes = 0;
  for (const auto& c : k.components) {
    const auto& f = t.fields[c.field];
    if (isLongText(f)) return false;
    bytes += indexBytes(f);
  }
  return bytes <= kMaxIndexBytes;
}

// Dates and times are the nullable fields here, since an empty one is stored as NULL.
bool hasNullable(const TableMeta& t, const KeyMeta& k) {
  for (const auto& c : k.components) {
    auto type = t.fields[c.field].type;
    if (type == FieldType::Date || type == FieldType::Time) return true;
  }
  return false;
}

std::string indexColumns(const TableMeta& t, const KeyMeta& k) {
  // Text columns of an over-long key are indexed by a prefix sized to fit.
  bool fits = fitsIndex(t, k);
  int texts = 0;
  for (const auto& c : k.components) {
    auto type = t.fields[c.field].type;
    if (type == FieldType::Text || type == FieldType::ZText) ++texts;
  }
  // The text columns share the limit evenly, less 64 bytes kept back for the other components:
  // four texts get 3008 / 4 / 4 = 188 characters each. One or two would get 752 or 376 and are
  // held to 255 below. Without texts the division is skipped, as it would be by zero.
  int prefix = texts ? (kMaxIndexBytes - 64) / 4 / texts : 0;
  if (prefix > 255) prefix = 255;
  std::string out;
  for (const auto& c : k.components) {
    const auto& f = t.fields[c.field];
    if (!out.empty()) out += ',';
    out += quoted(f.name);
    bool text = f.type == FieldType::Text || f.type == FieldType::ZText;
    if (text && (!fits || isLongText(f))) out += "(" + std::to_string(prefix) + ")";
    if (c.descending) out += " DESC";
  }
  return out;
}

}  // namespace

// A unique index can't do the job in two cases: MySQL lets any number of rows with NULL in a key
// column through, and an index on prefixes would refuse rows that differ only beyond the prefix.
// Such keys are indexed without UNIQUE.
bool uniqueCheckedByAccessLayer(const TableMeta& t, const KeyMeta& k) {
  return k.unique() && (hasNullable(t, k) || !fitsIndex(t, k));
}

// Index in `keys` of the first primary key the database itself can enforce, or -1 when there is
// none; a primary key passed over here becomes an ordinary KEY.
int databasePrimaryKey(const TableMeta& t) {
  for (size_t i = 0; i < t.keys.size(); ++i) {
    const auto& k = t.keys[i];
    if (k.kind == KeyKind::Primary && k.unique() && !uniqueCheckedByAccessLayer(t, k))
      return static_cast<int>(i);
  }
  return -1;
}

// The index definition of one key, as it stands inside CREATE TABLE.
static std::string indexDefinition(const TableMeta& t, int keyIndex) {
  const auto& k = t.keys[keyIndex];
  if (keyIndex == databasePrimaryKey(t)) return "PRIMARY KEY (" + indexColumns(t, k) + ")";
  bool unique = k.unique() && !uniqueCheckedByAccessLayer(t, k);
  return std::string(unique ? "UNIQUE KEY " : "KEY ") + quoted(k.name) + " (" + indexColumns(t, k) + ")";
}

std::string createTableSql(const TableMeta& t) {
  std::string s = "CREATE TABLE IF NOT EXISTS " + quoted(t.sqlName) + " (\n";
  for (const auto& f : t.fields) {
    s += "  " + quoted(f.name) + " ";
    // The type text is cut at " NOT NULL", which drops whatever follows it, because MySQL refuses
    // a DEFAULT on an AUTO_INCREMENT column.
    s += f.autoinc ? columnType(f).substr(0, columnType(f).find(" NOT NULL")) + " NOT NULL AUTO_INCREMENT"
                   : columnType(f);
    s += ",\n";
  }
  std::vector<bool> autoIndexed(t.fields.size(), false);
  for (size_t i = 0; i < t.keys.size(); ++i) {
    const auto& k = t.keys[i];
    // Only the first component counts: a column further along in a key doesn't satisfy
    // AUTO_INCREMENT.
    if (!k.components.empty()) autoIndexed[k.components[0].field] = true;
    s += "  " + indexDefinition(t, static_cast<int>(i)) + ",\n";
  }
  // AUTO_INCREMENT needs an index that starts with the column.
  for (size_t i = 0; i < t.fields.size(); ++i)
    if (t.fields[i].autoinc && !autoIndexed[i])
      s += "  KEY " + quoted(std::string("auto_") + t.fields[i].name) + " (" + quoted(t.fields[i].name) +
           "),\n";
  s.erase(s.size() - 2);  // the last ",\n"
  s += "\n) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci";
  return s;
}

std::vector<std::string> createMissingTables(const Registry& registry, db::Connection& connection) {
  std::vector<std::string> failed;
  for (const TableMeta* t : registry.tables) {
    // Local tables and aliases of another table get no table of their own in the database.
    if (t->local || t->aliasOf >= 0) continue;
    if (!connection.execute(createTableSql(*t)))
      failed.push_back(std::string(t->label) + ": " + connection.lastError().describe());
  }
  return failed;
}

namespace {

// Names the server lists for `table`; nullopt when it refused to list them.
std::optional<std::vector<std::string>> existingNames(db::Connection& c, const char* sql,
                                                      const std::string& table,
                                                      std::vector<std::string>& problems) {
  std::vector<std::string> names;
  db::Statement st(c);
  bool ok = st.run(sql, {table});
  while (ok && st.fetch()) names.push_back(st.text(1).value_or(""));
  // Fetching also stops on an error, so a list cut short must not pass for a complete one: the
  // caller would take the names left out for missing.
  if (ok && !st.failed()) return names;
  problems.push_back(table + ": " + st.error().describe());
  return std::nullopt;
}

// Compares without regard to case, as MySQL does for column and index names; an exact match would
// try to add a column that is already there.
bool contains(const std::vector<std::string>& names, std::string_view name) {
  for (const auto& n : names)
    if (n.size() == name.size() && std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        }))
      return true;
  return false;
}

// Decimal and text columns narrower than their declaration are widened (never narrowed),
// so that a newer declaration that makes room for larger values reaches old databases.
void widenColumns(const TableMeta& t, db::Connection& c, std::vector<std::string>& problems) {
  db::Statement st(c);
  if (!st.run(
          "SELECT COLUMN_NAME, DATA_TYPE, NUMERIC_PRECISION, NUMERIC_SCALE, CHARACTER_MAXIMUM_LENGTH FROM "
          "information_schema.columns WHERE table_schema = DATABASE() AND table_name = ?",
          {t.sqlName})) {
    problems.push_back(std::string(t.label) + ": " + st.error().describe());
    return;
  }
  // Names are gathered first and altered after the loop, so no ALTER runs on this connection while
  // its result is still being read.
  std::vector<std::string> widen;
  while (st.fetch()) {
    int field = t.fieldIndex(st.text(1).value_or(""));
    // A column the declaration doesn't know is left alone.
    if (field < 0) continue;
    const FieldMeta& f = t.fields[field];
    std::string type = st.text(2).value_or("");
    if (f.type == FieldType::Decimal && type == "decimal") {
      long long digits = st.integer(3).value_or(0), places = st.integer(4).value_or(0);
      // Too few digits or too few places is enough: a decimal(9,2) column declared with 11 digits
      // and 2 places is widened because 9 < 11.
      if (digits < f.digits || places < f.places) widen.push_back(f.name);
    } else if ((f.type == FieldType::Text || f.type == FieldType::ZText) && type == "varchar") {
      long long chars = f.type == FieldType::ZText ? f.length - 1LL : static_cast<long long>(f.length);
      if (st.integer(5).value_or(0) < chars) widen.push_back(f.name);
    }
  }
  if (st.failed()) {
    problems.push_back(std::string(t.label) + ": " + st.error().describe());
    return;
  }
  for (const auto& name : widen) {
    const FieldMeta& f = t.fields[t.fieldIndex(name)];
    if (!c.execute("ALTER TABLE " + quoted(t.sqlName) + " MODIFY COLUMN " + quoted(f.name) + " " +
                   columnType(f)))
      problems.push_back(std::string(t.label) + "." + f.name + ": " + c.lastError().message);
  }
}

}  // namespace

// The order within a table matters: columns are added before indexes, since a new key may name a
// column that has only just been added.
std::vector<std::string> upgradeSchema(const Registry& registry, db::Connection& connection) {
  std::vector<std::string> problems;
  for (const TableMeta* t : registry.tables) {
    if (t->local || t->aliasOf >= 0) continue;
    auto listed =
        existingNames(connection,
                      "SELECT COLUMN_NAME FROM information_schema.columns WHERE table_schema = DATABASE() "
                      "AND table_name = ?",
                      t->sqlName, problems);
    // A refused listing is already among the problems; going on with it as an empty list would
    // mean treating the table as absent.
    if (!listed) continue;
    const auto& columns = *listed;
    // No columns listed means the table doesn't exist. The CREATE brings every column and index
    // with it, so nothing is left to compare.
    if (columns.empty()) {
      if (!connection.execute(createTableSql(*t)))
        problems.push_back(std::string(t->label) + ": " + connection.lastError().message);
      continue;
    }
    widenColumns(*t, connection, problems);
    for (const auto& f : t->fields) {
      if (contains(columns, f.name)) continue;
      std::string sql =
          "ALTER TABLE " + quoted(t->sqlName) + " ADD COLUMN " + quoted(f.name) + " " + columnType(f);
      if (!connection.execute(sql))
        problems.push_back(std::string(t->label) + "." + f.name + ": " + connection.lastError().message);
    }
    auto listedIndexes = existingNames(connection,
                                       "SELECT DISTINCT INDEX_NAME FROM information_schema.statistics WHERE "
                                       "table_schema = DATABASE() AND table_name = ?",
                                       t->sqlName, problems);
    if (!listedIndexes) continue;
    const auto& indexes = *listedIndexes;
    for (size_t i = 0; i < t->keys.size(); ++i) {
      bool primary = static_cast<int>(i) == databasePrimaryKey(*t);
      // MySQL names every primary key index PRIMARY, whatever the key is called in the metadata.
      // Indexes are matched by name alone, so one whose components have changed under the same
      // name is not rebuilt.
      if (contains(indexes, primary ? "PRIMARY" : t->keys[i].name)) continue;
      std::string sql =
          "ALTER TABLE " + quoted(t->sqlName) + " ADD " + indexDefinition(*t, static_cast<int>(i));
      if (!connection.execute(sql))
        problems.push_back(std::string(t->label) + "." + t->keys[i].name + ": " +
                           connection.lastError().message);
    }
  }
  return problems;
}

}  // namespace vok::table
