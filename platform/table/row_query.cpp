/*
 * Builds a SELECT piece by piece and reads it, and runs an UPDATE or DELETE over many rows from
 * the same kind of conditions. where() turns conditions into text with markers and appends their
 * values to params_, so text and values must grow in the same order. next() steps through a cursor
 * that stays open between calls on a borrowed statement; first(), count(), exists() and sum()
 * finish within one call on the thread's statement for that text. Changing the query, or calling
 * one of those four, drops a reading in progress.
 */
#include "platform/table/row_query.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

#include "platform/db/statement.h"
#include "platform/table/field_value.h"
#include "platform/table/sql_text.h"

namespace vok::table {

namespace {

// The thread's prepared statements for reading rows one at a time. A reading keeps its
// cursor open while the caller runs other statements, and a loop may read the same
// query inside itself, so each reading borrows a statement of its own; the statements
// stay prepared for the thread's next reading of the same text.
struct PooledStatement {
  std::unique_ptr<db::Statement> statement;
  bool lent = false;
};

// The statement comes back marked as lent, and Cursor's destructor returns it. While one reading
// of a text is open, a second reading of the same text gets another statement, which then stays in
// the pool.
PooledStatement& borrowRowStatement(const std::string& sql) {
  // The connection first, so that it is made before the statements and outlives them.
  db::Connection& connection = db::Connection::forThread();
  // Entries are held by pointer, so a reference handed out stays valid when the vector grows for a
  // nested reading.
  thread_local std::unordered_map<std::string, std::vector<std::unique_ptr<PooledStatement>>> pool;
  auto& kept = pool[sql];
  for (auto& p : kept)
    if (!p->lent) {
      p->lent = true;
      return *p;
    }
  auto p = std::make_unique<PooledStatement>();
  p->statement = std::make_unique<db::Statement>(connection);
  // A preparation that fails is reported by the execution, which prepares again.
  (void)p->statement->prepare(sql);
  p->lent = true;
  kept.push_back(std::move(p));
  return *kept.back();
}

const char* comparison(Compare c) {
  switch (c) {
    case Compare::Equal:
      return " <=> ?";  // NULL-safe, so that an empty date finds the rows without one
    case Compare::Less:
      return " < ?";
    case Compare::AtMost:
      return " <= ?";
    case Compare::Greater:
      return " > ?";
    case Compare::AtLeast:
      return " >= ?";
    case Compare::IsNull:
      return " IS NULL";
    case Compare::NotNull:
      return " IS NOT NULL";
    case Compare::StartsWith:
    case Compare::Like:
      return " LIKE ?";  // the default escape character, '\'
    default:
      return "";
  }
}

// The WHERE text of `conditions` (column names from the metadata, every value a marker),
// their values appended to `params`.
std::string conditionText(const TableMeta& t, const std::vector<Condition>& conditions,
                          std::vector<db::Param>& params) {
  std::string out;
  for (const Condition& c : conditions) {
    if (c.compare == Compare::AnyOf) {
      if (!out.empty()) out += " AND ";
      // Alternatives are joined by OR, and each is a list joined by AND: one list with A equal and
      // another with B less and C less give ((`A` <=> ?) OR (`B` < ? AND `C` < ?)). An empty list
      // restricts nothing and becomes TRUE; having no alternatives at all matches nothing and
      // becomes FALSE.
      std::string any;
      for (const auto& alternative : c.alternatives) {
        const std::string one = conditionText(t, alternative, params);
        any += (any.empty() ? "" : " OR ") + (one.empty() ? std::string("TRUE") : "(" + one + ")");
      }
      out += any.empty() ? std::string("FALSE") : "(" + any + ")";
      continue;
    }
    if (c.field < 0 || static_cast<std::size_t>(c.field) >= t.fields.size())
      throw std::invalid_argument(std::string("not a field of ") + t.label);
    if (!out.empty()) out += " AND ";
    const std::string column = quoted(t.fields[static_cast<std::size_t>(c.field)].name);
    // Comparing with NULL by <> is true for no row, so this case gets its own text; that text has
    // no marker, so the value is not appended.
    if (c.compare == Compare::NotEqual && !c.values.empty() &&
        c.values.front().kind() == db::Param::Kind::Null) {
      out += column + " IS NOT NULL";  // no date given: the rows with one
      continue;
    }
    // <> also leaves out rows where the column is NULL; NotEqualOrNull keeps them by negating the
    // NULL-safe comparison.
    if (c.compare == Compare::NotEqual) {
      out += column + " <> ?";
    } else if (c.compare == Compare::NotEqualOrNull) {
      out += "NOT (" + column + " <=> ?)";
    } else if (c.compare == Compare::In) {
      // IN () without values is not valid SQL, and no row could match it; three values give IN (?,
      // ?, ?).
      if (c.values.empty()) {
        out += "FALSE";
      } else {
        out += column + " IN (";
        for (std::size_t i = 0; i < c.values.size(); ++i) out += i ? ", ?" : "?";
        out += ")";
      }
    } else {
      out += column + comparison(c.compare);
    }
    // Each condition must carry as many values as the markers it just wrote: one for a plain
    // comparison, none for IsNull and NotNull.
    params.insert(params.end(), c.values.begin(), c.values.end());
  }
  return out;
}

}  // namespace

namespace query_detail {

// Gives the ranges of numbers up to highest whose decimal form begins with digits. For "12" and
// 1500 they are 12-12, 120-129 and 1200-1299; with 1250 the last is cut to 1200-1250. Text that is
// empty, longer than 18 characters or not all digits gives no range, nor does a leading zero,
// except "0" itself, which gives 0-0.
std::vector<std::pair<long long, long long>> numbersBeginning(std::string_view digits, long long highest) {
  std::vector<std::pair<long long, long long>> out;
  if (digits.empty() || digits.size() > 18 ||
      digits.find_first_not_of("0123456789") != std::string_view::npos)
    return out;
  if (digits.size() > 1 && digits.front() == '0') return out;
  const long long first = std::stoll(std::string(digits));
  if (first == 0) {
    out.emplace_back(0, 0);
    return out;
  }
  for (long long low = first, span = 1; low <= highest; low *= 10, span *= 10) {
    out.emplace_back(low, std::min(highest, low + span - 1));
    // Past this point low * 10 would exceed highest; leaving here also keeps that multiplication
    // from overflowing.
    if (low > highest / 10) break;
  }
  return out;
}

}  // namespace query_detail

std::string conditionSql(const TableMeta& table, const std::vector<Condition>& conditions,
                         std::vector<db::Param>& params) {
  return conditionText(table, conditions, params);
}

namespace {

std::string lockText(bool forUpdate, bool skipLocked) {
  if (!forUpdate) return "";
  return skipLocked ? " FOR UPDATE SKIP LOCKED" : " FOR UPDATE";
}

}  // namespace

struct RowQuery::Cursor {
  PooledStatement* borrowed = nullptr;
  ~Cursor() {
    if (!borrowed) return;
    borrowed->statement->closeCursor();
    borrowed->lent = false;
  }
};

RowQuery::RowQuery(FileAccess& table) : table_(&table) {}
RowQuery::~RowQuery() = default;
RowQuery::RowQuery(RowQuery&&) noexcept = default;
RowQuery& RowQuery::operator=(RowQuery&&) noexcept = default;

// Called by each change to the query, since an open cursor still runs the old text; next() then
// executes again from the first row.
void RowQuery::restart() {
  cursor_.reset();
  ended_ = false;
}

void RowQuery::where(const std::vector<Condition>& conditions) {
  restart();
  const std::string text = conditionText(table_->meta(), conditions, params_);
  if (text.empty()) return;
  where_ = where_.empty() ? text : where_ + " AND " + text;
}

void RowQuery::orderByField(int field, bool descending) {
  restart();
  if (!order_.empty()) order_ += ", ";
  order_ +=
      quoted(table_->meta().fields[static_cast<std::size_t>(field)].name) + (descending ? " DESC" : " ASC");
}

void RowQuery::orderByKey(KeyId key, bool descending) {
  restart();
  const TableMeta& t = table_->meta();
  const std::string text = keyOrder(t, t.keys[static_cast<std::size_t>(keyIndexOf(t, key))], descending);
  order_ = order_.empty() ? text : order_ + ", " + text;
}

void RowQuery::limit(int rows) {
  restart();
  limit_ = rows;
}

void RowQuery::forUpdate(bool skipLocked) {
  restart();
  forUpdate_ = true;
  skipLocked_ = skipLocked;
}

std::string RowQuery::sql(std::string_view columns) const {
  const TableMeta& t = table_->meta();
  const std::string list = columns.empty() ? columnList(t) : std::string(columns);
  return selectSql(t, list, where_, order_, limit_) + lockText(forUpdate_, skipLocked_);
}

// The query runs at the first call, not when it is built. At the end or on an error the statement
// goes back to the pool, the caller's buffer is cleared and ended_ is set, so further calls return
// false without running the query again until restart().
bool RowQuery::next(void* into) {
  if (!cursor_ && !ended_) {
    error_.clear();
    cursor_ = std::make_unique<Cursor>();
    cursor_->borrowed = &borrowRowStatement(sql());
    db::Statement& st = *cursor_->borrowed->statement;
    if (!st.execute(params_)) {
      error_ = st.error();
      cursor_.reset();
      ended_ = true;
    }
  }
  if (cursor_) {
    db::Statement& st = *cursor_->borrowed->statement;
    if (st.fetch()) {
      clearRecord(into, table_->meta());  // a column the result lacks leaves no earlier value
      if (table_->readRow(st, into)) return true;
    }
    if (st.failed()) error_ = st.error();
    cursor_.reset();
    ended_ = true;
  }
  clearRecord(into, table_->meta());
  return false;
}

// Asks for one row whatever limit_ says, and closes the result before returning, so the thread's
// shared statement is free for its next use.
RowRead RowQuery::first(void* into) {
  restart();
  error_.clear();
  const TableMeta& t = table_->meta();
  db::Statement& st =
      db::threadStatement(selectSql(t, columnList(t), where_, order_, 1) + lockText(forUpdate_, skipLocked_));
  bool found = st.execute(params_) && st.fetch();
  if (found) {
    clearRecord(into, t);
    found = table_->readRow(st, into);
  }
  if (st.failed()) error_ = st.error();
  st.closeCursor();
  if (!found) clearRecord(into, t);
  return {found, failed()};
}

std::optional<long long> RowQuery::count() {
  restart();
  error_.clear();
  db::Statement& st = db::threadStatement(sql("COUNT(*)"));
  std::optional<long long> n;
  if (st.execute(params_) && st.fetch()) n = st.integer(1);
  // A failure gives no value rather than 0, so the caller can tell an error from an empty result.
  if (st.failed()) {
    error_ = st.error();
    n.reset();
  }
  st.closeCursor();
  return n;
}

RowRead RowQuery::exists() {
  restart();
  error_.clear();
  const TableMeta& t = table_->meta();
  db::Statement& st =
      db::threadStatement(selectSql(t, "1", where_, "", 1) + lockText(forUpdate_, skipLocked_));
  const bool found = st.execute(params_) && st.fetch();
  if (st.failed()) error_ = st.error();
  st.closeCursor();
  return {found, failed()};
}

std::optional<Decimal> RowQuery::sum(int field) {
  restart();
  error_.clear();
  const TableMeta& t = table_->meta();
  const std::string total = "SUM(" + quoted(t.fields[static_cast<std::size_t>(field)].name) + ")";
  db::Statement& st = db::threadStatement(sql(total));
  std::optional<Decimal> result;
  if (st.execute(params_) && st.fetch()) {
    const auto text = st.text(1);
    result = text ? Decimal::parse(*text) : Decimal(0);  // no rows: SUM is NULL
  }
  if (st.failed()) {
    error_ = st.error();
    result.reset();
  }
  st.closeCursor();
  return result;
}

namespace {

Changed runChange(const std::string& sql, const std::vector<db::Param>& params) {
  db::Statement& st = db::threadStatement(sql);
  if (!st.execute(params)) return {false, 0, st.error()};
  return {true, st.rowsAffected(), {}};
}

}  // namespace

// The values must match fields one for one and in order: the SET markers come first in the text,
// so the condition values are appended behind them.
Changed updateRows(FileAccess& table, const std::vector<int>& fields, const std::vector<db::Param>& values,
                   const std::vector<Condition>& conditions) {
  const TableMeta& t = table.meta();
  if (conditions.empty()) throw std::invalid_argument(std::string("an update of every row of ") + t.label);
  if (fields.empty()) return {true, 0, {}};
  std::vector<const FieldMeta*> columns;
  for (int f : fields) {
    if (f < 0 || static_cast<std::size_t>(f) >= t.fields.size())
      throw std::invalid_argument(std::string("not a field of ") + t.label);
    columns.push_back(&t.fields[static_cast<std::size_t>(f)]);
  }
  std::vector<db::Param> params = values;
  const std::string where = conditionText(t, conditions, params);
  return runChange(updateAllWhereSql(t, columns, where), params);
}

Changed deleteRows(FileAccess& table, const std::vector<Condition>& conditions) {
  const TableMeta& t = table.meta();
  // An empty condition list throws before any SQL is built, so leaving the conditions out cannot
  // empty the table.
  if (conditions.empty()) throw std::invalid_argument(std::string("a delete of every row of ") + t.label);
  std::vector<db::Param> params;
  const std::string where = conditionText(t, conditions, params);
  return runChange(deleteAllWhereSql(t, where), params);
}

}  // namespace vok::table
