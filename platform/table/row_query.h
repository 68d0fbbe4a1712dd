#pragma once
// Typed row queries: the common SELECT, UPDATE, DELETE and COUNT of business code with
// every field named by the member of the generated record (`&CUSTFILE_Record::NAME`)
// and every value bound as a parameter. The statement text is built from the table's
// metadata alone, so no outside value ever reaches it; a condition on a member of
// another table's record does not compile.
//
//   table::Rows<dict::INV_Record> rows;
//   rows.where(table::eq(&dict::INV_Record::CLIENT_CODE, code) && table::ge(&dict::INV_Record::INV_DATE,
//   from))
//       .orderBy(&dict::INV_Record::INV_DATE, table::Descending);
//   dict::INV_Record inv;
//   while (rows.next(inv)) ...;                  // `inv` is cleared when no row is left
//   if (rows.failed()) ...;
//
// The generated dictionary (dictionary/reads/<table>.h) tells which table a record type
// belongs to. Each statement text is prepared once per thread and kept.
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/base/date_time.h"
#include "platform/base/dec_field.h"
#include "platform/base/decimal.h"
#include "platform/base/fixed_text.h"
#include "platform/db/db_error.h"
#include "platform/db/param.h"
#include "platform/table/file_access.h"
#include "platform/table/record_member.h"
#include "platform/table/row_read.h"

namespace vok::table {

// The access object of the table whose record type is `Record`; the generated dictionary
// specialises it for every table: `static FileAccess& access();`.
template <class Record>
struct TableOf;

enum class Compare : std::uint8_t {
  Equal,
  NotEqual,
  NotEqualOrNull,
  Less,
  AtMost,
  Greater,
  AtLeast,
  IsNull,
  NotNull,
  In,
  StartsWith,
  Like,
  AnyOf
};

// One condition on one field (by its index among the table's fields); AnyOf: one at
// least of `alternatives` holds, each the AND of its own conditions (no field).
struct Condition {
  int field;
  Compare compare;
  std::vector<db::Param> values;
  std::vector<std::vector<Condition>> alternatives = {};
};

// Conditions on the rows of `Record`'s table, all of which hold (AND); none: every row.
template <class Record>
class Where {
 public:
  Where() = default;
  explicit Where(Condition c) { conditions_.push_back(std::move(c)); }
  const std::vector<Condition>& conditions() const { return conditions_; }
  bool empty() const { return conditions_.empty(); }
  friend Where operator&&(Where a, const Where& b) {
    a.conditions_.insert(a.conditions_.end(), b.conditions_.begin(), b.conditions_.end());
    return a;
  }

