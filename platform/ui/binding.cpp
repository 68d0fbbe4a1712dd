#include "platform/ui/binding.h"

#include <charconv>
#include <stdexcept>

#include "platform/base/decimal.h"
#include "platform/base/picture.h"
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
  b.table_ = &t;
  b.field_ = f;
  b.record_ = record;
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
  return Binding(
      Kind::Date, [&date] { return std::to_string(date.value()); },
      [&date](const std::string& v) {
        long long n = 0;
        if (!parseInteger(v, n)) return false;
        date = Date(static_cast<std::int32_t>(n));
        return true;
      });
}

Binding Binding::local(Time& time) {
  return Binding(
      Kind::Time, [&time] { return std::to_string(time.value()); },
      [&time](const std::string& v) {
        long long n = 0;
        if (!parseInteger(v, n)) return false;
        time = Time(static_cast<std::int32_t>(n));
        return true;
      });
}

int Binding::fieldNo() const {
  if (!table_ || !field_) return 0;
  return static_cast<int>(field_ - table_->fields.data()) + 1;
}

std::string Binding::display(std::string_view picture) const {
  std::string v = plain();
  switch (kind_) {
    case Kind::None:
      return {};
    case Kind::Text:
      return picture.empty() ? v : format(std::string_view(v), picture);
    case Kind::Integer:
      if (picture.empty()) return v;
      return format(std::stoll(v.empty() ? "0" : v), picture);
    case Kind::Decimal: {
      Decimal d = Decimal::parse(v).value_or(Decimal(0));
      return picture.empty() ? d.toString() : format(d, picture);
    }
    case Kind::Date: {
      Date d(static_cast<std::int32_t>(std::stol(v.empty() ? "0" : v)));
      return formatDate(d, picture.empty() || !pictureIs(picture, 'D') ? "@D6" : picture);
    }
    case Kind::Time: {
      Time t(static_cast<std::int32_t>(std::stol(v.empty() ? "0" : v)));
      return formatTime(t, picture.empty() || !pictureIs(picture, 'T') ? "@T4" : picture);
    }
  }
  return v;
}

bool Binding::accept(std::string_view typed, std::string_view picture) const {
  switch (kind_) {
    case Kind::None:
      return true;
    case Kind::Text: {
      // Entries show text padded to their picture; the padding is not part of the value.
      std::string_view t = typed;
      while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
      return setPlain(std::string(t));
    }
    case Kind::Integer:
    case Kind::Decimal: {
      std::string_view pic = pictureIs(picture, 'N') ? picture : std::string_view("@N-30.9");
      auto d = deformatNumber(typed, pic);
      if (!d) return false;
      if (kind_ == Kind::Decimal) return setPlain(d->toString());
      std::string s = d->toString();
      if (auto dot = s.find('.'); dot != std::string::npos) {
        if (s.find_first_not_of('0', dot + 1) != std::string::npos) return false;  // a fraction
        s.erase(dot);
      }
      return setPlain(s);
    }
    case Kind::Date: {
      auto d = deformatDate(typed, pictureIs(picture, 'D') ? picture : std::string_view("@D6"));
      return d && setPlain(std::to_string(d->value()));
    }
    case Kind::Time: {
      auto t = deformatTime(typed, pictureIs(picture, 'T') ? picture : std::string_view("@T4"));
      return t && setPlain(std::to_string(t->value()));
    }
  }
  return false;
}

}  // namespace vok::ui
