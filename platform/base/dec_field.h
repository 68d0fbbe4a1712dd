#pragma once
// Dec<D, P>: a record field of D digits with P of them after the point, the
// C++ face of a DECIMAL(D, P) column.
//
// The value is always held at exactly P places. Everything assigned to it
// (Decimal, integers, double) is rounded half away from zero into P places.
// Assigning a value with more than D digits is allowed and reported by
// fits(); the database layer decides what to do with it.
// Arithmetic converts to Decimal (exact), so `a.value() * b` and `a + b`
// give Decimals that are assigned back with rounding.

#include <charconv>
#include <concepts>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/base/decimal.h"

namespace vok {

template <int D, int P>
class Dec {
  static_assert(D >= 1 && D <= 38, "Dec digits must be within 1..38");
  static_assert(P >= 0 && P <= D && P <= Decimal::kMaxPlaces, "Dec places must be within 0..min(D, 18)");

 public:
  static constexpr int digits = D;
  static constexpr int places = P;

  Dec() : value_(Decimal::fromUnits(0, P)) {}
  Dec(const Decimal& value) { set(value); }
  template <std::integral T>
  requires(!std::same_as<T, bool>) Dec(T value) { set(Decimal(value)); }
  Dec(double value) { set(value); }
  template <int D2, int P2>
  Dec(const Dec<D2, P2>& other) {
    set(other.value());
  }

  Dec& operator=(const Decimal& value) {
    set(value);
    return *this;
  }
  template <std::integral T>
  requires(!std::same_as<T, bool>) Dec& operator=(T value) {
    set(Decimal(value));
    return *this;
  }
  Dec& operator=(double value) {
    set(value);
    return *this;
  }
  template <int D2, int P2>
  Dec& operator=(const Dec<D2, P2>& other) {
    set(other.value());
    return *this;
  }

  void set(const Decimal& value) { value_ = value.rescaled(P); }
  void set(double value) { value_ = Decimal::fromDouble(value, P); }

  Decimal value() const { return value_; }
  operator Decimal() const { return value_; }

  Dec& operator+=(const Decimal& other) {
    set(value_ + other);
    return *this;
  }
  Dec& operator-=(const Decimal& other) {
    set(value_ - other);
    return *this;
  }
  Dec& operator*=(const Decimal& other) {
    set(value_ * other);
    return *this;
  }

  // Plain text with exactly P places ("128.20"), as bound to SQL.
  std::string toSql() const { return value_.toString(); }

  // Reads plain decimal text from the database, rounding into P places.
  // Blank text counts as 0 (the runtime's rule for empty strings). Drivers
  // that hand back floating columns in exponent form ("1.5E+3") are
  // accepted too. On anything else (also a number too big to hold at P places)
  // returns false and keeps the old value.
  bool fromSql(std::string_view text) {
    if (text.find_first_not_of(" \t") == std::string_view::npos) {
      clear();
      return true;
    }
    if (auto parsed = Decimal::parse(text)) {
      try {
        set(*parsed);
      } catch (const std::overflow_error&) {
        return false;  // too big for exact arithmetic at P places: not a value
      }
      return true;
    }
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t");
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    if (*begin == '+') ++begin;
    double number = 0;
    const auto [stop, ec] = std::from_chars(begin, end, number);
    if (ec != std::errc() || stop != end || !(number == number)) return false;
    try {
      set(number);
    } catch (const std::exception&) {
      return false;
    }
    return true;
  }

  void clear() { value_ = Decimal::fromUnits(0, P); }

  // True while |value| < 10^(D-P), i.e. the value fits the column.
  bool fits() const {
    const Int128 units = value_.units() < 0 ? -value_.units() : value_.units();
    Int128 limit = 1;
    for (int i = 0; i < D; ++i) limit *= 10;
    return units < limit;
  }

 private:
  Decimal value_;
};

}  // namespace vok