 private:
  std::vector<Condition> conditions_;
};

// A field set to a value by an update.
template <class Record>
struct Assignment {
  int field;
  db::Param value;
};

namespace query_detail {

template <class T>
inline constexpr bool isDec = false;
template <int D, int P>
inline constexpr bool isDec<Dec<D, P>> = true;

template <class V>
concept TextValue = FixedText<V> || std::convertible_to<const V&, std::string_view>;
template <class V>
concept WholeNumber = std::integral<V> && !std::same_as<V, bool>;

template <class Record, class T>
int fieldOf(T Record::*member) {
  FileAccess& table = TableOf<Record>::access();
  return fieldIndexOf(table.meta(), table.buffer(), member);
}

// A value compared with a field of type T, bound as the access layer binds that field:
// text as it is (never cut to the field's width, so a longer value matches nothing),
// empty dates and times as NULL, decimals as plain text. A value of another kind than
// the field's does not compile.
template <class T, class V>
db::Param valueFor(const V& v) {
  if constexpr (FixedText<T>) {
    static_assert(TextValue<V>, "a text field is compared with text");
    if constexpr (FixedText<V>)
      return db::Param(v.clip());
    else
      return db::Param(std::string_view(v));
  } else if constexpr (std::same_as<T, Date> || std::same_as<T, Time>) {
    static_assert(std::same_as<V, T>, "a date or time field is compared with a date or time");
    return db::Param::textOrNull(v.toSql());
  } else if constexpr (isDec<T>) {
    static_assert(isDec<V> || std::same_as<V, Decimal> || WholeNumber<V>, "a decimal field takes a decimal");
    return db::Param(Decimal(v).toString());
  } else {
    static_assert(WholeNumber<T> && WholeNumber<V>, "a whole-number field takes a whole number");
    return db::Param(static_cast<long long>(v));
  }
}

template <class Record, class T, class V>
Where<Record> compare(T Record::*member, Compare how, const V& value) {
  return Where<Record>(Condition{fieldOf(member), how, {valueFor<T>(value)}});
}

}  // namespace query_detail

// Equal treats an empty date or time (NULL) as a value like any other: eq(date, Date())
// picks the rows without one. Not equal is SQL's `<>`: a row without a date or time
// differs from no date given (ne(date, Date()) picks the rows with one) but is never
// picked by a date given; neOrNull also picks it. The orderings never hold for it.
template <class Record, class T, class V>
Where<Record> eq(T Record::*member, const V& value) {
  return query_detail::compare(member, Compare::Equal, value);
}
template <class Record, class T, class V>
Where<Record> ne(T Record::*member, const V& value) {
  return query_detail::compare(member, Compare::NotEqual, value);
}
template <class Record, class T, class V>
Where<Record> neOrNull(T Record::*member, const V& value) {
  return query_detail::compare(member, Compare::NotEqualOrNull, value);
}
template <class Record, class T, class V>
Where<Record> lt(T Record::*member, const V& value) {
  return query_detail::compare(member, Compare::Less, value);
}
template <class Record, class T, class V>
Where<Record> le(T Record::*member, const V& value) {
  return query_detail::compare(member, Compare::AtMost, value);
}
template <class Record, class T, class V>
Where<Record> gt(T Record::*member, const V& value) {
  return query_detail::compare(member, Compare::Greater, value);
}
template <class Record, class T, class V>
Where<Record> ge(T Record::*member, const V& value) {
  return query_detail::compare(member, Compare::AtLeast, value);
}
// NULL: an empty date or time (text and numbers are never NULL).
template <class Record, class T>
Where<Record> isNull(T Record::*member) {
  return Where<Record>(Condition{query_detail::fieldOf(member), Compare::IsNull, {}});
}
template <class Record, class T>
Where<Record> notNull(T Record::*member) {
  return Where<Record>(Condition{query_detail::fieldOf(member), Compare::NotNull, {}});
}
// The field holds one of `values` (none: no row).
template <class Record, class T, class V>
Where<Record> in(T Record::*member, const std::vector<V>& values) {
  Condition c{query_detail::fieldOf(member), Compare::In, {}};
  for (const V& v : values) c.values.push_back(query_detail::valueFor<T>(v));
  return Where<Record>(std::move(c));
}
template <class Record, class T, class V>
Where<Record> in(T Record::*member, std::initializer_list<V> values) {
  return in(member, std::vector<V>(values));
}
namespace query_detail {
// The ranges of whole numbers up to `highest` whose decimal text begins with `digits`
// (none when it holds anything but digits, or a leading zero but for a lone "0").
std::vector<std::pair<long long, long long>> numbersBeginning(std::string_view digits, long long highest);
}  // namespace query_detail

template <class Record>
Where<Record> anyOf(const std::vector<Where<Record>>& alternatives);

// A text field that begins with `prefix` (its own % and _ match only themselves; an
// empty prefix: every row). A whole-number field begins with it as its decimal text
// does ("1": 1, 10 to 19, 100 to 199, ...; a negative number never).
template <class Record, class T, class V>
Where<Record> startsWith(T Record::*member, const V& prefix) {
  static_assert(FixedText<T> || query_detail::WholeNumber<T>,
                "only a text or a number begins with something");
  static_assert(query_detail::TextValue<V>, "a field begins with text");
  std::string typed;
  if constexpr (FixedText<V>)
    typed = prefix.clip();
  else
    typed = std::string(std::string_view(prefix));
  if constexpr (query_detail::WholeNumber<T>) {
    if (typed.empty()) return {};
    std::vector<Where<Record>> ranges;
    for (const auto& [low, high] :
         query_detail::numbersBeginning(typed, static_cast<long long>(std::numeric_limits<T>::max())))
      ranges.push_back(low == high ? eq(member, low) : ge(member, low) && le(member, high));
    return anyOf(ranges);
  } else {
    return Where<Record>(Condition{
        query_detail::fieldOf(member), Compare::StartsWith, {db::Param(db::likeLiteral(typed) + "%")}});
  }
}

// A text field that matches the pattern `pattern` as an operator typed it (% any run of
// characters, _ any one character).
template <class Record, class T, class V>
Where<Record> like(T Record::*member, const V& pattern) {
  static_assert(FixedText<T>, "only a text field matches a pattern");
  static_assert(query_detail::TextValue<V>, "a pattern is text");
  return Where<Record>(
      Condition{query_detail::fieldOf(member), Compare::Like, {query_detail::valueFor<T>(pattern)}});
}

// The rows that one at least of `alternatives` picks (an OR across fields, each
// alternative the AND of its own conditions): `anyOf({isNull(&R::DOCS_DATE), isNull(&R::AT_CLIENT) &&
// le(&R::AVAILABLE, today)})`. None: no row; an alternative without conditions: every row.
template <class Record>
Where<Record> anyOf(std::initializer_list<Where<Record>> alternatives) {
  Condition c{-1, Compare::AnyOf, {}};
  for (const Where<Record>& a : alternatives) c.alternatives.push_back(a.conditions());
  return Where<Record>(std::move(c));
}
template <class Record>
Where<Record> anyOf(const std::vector<Where<Record>>& alternatives) {
  Condition c{-1, Compare::AnyOf, {}};
  for (const Where<Record>& a : alternatives) c.alternatives.push_back(a.conditions());
  return Where<Record>(std::move(c));
}

// The WHERE text of `conditions` on `table` (column names from its metadata, each value
// a marker), their values appended to `params`; for lists that page by SQL themselves.
std::string conditionSql(const TableMeta& table, const std::vector<Condition>& conditions,
                         std::vector<db::Param>& params);

// `member` set to `value` by updateWhere, stored as the record would store it (text cut
// to the field's width, decimals rounded to its places).
template <class Record, class T, class V>
Assignment<Record> set(T Record::*member, const V& value) {
  using namespace query_detail;
  if constexpr (FixedText<T>) {
    static_assert(TextValue<V>, "a text field takes text");
    T stored{};
    if constexpr (FixedText<V>)
      stored = value.view();
    else
      stored = std::string_view(value);
    return {fieldOf(member), valueFor<T>(stored)};
  } else if constexpr (isDec<T>) {
    static_assert(isDec<V> || std::same_as<V, Decimal> || WholeNumber<V>, "a decimal field takes a decimal");
    return {fieldOf(member), valueFor<T>(T(value))};
  } else {
    return {fieldOf(member), valueFor<T>(value)};
  }
}

inline constexpr bool Descending = true;

// What an update or delete did: done (true) or failed, and the rows it changed. Converts
// to bool, so that it can be a step of a unit of work (`work.step(table::deleteWhere(...))`).
struct Changed {
  bool done = false;
  long long rows = 0;
  db::DbError error;                      // why it failed (the connection keeps the statement too)
  operator bool() const { return done; }  // NOLINT(google-explicit-constructor)
};

// The untyped body of Rows<R>: the statement, its parameters and the reading.
class RowQuery {
 public:
  explicit RowQuery(FileAccess& table);
  ~RowQuery();
  RowQuery(RowQuery&&) noexcept;
  RowQuery& operator=(RowQuery&&) noexcept;

