/*
 * Builds column lists that put several tables side by side in one row, decodes such rows, and
 * keeps their statements prepared. segment and absentSegment give one leading flag, then one
 * column per entry of t.fields; readSegment counts through the same order by position, so the
 * three must change together. runKept returns a statement that its per-thread cache still owns.
 */
#include "services/pricing/joined_rows.h"

#include <map>
#include <memory>

#include "platform/table/field_value.h"
#include "platform/table/sql_text.h"

namespace vok::services {

namespace {

// A date or time may be NULL in a stored row, so it cannot show whether the join found one.
bool nullable(const table::FieldMeta& f) {
  return f.type == table::FieldType::Date || f.type == table::FieldType::Time;
}

bool wholeNumber(const table::FieldMeta& f) {
  using table::FieldType;
  return f.type != FieldType::Text && f.type != FieldType::ZText && f.type != FieldType::Date &&
         f.type != FieldType::Time && f.type != FieldType::Decimal;
}

}  // namespace

std::string segment(const table::TableMeta& t, std::string_view alias) {
  const std::string prefix = std::string(alias) + ".";
  std::string out;
  for (const auto& f : t.fields) {
    if (!nullable(f)) {
      out = prefix + table::quoted(f.name) + " IS NOT NULL";
      break;
    }
  }
  for (const auto& f : t.fields) out += "," + prefix + table::quoted(f.name);
  return out;
}

std::string absentSegment(const table::TableMeta& t) {
  std::string out = "0";
  for (std::size_t i = 0; i < t.fields.size(); ++i) out += ",NULL";
  return out;
}

bool readSegment(db::Statement& st, int& column, const table::TableMeta& t, void* record) {
  const bool found = flag(st, column);
  ++column;
  if (found) {
    for (std::size_t i = 0; i < t.fields.size(); ++i) {
      const auto& f = t.fields[i];
      const int c = column + static_cast<int>(i);
      if (wholeNumber(f)) {
        const auto v = st.integer(c);
        table::setFieldFromText(record, f, v ? std::optional<std::string>(std::to_string(*v)) : std::nullopt);
      } else {
        table::setFieldFromText(record, f, st.text(c));
      }
    }
  }
  // Moves on even when the row is missing, so the next segment lines up: with the flag at column 2
  // and 5 fields, the fields are 3 to 7 and column ends at 8.
  column += static_cast<int>(t.fields.size());
  return found;
}

bool flag(db::Statement& st, int column) { return st.integer(column).value_or(0) != 0; }

db::Statement* runKept(const std::string& sql, const std::vector<db::Param>& params) {
  auto& connection = db::Connection::forThread();  // made first, so it outlives the statements
  thread_local std::map<std::string, std::unique_ptr<db::Statement>> kept;
  auto it = kept.find(sql);
  if (it == kept.end()) {
    // Texts that grow with the number of legs are few; past a bound the cache starts afresh.
    constexpr std::size_t kMostTexts = 64;
    // Destroys every statement this thread holds, including those returned by earlier calls.
    if (kept.size() >= kMostTexts) kept.clear();
    it = kept.emplace(sql, std::make_unique<db::Statement>(connection)).first;
    (void)it->second->prepare(sql);  // a failure shows at execute, which prepares again
  }
  if (!it->second->execute(params)) {
    // Must come before the erase, which destroys the statement holding the error.
    connection.setError(it->second->error());  // the reason, for the caller, as execute() leaves it
    kept.erase(it);
    return nullptr;
  }
  return it->second.get();
}

}  // namespace vok::services
