#pragma once
// The variable behind a control: a field of a record buffer (found through the table's
// metadata) or a local variable of the procedure. The binding turns the variable into
// the text a control shows, through the control's picture, and reads typed text back.
#include <algorithm>
#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/base/date_time.h"
#include "platform/base/dec_field.h"
#include "platform/base/fixed_text.h"
#include "platform/table/record_member.h"
#include "platform/table/table_meta.h"
#include "platform/table/typed_text.h"

namespace vok::table {
class FileAccess;
template <class Record>
struct TableOf;
}  // namespace vok::table

namespace vok::ui {

class Binding {
 public:
  // How the variable's plain value is written: text as is, whole numbers and decimals
  // as digits, dates and times as their stored day or time number (the rule typed text
  // follows on every screen, platform/table/typed_text.h).
  using Kind = table::ValueKind;

  Binding() = default;

  // A field of its table's record buffer by its record member (`&CUSTFILE_Record::NAME`),
  // so that a misspelt field does not compile; the table's reads header
  // (dictionary/reads/<table>.h) tells which buffer.
  template <class Record, class T>
  static Binding field(T Record::*member) {
    return field(table::TableOf<Record>::access(), table::MemberField(member));
  }
  static Binding field(table::FileAccess& access, const table::MemberField& member);
  // A field of `record` (a buffer of `table`) by its index among the table's fields.
  static Binding fieldAt(const table::TableMeta& table, void* record, int index);
  // A field by its name without prefix ("CLIENT_CODE"), for callers that hold names as
  // data (a table of cases, a stored layout); code that knows its field names a member.
  static Binding fieldNamed(const table::TableMeta& table, void* record, std::string_view fieldName);

  static Binding local(std::string& text);
  // A text of at most `maxChars` characters: longer typed text is refused.
  static Binding local(std::string& text, std::size_t maxChars) {
    Binding b = local(text);
    b.maxChars_ = maxChars;
    return b;
  }
  template <std::size_t N>
  static Binding local(Text<N>& text) {
    Binding b(
        Kind::Text, [&text] { return text.clip(); },
        [&text](const std::string& v) {
          text = v;
          return true;
        });
    b.maxChars_ = N;
    return b;
  }
  template <std::size_t N>
  static Binding local(ZText<N>& text) {
    Binding b(
        Kind::Text, [&text] { return std::string(text.view()); },
        [&text](const std::string& v) {
          text = v;
          return true;
        });
    b.maxChars_ = ZText<N>::capacity;
    return b;
  }
  template <std::integral T>
  requires(!std::same_as<T, bool>) static Binding local(T& number) {
    Binding b(
        Kind::Integer, [&number] { return std::to_string(number); },
        [&number](const std::string& v) {
          long long n = 0;
          if (!parseInteger(v, n)) return false;
          if (n < static_cast<long long>(std::numeric_limits<T>::min()) ||
              (n > 0 && static_cast<unsigned long long>(n) >
                            static_cast<unsigned long long>(std::numeric_limits<T>::max())))
            return false;
          number = static_cast<T>(n);
          return true;
        });
    b.whole_ = [&number] { return static_cast<long long>(number); };
    b.range_ = {static_cast<long long>(std::numeric_limits<T>::min()),
                static_cast<long long>(std::min<unsigned long long>(std::numeric_limits<T>::max(),
                                                                    std::numeric_limits<long long>::max()))};
    return b;
  }
  template <int D, int P>
  static Binding local(Dec<D, P>& number) {
    Binding b(
        Kind::Decimal, [&number] { return number.toSql(); },
        [&number](const std::string& v) { return number.fromSql(v) && number.fits(); });
    b.decimal_ = [&number] { return number.value(); };
    b.digits_ = D;
    b.places_ = P;
    return b;
  }
  static Binding local(Date& date);
  static Binding local(Time& time);

  // Any variable, by a getter and a setter of its plain value.
  Binding(Kind kind, std::function<std::string()> get, std::function<bool(const std::string&)> set);

  bool bound() const { return kind_ != Kind::None; }
  Kind kind() const { return kind_; }

  // The value as a control shows it through `picture` (empty: a plain rendering).
  std::string display(std::string_view picture) const;
  // Reads typed text through `picture` into the variable; false when it cannot be read
  // or does not fit (the variable is then unchanged), and then `why` (when given) says
  // what it takes, for a message that names the field first ("holds at most 20
  // characters", "must be a whole number from 0 to 255"). A number picture takes no more
  // than it shows: its digits before the point, and no sign unless it shows one.
  bool accept(std::string_view typed, std::string_view picture, std::string* why = nullptr) const;

  // What the variable holds: a text's width in characters (0: any length), a whole
  // number's range, a decimal's digits and places (0 digits: not known).
  std::size_t maxChars() const { return maxChars_; }
  // Whether `picture` shows every value the variable holds as it is: "" when it does,
  // else what it cuts ("@n6.1 shows 99999.99 as 100000.0"). Text pictures must be as wide
  // as the text. A number picture must show both ends of the range (a decimal's largest
  // value, all its places, either sign) so that they read back through it unchanged: an
  // entry shows a number wider than its picture whole, never as '#'s, so only a picture
  // with fewer places than its field cuts a number.
  std::string pictureProblem(std::string_view picture) const;
  const std::optional<std::pair<long long, long long>>& range() const { return range_; }
  // The least and most a decimal field takes by its rules (none: what its digits hold).
  const std::optional<Decimal>& least() const { return least_; }
  const std::optional<Decimal>& most() const { return most_; }
  int digits() const { return digits_; }
  int places() const { return places_; }

  // The plain value (see Kind) and setting it.
  std::string plain() const { return get_ ? get_() : std::string(); }
  bool setPlain(const std::string& value) const { return set_ && set_(value); }

  // For a field binding: its table, record and field; null otherwise.
  const table::TableMeta* table() const { return table_; }
  const table::FieldMeta* fieldMeta() const { return field_; }
  void* record() const { return record_; }
  int fieldNo() const;  // 1-based field number, 0 for locals

 private:
  static bool parseInteger(const std::string& text, long long& out) { return table::parseWhole(text, out); }
  table::ValueLimits limits() const;
  // What the variable takes through `picture` (see accept).
  table::ValueLimits limitsThrough(std::string_view picture) const;

  Kind kind_ = Kind::None;
  std::size_t maxChars_ = 0;
  std::optional<std::pair<long long, long long>> range_;
  std::optional<Decimal> least_, most_;
  int digits_ = 0, places_ = 0;
  std::function<std::string()> get_;
  std::function<bool(const std::string&)> set_;
  // The value of a number, date or time read straight, not through its plain text: a
  // report shows thousands of them (empty: display() reads the plain text).
  std::function<long long()> whole_;  // Integer, Date, Time
  std::function<Decimal()> decimal_;  // Decimal
  const table::TableMeta* table_ = nullptr;
  const table::FieldMeta* field_ = nullptr;
  void* record_ = nullptr;
};

}  // namespace vok::ui
