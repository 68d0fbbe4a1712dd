#include "platform/ui/binding.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "platform/base/decimal.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/table/field_value.h"
#include "platform/table/file_access.h"

namespace vok::ui {

namespace {

bool bindingPictureIs(std::string_view picture, char letter) {
  return picture.size() >= 2 && picture[0] == '@' && (picture[1] == letter || picture[1] == letter + 32);
}

// What an entry takes is what its field's range and upper limit rules take (a channel
// number of 0 to 4 in a byte, a percentage of at most 100): an entry takes no value the
// save would refuse, and its refusal names the rule's range, not the column's. The one
// lower limit (a leg's position, 3 or more) is refused by its form as it is accepted, in
// the form's own words.
struct RuleBounds {
  std::optional<Decimal> least, most;
};
RuleBounds boundsOfRules(const table::TableMeta& t, int index) {
  RuleBounds b;
  const auto bound = [](const char* text) { return Decimal::parse(text ? text : ""); };
  for (const auto& r : t.rules) {
    if (r.field != index) continue;
    std::optional<Decimal> least, most;
    switch (r.kind) {
      case table::CheckKind::Range:
        least = bound(r.low);
        most = bound(r.high);
        break;
      case table::CheckKind::Upper:
        most = bound(r.low);
        break;
      case table::CheckKind::Lower:
      case table::CheckKind::List:
        break;
    }
    if (least && (!b.least || *least > *b.least)) b.least = least;
    if (most && (!b.most || *most < *b.most)) b.most = most;
  }
  return b;
}

}  // namespace

Binding::Binding(Kind kind, std::function<std::string()> get, std::function<bool(const std::string&)> set)
    : kind_(kind), get_(std::move(get)), set_(std::move(set)) {}

Binding Binding::fieldNamed(const table::TableMeta& t, void* record, std::string_view fieldName) {
  const int index = t.fieldIndex(fieldName);
  if (index < 0) throw std::invalid_argument("no field " + std::string(fieldName) + " in " + t.label);
  return fieldAt(t, record, index);
}

Binding Binding::fieldAt(const table::TableMeta& t, void* record, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= t.fields.size())
    throw std::invalid_argument(std::string("no such field in ") + t.label);
  const table::FieldMeta* f = &t.fields[static_cast<std::size_t>(index)];
  Binding b(
      table::valueKindOf(*f), [record, f] { return table::plainField(record, *f); },
      [record, f](const std::string& v) { return table::setPlainField(record, *f, v); });
  if (f->type == table::FieldType::Decimal)
    b.decimal_ = [record, f] { return f->getDecimal(table::fieldAddress(record, *f)).rescaled(f->places); };
  else if (b.kind_ != Kind::Text)
    b.whole_ = [record, f] { return table::fieldInteger(record, *f); };
  b.table_ = &t;
  b.field_ = f;
  b.record_ = record;
  b.maxChars_ = table::textWidth(*f);
  b.range_ = table::integerRange(*f);
  const RuleBounds rules = boundsOfRules(t, index);
  if (b.range_) {
    if (rules.least) b.range_->first = std::max(b.range_->first, rules.least->toInt());
    if (rules.most) b.range_->second = std::min(b.range_->second, rules.most->toInt());
  }
  if (f->type == table::FieldType::Decimal) {
    b.digits_ = f->digits;
    b.places_ = f->places;
    b.least_ = rules.least;
    b.most_ = rules.most;
  }
  return b;
}

Binding Binding::field(table::FileAccess& access, const table::MemberField& member) {
  return fieldAt(access.meta(), access.buffer(), member.indexIn(access.meta(), access.buffer()));
}

Binding Binding::local(std::string& text) {
  return Binding(
      Kind::Text, [&text] { return text; },
      [&text](const std::string& v) {
        text = v;
        return true;
      });
}

Binding Binding::local(Date& date) {
  Binding b(
      Kind::Date, [&date] { return std::to_string(date.value()); },
      [&date](const std::string& v) {
        long long n = 0;
        if (!parseInteger(v, n)) return false;
        date = Date(static_cast<std::int32_t>(n));
        return true;
      });
  b.whole_ = [&date] { return static_cast<long long>(date.value()); };
  return b;
}

Binding Binding::local(Time& time) {
  Binding b(
      Kind::Time, [&time] { return std::to_string(time.value()); },
      [&time](const std::string& v) {
        long long n = 0;
        if (!parseInteger(v, n)) return false;
        time = Time(static_cast<std::int32_t>(n));
        return true;
      });
  b.whole_ = [&time] { return static_cast<long long>(time.value()); };
  return b;
}

int Binding::fieldNo() const {
  if (!table_ || !field_) return 0;
  return static_cast<int>(field_ - table_->fields.data()) + 1;
}