  void where(const std::vector<Condition>& conditions);
  void orderByField(int field, bool descending);
  void orderByKey(KeyId key, bool descending);
  void limit(int rows);
  void forUpdate(bool skipLocked = false);

  bool next(void* into);
  RowRead first(void* into);
  std::optional<long long> count();
  RowRead exists();
  std::optional<Decimal> sum(int field);

  bool failed() const { return error_.failed(); }
  const db::DbError& error() const { return error_; }
  // The statement as sent with `columns` as the select list (for a log or a test).
  std::string sql(std::string_view columns = {}) const;

 private:
  struct Cursor;
  void restart();

  FileAccess* table_;
  std::string where_;
  std::vector<db::Param> params_;
  std::string order_;
  int limit_ = 0;
  bool forUpdate_ = false;
  bool skipLocked_ = false;
  std::unique_ptr<Cursor> cursor_;
  bool ended_ = false;
  db::DbError error_;
};

// The rows of `Record`'s table that the conditions pick, in the order asked for, each read
// whole into a record (columns by name). Changing the query starts the reading again.
template <class Record>
class Rows {
 public:
  Rows() : query_(TableOf<Record>::access()) {}

  Rows& where(const Where<Record>& conditions) {
    query_.where(conditions.conditions());
    return *this;
  }
  template <class T>
  Rows& orderBy(T Record::*member, bool descending = false) {
    query_.orderByField(query_detail::fieldOf(member), descending);
    return *this;
  }
  // In a key's order (each component in its own direction; all reversed when descending).
  Rows& orderBy(KeyId key, bool descending = false) {
    query_.orderByKey(key, descending);
    return *this;
  }
  Rows& limit(int rows) {
    query_.limit(rows);
    return *this;
  }
  // Locks the rows read until the caller's transaction ends (inside a unit of work).
  Rows& forUpdate() {
    query_.forUpdate();
    return *this;
  }
  // The same, but the rows another transaction holds are passed over instead of waited
  // for: each of several workers taking rows off one queue gets rows no other one has.
  Rows& forUpdateSkipLocked() {
    query_.forUpdate(true);
    return *this;
  }

