#pragma once
// Exact fixed-point numbers for money, weights and rates.
//
// A Decimal is an unscaled 128-bit integer plus a count of decimal places
// (0..18): units 1250 with 2 places is 12.50. Addition, subtraction and
// multiplication are exact; anything that has to drop digits (rescaled,
// divide, fromDouble, parse of more than 18 places) rounds HALF AWAY FROM
// ZERO, the way the business rules and the old runtime round.
//
// Arithmetic that would not fit in 128 bits throws std::overflow_error.
// That is far beyond any column we store (31 digits at most), so hitting it
// means a bug, not data.

#include <compare>
#include <concepts>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace vok {

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

class Decimal {
 public:
  static constexpr int kMaxPlaces = 18;

  constexpr Decimal() noexcept = default;

  // Any integer converts implicitly with 0 places, so `price * 3` and
  // `total == 0` read naturally. bool is excluded on purpose.
  template <std::integral T>
  requires(!std::same_as<T, bool>) constexpr Decimal(T value) noexcept : units_(static_cast<Int128>(value)) {}

  // units / 10^places, e.g. fromUnits(1250, 2) is 12.50.
  // Throws std::invalid_argument when places is outside 0..18.
  static Decimal fromUnits(Int128 units, int places);

  // Plain decimal text: optional blanks, optional sign, digits with at most
  // one '.', optional blanks ("-12.345", "12", ".5", " 7 "). The result keeps
  // the places as written (capped at 18, rounding beyond). No exponents,
  // no separators: anything else gives nullopt.
  static std::optional<Decimal> parse(std::string_view text);

  // The double's shortest round-trip decimal text rounded half away from
  // zero to `places`, so fromDouble(2.675, 2) is 2.68 even though the binary
  // value is slightly below 2.675. Throws std::invalid_argument for NaN or
  // infinity and std::overflow_error when the value does not fit.
  static Decimal fromDouble(double value, int places);

  // "-12.50": sign only when negative, always exactly places() decimals,
  // no thousands separators.
  std::string toString() const;

  int places() const noexcept { return places_; }
  Int128 units() const noexcept { return units_; }

  // Same value at another number of places, rounding half away from zero
  // when places are dropped. Throws std::invalid_argument outside 0..18.
  Decimal rescaled(int places) const;

  // this / divisor rounded half away from zero to `places`.
  // Division by zero returns 0 (at `places`), as the old runtime did; callers
  // that care test the divisor first.
  Decimal divide(const Decimal& divisor, int places) const;

  Decimal abs() const;
  double toDouble() const;
  long long toInt() const;  // truncates toward zero; throws if out of range
  bool isZero() const noexcept { return units_ == 0; }
  int sign() const noexcept { return (units_ > 0) - (units_ < 0); }

  Decimal operator-() const;
  Decimal& operator+=(const Decimal& other);
  Decimal& operator-=(const Decimal& other);
  Decimal& operator*=(const Decimal& other);

 private:
  Int128 units_ = 0;
  int places_ = 0;
};

// Namespace-scope (not hidden friends) so that types converting to Decimal,
// such as the Dec record fields, use them too.
Decimal operator+(const Decimal& a, const Decimal& b);  // places: max of both
Decimal operator-(const Decimal& a, const Decimal& b);  // places: max of both
Decimal operator*(const Decimal& a, const Decimal& b);  // places: sum, capped at 18

// Compare by value: 1.5 == 1.50. Ordering is weak because equal values may
// still differ in places (and so in toString()).
bool operator==(const Decimal& a, const Decimal& b);
std::weak_ordering operator<=>(const Decimal& a, const Decimal& b);

std::ostream& operator<<(std::ostream& out, const Decimal& value);

}  // namespace vok

// The fixed-size record field type Dec<D, P> lives beside Decimal.
#include "platform/base/dec_field.h"
