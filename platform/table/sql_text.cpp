#include "platform/table/sql_text.h"

namespace vok::table {

namespace {

bool nullable(const FieldMeta& f) { return f.type == FieldType::Date || f.type == FieldType::Time; }

// Empty dates and times are NULL in the database; in key order they sort first, so
// comparisons use the smallest value in their place.
std::string componentExpr(const FieldMeta& f) {
  std::string c = quoted(f.name);
  if (f.type == FieldType::Date) return "COALESCE(" + c + ",DATE'1000-01-01')";
  if (f.type == FieldType::Time) return "COALESCE(" + c + ",TIME'-838:59:59')";
  return c;
}

std::string placeholder(const FieldMeta& f) {
  if (f.type == FieldType::Date) return "COALESCE(CAST(? AS DATE),DATE'1000-01-01')";
  if (f.type == FieldType::Time) return "COALESCE(CAST(? AS TIME(2)),TIME'-838:59:59')";
  return "?";
}

}  // namespace

std::string quoted(std::string_view identifier) {
  std::string out = "`";
  for (char c : identifier) {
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
  std::string s = "SELECT " + columnList(t) + " FROM " + quoted(t.sqlName);
  if (!where.empty()) s += " WHERE " + where;
  if (!order.empty()) s += " ORDER BY " + order;
  if (limit > 0) s += " LIMIT " + std::to_string(limit);
  return s;
}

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
    bool desc = c.descending != backwards;
    out += componentExpr(t.fields[c.field]) + (desc ? " DESC" : " ASC");
  }
  return out;
}

std::string keyAfter(const TableMeta& t, const KeyMeta& k, bool backwards, bool inclusive) {
  // (c1 > ?) OR (c1 = ? AND c2 > ?) OR ... ; the last term takes >= when inclusive.
  std::string out;
  size_t n = k.components.size();
  for (size_t i = 0; i < n; ++i) {
    std::string term;
    for (size_t j = 0; j < i; ++j) {
      const auto& f = t.fields[k.components[j].field];
      term += componentExpr(f) + " = " + placeholder(f) + " AND ";
    }
    const auto& c = k.components[i];
    const auto& f = t.fields[c.field];
    bool greater = c.descending == backwards;
    std::string op = greater ? ">" : "<";
    if (inclusive && i + 1 == n) op += "=";
    term += componentExpr(f) + " " + op + " " + placeholder(f);
    if (!out.empty()) out += " OR ";
    out += "(" + term + ")";
  }
  return "(" + out + ")";
}

std::string keyNotEmpty(const TableMeta& t, const KeyMeta& k) {
  std::string out;
  for (const auto& c : k.components) {
    const auto& f = t.fields[c.field];
    if (!out.empty()) out += " AND ";
    std::string q = quoted(f.name);
    if (nullable(f)) out += q + " IS NULL";
    else if (f.type == FieldType::Text || f.type == FieldType::ZText) out += q + " = ''";
    else out += q + " = 0";
  }
  return "NOT (" + out + ")";
}

std::string insertSql(const TableMeta& t, const std::vector<bool>& skip) {
  std::string cols, marks;
  for (size_t i = 0; i < t.fields.size(); ++i) {
    if (i < skip.size() && skip[i]) continue;
    if (!cols.empty()) {
      cols += ',';
      marks += ',';
    }
    cols += quoted(t.fields[i].name);
    marks += '?';
  }
  return "INSERT INTO " + quoted(t.sqlName) + " (" + cols + ") VALUES (" + marks + ")";
}

std::string updateSql(const TableMeta& t, const std::string& where) {
  std::string sets;
  for (const auto& f : t.fields) {
    if (!sets.empty()) sets += ',';
    sets += quoted(f.name) + " = ?";
  }
  return "UPDATE " + quoted(t.sqlName) + " SET " + sets + " WHERE " + where + " LIMIT 1";
}

std::string deleteSql(const TableMeta& t, const std::string& where) {
  return "DELETE FROM " + quoted(t.sqlName) + " WHERE " + where + " LIMIT 1";
}

std::string columnType(const FieldMeta& f) {
  switch (f.type) {
    case FieldType::UInt8: return "TINYINT UNSIGNED NOT NULL DEFAULT 0";
    case FieldType::Int16: return "SMALLINT NOT NULL DEFAULT 0";
    case FieldType::UInt16: return "SMALLINT UNSIGNED NOT NULL DEFAULT 0";
    case FieldType::Int32: return "INT NOT NULL DEFAULT 0";
    case FieldType::UInt32: return "INT UNSIGNED NOT NULL DEFAULT 0";
    case FieldType::Date: return "DATE NULL";
    case FieldType::Time: return "TIME(2) NULL";
    case FieldType::Decimal:
      return "DECIMAL(" + std::to_string(f.digits) + "," + std::to_string(f.places) + ") NOT NULL DEFAULT 0";
    case FieldType::Text:
    case FieldType::ZText: {
      long chars = f.type == FieldType::ZText ? f.length - 1L : static_cast<long>(f.length);
      if (chars > 16383) return "MEDIUMTEXT NOT NULL DEFAULT ''";
      if (chars > 255) return "TEXT NOT NULL DEFAULT ''";
      return "VARCHAR(" + std::to_string(chars) + ") NOT NULL DEFAULT ''";
    }
  }
  return "TEXT";
}

}  // namespace vok::table