  // The next row into `into`; false, with `into` cleared, when no row is left or the read
  // failed (see failed()).
  bool next(Record& into) { return query_.next(&into); }
  // The first row into `into`; not found (and `into` cleared) when there is none.
  RowRead first(Record& into) { return query_.first(&into); }
  std::optional<long long> count() { return query_.count(); }  // nullopt: the read failed
  RowRead exists() { return query_.exists(); }
  // The total of a number field over the rows (0 when there are none); nullopt: failed.
  template <class T>
  std::optional<Decimal> sum(T Record::*member) {
    static_assert(query_detail::isDec<T> || query_detail::WholeNumber<T>, "only numbers add up");
    return query_.sum(query_detail::fieldOf(member));
  }

  bool failed() const { return query_.failed(); }
  const db::DbError& error() const { return query_.error(); }
  std::string sql() const { return query_.sql(); }

 private:
  RowQuery query_;
};

// The untyped bodies of updateWhere and deleteWhere.
Changed updateRows(FileAccess& table, const std::vector<int>& fields, const std::vector<db::Param>& values,
                   const std::vector<Condition>& conditions);
Changed deleteRows(FileAccess& table, const std::vector<Condition>& conditions);

// Sets the fields of every row that `conditions` picks. At least one condition (a whole
// table is never changed by accident); the rows changed are those whose values differ.
template <class Record>
Changed updateWhere(const std::vector<Assignment<Record>>& sets, const Where<Record>& conditions) {
  std::vector<int> fields;
  std::vector<db::Param> values;
  for (const auto& s : sets) {
    fields.push_back(s.field);
    values.push_back(s.value);
  }
  return updateRows(TableOf<Record>::access(), fields, values, conditions.conditions());
}

// Deletes every row that `conditions` picks (at least one condition).
template <class Record>
Changed deleteWhere(const Where<Record>& conditions) {
  return deleteRows(TableOf<Record>::access(), conditions.conditions());
}

}  // namespace vok::table
