/*
 * Builds SQL text from table metadata and, when paging along a key, collects the values to bind
 * while it writes. Names go through quoted, while where, order, column and expression text is
 * inserted as given. Values must be bound in the order of their markers, so in an update those of
 * the SET list come before those of the where text. The text of keyPage depends on the boundary's
 * values, so it belongs with the params collected in the same call and cannot be reused for
 * another boundary.
 */
#include "platform/table/sql_text.h"

#include "platform/table/field_value.h"

namespace vok::table {

namespace {

// Must agree with columnType, which declares just these two types NULL. A further nullable type
// needs both changed, or compareTerm would lose its NULL rows in a "less than" range.
bool nullable(const FieldMeta& f) { return f.type == FieldType::Date || f.type == FieldType::Time; }

// Empty dates and times are NULL in the database and sort first in key order, which is
// the server's own order for NULL (first ascending, last descending). Comparisons keep
// to the plain column, so that the key's index gives the order and the range: a
// boundary that is NULL is written as IS NULL terms instead of a bound value.
std::string equalTerm(const FieldMeta& f, const void* boundary, std::vector<db::Param>& params) {
  db::Param v = fieldParam(boundary, f);
  // No value is bound here, because "= NULL" is true for no row; the number of markers therefore
  // varies with the boundary.
  if (v.kind() == db::Param::Kind::Null) return quoted(f.name) + " IS NULL";
  params.push_back(std::move(v));
  return quoted(f.name) + " = ?";
}

std::string compareTerm(const FieldMeta& f, bool greater, bool orEqual, const void* boundary,
                        std::vector<db::Param>& params) {
  std::string c = quoted(f.name);
  db::Param v = fieldParam(boundary, f);
  std::string op = std::string(greater ? ">" : "<") + (orEqual ? "=" : "");
  if (!nullable(f)) {
    params.push_back(std::move(v));
    return c + " " + op + " ?";
  }
  // None of the four outcomes binds a value: >= takes every row, > the rows that are not NULL, <=
  // just the NULL rows, and < no row.
  if (v.kind() == db::Param::Kind::Null) {  // NULL is the smallest value
    if (greater) return orEqual ? "TRUE" : c + " IS NOT NULL";
    return orEqual ? c + " IS NULL" : "FALSE";
  }
  params.push_back(std::move(v));
  // SQL does not count NULL < value as true, so the second form lets the NULL rows in explicitly.
  // With > they drop out by themselves, which is right as they sort first.
  if (greater) return c + " " + op + " ?";
  return "(" + c + " IS NULL OR " + c + " " + op + " ?)";
}

}  // namespace

std::string quoted(std::string_view identifier) {
  std::string out = "`";
  for (char c : identifier) {
    // A backtick inside a name is doubled, so that it does not end the quoted identifier.
    if (c == '`') out.push_back('`');
    out.push_back(c);
  }
  out.push_back('`');
  return out;
}

std::string columnList(const TableMeta& t) {
  std::string out;
  for (const auto& f : t.fields) {
    if (!out.empty()) out += ',';
    out += quoted(f.name);
  }
  return out;
}

std::string selectSql(const TableMeta& t, const std::string& where, const std::string& order, int limit) {
  return selectSql(t, columnList(t), where, order, limit);
}

std::string selectSql(const TableMeta& t, std::string_view columns, const std::string& where,
                      const std::string& order, int limit) {
  std::string s = "SELECT " + std::string(columns) + " FROM " + quoted(t.sqlName);
  if (!where.empty()) s += " WHERE " + where;
  if (!order.empty()) s += " ORDER BY " + order;
  if (limit > 0) s += " LIMIT " + std::to_string(limit);
  return s;
}

// A negative count takes the whole key, a smaller one its leading components; a count above the
// key's size would read past its end. Each component has one marker even when its value is NULL,
// unlike in keyPage. A count of 0 gives empty text, which selectSql takes as no condition.
std::string keyEquals(const TableMeta& t, const KeyMeta& k, int components) {
  std::string out;
  int n = components < 0 ? static_cast<int>(k.components.size()) : components;
  for (int i = 0; i < n; ++i) {
    if (!out.empty()) out += " AND ";
    out += quoted(t.fields[k.components[i].field].name) + " <=> ?";
  }
  return out;
}

std::string keyOrder(const TableMeta& t, const KeyMeta& k, bool backwards) {
  std::string out;
  for (const auto& c : k.components) {
    if (!out.empty()) out += ',';
    // Reading backwards flips each component, so A ASC, B DESC becomes A DESC, B ASC.
    bool desc = c.descending != backwards;
    out += quoted(t.fields[c.field].name) + (desc ? " DESC" : " ASC");
  }
  return out;
}

// Example: ascending whole-number components A and B, boundary 5 and 7, forwards and not
// inclusive, give (A > ?) OR (A = ? AND B > ?) with 5, 5, 7 appended to params.
KeyPage keyPage(const TableMeta& t, const KeyMeta& k, bool backwards, bool inclusive, const void* boundary,
                std::vector<db::Param>& params) {
  size_t n = k.components.size();
  // Nothing sorts before an empty (NULL) value: when the boundary's leading components
  // are empty and the page runs towards the start, those components are fixed to NULL.
  // They are written once as IS NULL and left out of the order, which the server could
  // otherwise not read backwards along the index.
  size_t fixed = 0;
  while (fixed < n) {
    const auto& c = k.components[fixed];
    const auto& f = t.fields[c.field];
    bool greater = c.descending == backwards;
    // Only the last component may take equality: an equal earlier one is already covered by the
    // next OR term.
    bool orEqual = inclusive && fixed + 1 == n;
    // Example: ascending date D and number N, read backwards from D empty and N 7, fix D and leave
    // D IS NULL AND N < ? ordered by N DESC. The loop stops at the first component that can still
    // have rows before it or is not NULL.
    if (!nullable(f) || greater || orEqual || fieldParam(boundary, f).kind() != db::Param::Kind::Null) break;
    ++fixed;
  }
  KeyPage page;
  std::string prefix;
  for (size_t j = 0; j < fixed; ++j) prefix += quoted(t.fields[k.components[j].field].name) + " IS NULL AND ";
  // (c1 > ?) OR (c1 = ? AND c2 > ?) OR ... ; the last term takes >= when inclusive.
  std::string out;
  for (size_t i = fixed; i < n; ++i) {
    std::string term;
    for (size_t j = fixed; j < i; ++j)
      term += equalTerm(t.fields[k.components[j].field], boundary, params) + " AND ";
    const auto& c = k.components[i];
    term +=
        compareTerm(t.fields[c.field], c.descending == backwards, inclusive && i + 1 == n, boundary, params);
    if (!out.empty()) out += " OR ";
    out += "(" + term + ")";
  }
  // When every component was fixed, no row lies before the boundary and the condition is FALSE;
  // the order then falls back to the full key order below.
  page.where = "(" + prefix + (out.empty() ? "FALSE" : "(" + out + ")") + ")";
  for (size_t i = fixed; i < n; ++i) {
    const auto& c = k.components[i];
    if (!page.order.empty()) page.order += ',';
    page.order += quoted(t.fields[c.field].name) + (c.descending != backwards ? " DESC" : " ASC");
  }
  if (page.order.empty()) page.order = keyOrder(t, k, backwards);
  return page;
}

std::string keyNotEmpty(const TableMeta& t, const KeyMeta& k) {
  std::string out;
  for (const auto& c : k.components) {
    const auto& f = t.fields[c.field];
    if (!out.empty()) out += " AND ";
    std::string q = quoted(f.name);
    if (nullable(f))
      out += q + " IS NULL";
    else if (f.type == FieldType::Text || f.type == FieldType::ZText)
      out += q + " = ''";
    else
      out += q + " = 0";
  }
  // Negating the whole conjunction keeps a row as soon as one component has a value; negating each
  // part would demand a value in all of them.
  return "NOT (" + out + ")";
}

std::string insertSql(const TableMeta& t, const std::vector<bool>& skip) {
  return insertSql(t, skip, -1, {});
}

std::string insertSql(const TableMeta& t, const std::vector<bool>& skip, int serverField,
                      std::string_view expression) {
  std::string cols, marks;
  for (size_t i = 0; i < t.fields.size(); ++i) {
    // A list shorter than the fields skips nothing beyond its end, so an empty list inserts every
    // column.
    if (i < skip.size() && skip[i]) continue;
    if (!cols.empty()) {
      cols += ',';
      marks += ',';
    }
    cols += quoted(t.fields[i].name);
    // Example: fields A, B, C with B skipped and serverField 2 give columns A, C and values ?,
    // expression, so only A is bound. The default of -1 matches no column.
    if (static_cast<int>(i) == serverField)
      marks += expression;
    else
      marks += '?';
  }
  std::string sql = "INSERT INTO " + quoted(t.sqlName) + " (" + cols + ") VALUES (" + marks + ")";
  if (serverField >= 0) sql += " RETURNING " + quoted(t.fields[static_cast<size_t>(serverField)].name);
  return sql;
}

std::string updateOneRowSql(const TableMeta& t, const std::string& where) {
  std::vector<const FieldMeta*> all;
  for (const auto& f : t.fields) all.push_back(&f);
  return updateAllWhereSql(t, all, where) + " LIMIT 1";
}

std::string updateAllWhereSql(const TableMeta& t, std::span<const FieldMeta* const> fields,
                              std::string_view where) {
  std::string sets;
  for (const auto* f : fields) {
    if (!sets.empty()) sets += ", ";
    sets += quoted(f->name) + " = ?";
  }
  return "UPDATE " + quoted(t.sqlName) + " SET " + sets + " WHERE " + std::string(where);
}

std::string deleteOneRowSql(const TableMeta& t, const std::string& where) {
  return deleteAllWhereSql(t, where) + " LIMIT 1";
}

std::string deleteAllWhereSql(const TableMeta& t, std::string_view where) {
  // An empty where leaves a bare WHERE, which the server rejects as a syntax error instead of
  // deleting every row; the update above behaves alike.
  return "DELETE FROM " + quoted(t.sqlName) + " WHERE " + std::string(where);
}

std::string columnType(const FieldMeta& f) {
  switch (f.type) {
    case FieldType::UInt8:
      return "TINYINT UNSIGNED NOT NULL DEFAULT 0";
    case FieldType::Int16:
      return "SMALLINT NOT NULL DEFAULT 0";
    case FieldType::UInt16:
      return "SMALLINT UNSIGNED NOT NULL DEFAULT 0";
    case FieldType::Int32:
      return "INT NOT NULL DEFAULT 0";
    case FieldType::UInt32:
      return "INT UNSIGNED NOT NULL DEFAULT 0";
    case FieldType::Date:
      return "DATE NULL";
    case FieldType::Time:
      return "TIME(2) NULL";
    case FieldType::Decimal:
      return "DECIMAL(" + std::to_string(f.digits) + "," + std::to_string(f.places) + ") NOT NULL DEFAULT 0";
    case FieldType::Text:
    case FieldType::ZText: {
      // The length of a ZText field includes its terminator, so length 21 gives VARCHAR(20).
      long chars = f.type == FieldType::ZText ? f.length - 1L : static_cast<long>(f.length);
      // At four bytes a character, 16383 characters take 65532 bytes, which still fits the 65535
      // of a TEXT column.
      if (chars > 16383) return "MEDIUMTEXT NOT NULL DEFAULT ''";
      if (chars > 255) return "TEXT NOT NULL DEFAULT ''";
      return "VARCHAR(" + std::to_string(chars) + ") NOT NULL DEFAULT ''";
    }
  }
  return "TEXT";
}

}  // namespace vok::table
