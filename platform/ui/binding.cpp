#include "platform/ui/binding.h"

#include <charconv>
#include <cstdlib>
#include <stdexcept>

#include "platform/base/decimal.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/table/field_value.h"
#include "platform/table/file_access.h"

namespace vok::ui {

namespace {

Binding::Kind kindOf(const table::FieldMeta& f) {
  using table::FieldType;
  switch (f.type) {
    case FieldType::Text:
    case FieldType::ZText:
      return Binding::Kind::Text;
    case FieldType::Decimal:
      return Binding::Kind::Decimal;
    case FieldType::Date:
      return Binding::Kind::Date;
    case FieldType::Time:
      return Binding::Kind::Time;
    default:
      return Binding::Kind::Integer;
  }
}

bool pictureIs(std::string_view picture, char letter) {
  return picture.size() >= 2 && picture[0] == '@' && (picture[1] == letter || picture[1] == letter + 32);
}

}  // namespace

Binding::Binding(Kind kind, std::function<std::string()> get, std::function<bool(const std::string&)> set)
    : kind_(kind), get_(std::move(get)), set_(std::move(set)) {}

bool Binding::parseInteger(const std::string& text, long long& out) {
  std::string_view s = text;
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  if (s.empty()) {
    out = 0;
    return true;
  }
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

Binding Binding::field(const table::TableMeta& t, void* record, std::string_view fieldName) {
  int index = t.fieldIndex(fieldName);
  if (index < 0) throw std::invalid_argument("no field " + std::string(fieldName) + " in " + t.label);
  const table::FieldMeta* f = &t.fields[static_cast<std::size_t>(index)];
  Binding b(
      kindOf(*f),
      [record, f] {
        if (f->type == table::FieldType::Date || f->type == table::FieldType::Time)
          return std::to_string(table::fieldInteger(record, *f));
        return table::fieldText(record, *f);
      },
      [record, f](const std::string& v) {
        if (f->type == table::FieldType::Date || f->type == table::FieldType::Time) {
          long long n = 0;
          if (!parseInteger(v, n)) return false;
          if (n == 0) return table::setFieldFromText(record, *f, std::nullopt);
          std::string sql = f->type == table::FieldType::Date ? Date(static_cast<std::int32_t>(n)).toSql()
                                                              : Time(static_cast<std::int32_t>(n)).toSql();
          return table::setFieldFromText(record, *f, sql);
        }
        return table::setFieldFromText(record, *f, v);
      });
  if (f->type == table::FieldType::Decimal)
    b.decimal_ = [record, f] { return f->getDecimal(table::fieldAddress(record, *f)).rescaled(f->places); };
  else if (b.kind_ != Kind::Text)
    b.whole_ = [record, f] { return table::fieldInteger(record, *f); };
  b.table_ = &t;
  b.field_ = f;
  b.record_ = record;
  b.maxChars_ = table::textWidth(*f);
  b.range_ = table::integerRange(*f);
  if (f->type == table::FieldType::Decimal) {
    b.digits_ = f->digits;
    b.places_ = f->places;
  }
  return b;
}

Binding Binding::field(table::FileAccess& access, std::string_view fieldName) {
  return field(access.meta(), access.buffer(), fieldName);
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
    case Kind::Text: {
      std::string v = plain();
      return picture.empty() ? v : format(std::string_view(v), picture);
    }
    case Kind::Integer:
      if (picture.empty()) return whole_ ? std::to_string(whole_()) : plain();
      return format(whole(), picture);
    case Kind::Decimal: {
      Decimal d = decimal_ ? decimal_() : Decimal::parse(plain()).value_or(Decimal(0));
      return picture.empty() ? d.toString() : format(d, picture);
    }
    case Kind::Date: {
      Date d(static_cast<std::int32_t>(whole()));
      return formatDate(d, picture.empty() || !pictureIs(picture, 'D') ? "@D6" : picture);
    }
    case Kind::Time: {
      Time t(static_cast<std::int32_t>(whole()));
      return formatTime(t, picture.empty() || !pictureIs(picture, 'T') ? "@T4" : picture);
    }
  }
  return plain();
}

namespace {

// Text an entry may hold: well-formed UTF-8 without control characters other than
// tab and line breaks (a NUL would end a field early, others are no text anyone types).
const char* textProblem(std::string_view text) {
  if (!validUtf8(text)) return "cannot take these characters (the text is not valid UTF-8)";
  for (const char ch : text) {
    const auto u = static_cast<unsigned char>(ch);
    if ((u < 0x20 && ch != '\t' && ch != '\n' && ch != '\r') || u == 0x7F)
      return "cannot take control characters";
  }
  return nullptr;
}

// The largest value of `digits` digits with `places` of them after the point.
std::string largestOf(int digits, int places) {
  std::string s(static_cast<std::size_t>(std::max(digits - places, 1)), '9');
  if (digits - places < 1) s = "0";
  if (places > 0) s += "." + std::string(static_cast<std::size_t>(places), '9');
  return s;
}

void say(std::string* why, std::string text) {
  if (why) *why = std::move(text);
}

}  // namespace

std::string Binding::pictureProblem(std::string_view picture) const {
  if (picture.empty()) return {};
  const auto shows = [&](const Decimal& value) -> std::string {
    const std::string shown = format(value, picture);
    if (shown.find('#') == std::string::npos) return {};
    return std::string(picture) + " shows " + value.toString() + " as " + shown;
  };
  switch (kind_) {
    case Kind::Text:
      if (pictureIs(picture, 'S') && maxChars_ > 0) {
        const std::size_t width = std::strtoul(std::string(picture.substr(2)).c_str(), nullptr, 10);
        if (width < maxChars_)
          return std::string(picture) + " is narrower than the " + std::to_string(maxChars_) +
                 " characters it holds";
      }
      return {};
    case Kind::Integer: {
      if (!pictureIs(picture, 'N') || !range_) return {};
      // A field whose range rule holds it to fewer values (a six-digit bank branch
      // number) needs a picture only as wide as the rule.
      Decimal low(range_->first), high(range_->second);
      if (table_ && field_)
        for (const auto& r : table_->rules)
          if (r.field == fieldNo() - 1 && r.kind == table::CheckKind::Range) {
            low = Decimal::parse(r.low).value_or(low);
            high = Decimal::parse(r.high).value_or(high);
          }
      if (auto p = shows(high); !p.empty()) return p;
      return shows(low);
    }
    case Kind::Decimal: {
      if (!pictureIs(picture, 'N') || digits_ == 0) return {};
      const Decimal largest = *Decimal::parse(largestOf(digits_, places_));
      if (auto p = shows(largest); !p.empty()) return p;
      return shows(-largest);
    }
    default:
      return {};
  }
}

bool Binding::acceptNumber(std::string_view typed, std::string_view picture, std::string* why) const {
  std::string_view pic = pictureIs(picture, 'N') ? picture : std::string_view("@N-30.9");
  std::optional<Decimal> d;
  try {
    // A whole number keeps what was typed after the point, so a fraction is refused.
    d = kind_ == Kind::Integer ? deformatNumberAsTyped(typed, pic) : deformatNumber(typed, pic);
  } catch (const std::exception&) {
    d.reset();
  }
  const auto range = [&] {
    if (range_)
      return "a whole number from " + std::to_string(range_->first) + " to " + std::to_string(range_->second);
    if (digits_ > 0)
      return "a number from -" + largestOf(digits_, places_) + " to " + largestOf(digits_, places_);
    return std::string(kind_ == Kind::Integer ? "a whole number" : "a number");
  };
  if (!d) {
    say(why, "must be " + range() + ".");
    return false;
  }
  if (kind_ == Kind::Decimal) {
    if (digits_ > 0) {
      // Rounded to the field's places, the value must fit its digits.
      bool fits = false;
      try {
        const Decimal rounded = d->rescaled(places_);
        Int128 units = rounded.units() < 0 ? -rounded.units() : rounded.units();
        for (int i = 0; i < digits_; ++i) units /= 10;
        fits = units == 0;
      } catch (const std::exception&) {
      }
      if (!fits) {
        say(why, "must be " + range() + ".");
        return false;
      }
    }
    if (!setPlain(d->toString())) {
      say(why, "must be " + range() + ".");
      return false;
    }
    return true;
  }
  std::string s = d->toString();
  if (auto dot = s.find('.'); dot != std::string::npos) {
    if (s.find_first_not_of('0', dot + 1) != std::string::npos) {  // a fraction
      say(why, "must be " + range() + ".");
      return false;
    }
    s.erase(dot);
  }
  long long n = 0;
  if (!parseInteger(s, n) || (range_ && (n < range_->first || n > range_->second)) || !setPlain(s)) {
    say(why, "must be " + range() + ".");
    return false;
  }
  return true;
}

bool Binding::accept(std::string_view typed, std::string_view picture, std::string* why) const {
  switch (kind_) {
    case Kind::None:
      return true;
    case Kind::Text: {
      // Entries show text padded to their picture; the padding is not part of the value.
      std::string_view t = typed;
      while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
      if (const char* problem = textProblem(t)) {
        say(why, problem);
        return false;
      }
      // The width counts characters: a longer text is refused, never cut unseen.
      if (maxChars_ > 0 && utf8Length(t) > maxChars_) {
        say(why, "holds at most " + std::to_string(maxChars_) + " characters.");
        return false;
      }
      if (!setPlain(std::string(t))) {
        say(why, "cannot take this text.");
        return false;
      }
      return true;
    }
    case Kind::Integer:
    case Kind::Decimal:
      return acceptNumber(typed, picture, why);
    case Kind::Date: {
      const std::string_view pic = pictureIs(picture, 'D') ? picture : std::string_view("@D6");
      auto d = deformatDate(typed, pic);
      if (d && setPlain(std::to_string(d->value()))) return true;
      say(why, "must be a date like " + formatDate(Date::fromYmd(2026, 12, 31), pic) + ".");
      return false;
    }
    case Kind::Time: {
      const std::string_view pic = pictureIs(picture, 'T') ? picture : std::string_view("@T4");
      auto t = deformatTime(typed, pic);
      if (t && setPlain(std::to_string(t->value()))) return true;
      say(why, "must be a time of day like " + formatTime(Time::fromHms(14, 5, 0), pic) + ".");
      return false;
    }
  }
  return false;
}

}  // namespace vok::ui