std::string Binding::display(std::string_view picture) const {
  // Numbers, dates and times are read straight when the binding can (no text between).
  auto whole = [&] {
    if (whole_) return whole_();
    const std::string v = plain();
    return std::stoll(v.empty() ? "0" : v);
  };
  switch (kind_) {
    case Kind::None:
      return {};
    case Kind::Text:
      return table::showText(plain(), picture);
    case Kind::Integer:
      if (picture.empty() && !whole_) return plain();
      return table::showWhole(kind_, whole(), picture);
    case Kind::Decimal:
      return table::showDecimal(decimal_ ? decimal_() : Decimal::parse(plain()).value_or(Decimal(0)),
                                picture);
    case Kind::Date:
    case Kind::Time:
      return table::showWhole(kind_, whole(), picture);
  }
  return plain();
}

namespace {

// The largest value of `digits` digits with `places` of them after the point.
std::string largestOf(int digits, int places) {
  std::string s(static_cast<std::size_t>(std::max(digits - places, 1)), '9');
  if (digits - places < 1) s = "0";
  if (places > 0) s += "." + std::string(static_cast<std::size_t>(places), '9');
  return s;
}

}  // namespace

std::string Binding::pictureProblem(std::string_view picture) const {
  if (picture.empty()) return {};
  // A number shows as the entry shows it (wider than its picture, whole) and must read
  // back through the picture as the same number: a picture with fewer places than its
  // field cuts the value, one too narrow for it does not.
  const auto shows = [&](const Decimal& value) -> std::string {
    const std::string shown = table::showDecimal(value, picture);
    const std::optional<std::string> back = table::readTyped(kind_, limits(), shown, picture);
    const std::optional<Decimal> read = back ? Decimal::parse(*back) : std::nullopt;
    if (read && *read == value) return {};
    return std::string(picture) + " shows " + value.toString() + " as " + shown;
  };
  switch (kind_) {
    case Kind::Text:
      if (bindingPictureIs(picture, 'S') && maxChars_ > 0) {
        const std::size_t width = std::strtoul(std::string(picture.substr(2)).c_str(), nullptr, 10);
        if (width < maxChars_)
          return std::string(picture) + " is narrower than the " + std::to_string(maxChars_) +
                 " characters it holds";
      }
      return {};
    case Kind::Integer: {
      if (!bindingPictureIs(picture, 'N') || !range_) return {};
      if (auto p = shows(Decimal(range_->second)); !p.empty()) return p;
      return shows(Decimal(range_->first));
    }
    case Kind::Decimal: {
      if (!bindingPictureIs(picture, 'N') || digits_ == 0) return {};
      // The ends of what it holds: its digits, within what its field's rules take.
      Decimal largest = *Decimal::parse(largestOf(digits_, places_));
      Decimal least = -largest;
      if (most_ && *most_ < largest) largest = most_->rescaled(places_);
      if (least_ && *least_ > least) least = least_->rescaled(places_);
      if (auto p = shows(largest); !p.empty()) return p;
      return shows(least);
    }
    default:
      return {};
  }
}

table::ValueLimits Binding::limits() const {
  table::ValueLimits l;
  l.maxChars = maxChars_;
  l.range = range_;
  l.digits = digits_;
  l.places = places_;
  l.least = least_;
  l.most = most_;
  return l;
}

table::ValueLimits Binding::limitsThrough(std::string_view picture) const {
  table::ValueLimits l = limits();
  if ((kind_ != Kind::Integer && kind_ != Kind::Decimal) || !bindingPictureIs(picture, 'N')) return l;
  // An entry takes what its picture shows: its digits before the point and its sign.
  const NumberPictureDigits shown = numberPictureDigits(picture);
  if (kind_ == Kind::Integer) {
    long long high = 0;
    for (int i = 0; i < std::min(shown.whole, 18); ++i) high = high * 10 + 9;
    const long long low = shown.sign ? -high : 0;
    l.range = range_ ? std::pair{std::max(range_->first, low), std::min(range_->second, high)}
                     : std::pair{low, high};
    return l;
  }
  const int places = digits_ > 0 ? places_ : shown.places;
  const int whole = digits_ > 0 ? std::min(digits_ - places_, shown.whole) : shown.whole;
  l.digits = std::max(whole, 0) + places;
  l.places = places;
  l.noNegative = !shown.sign;
  return l;
}

bool Binding::accept(std::string_view typed, std::string_view picture, std::string* why) const {
  if (kind_ == Kind::None) return true;
  auto value = table::readTyped(kind_, limitsThrough(picture), typed, picture, why);
  if (!value) return false;
  if (!setPlain(*value)) {
    if (why) *why = kind_ == Kind::Text ? "cannot take this text." : "must be a number it can hold.";
    return false;
  }
  return true;
}

}  // namespace vok::ui
