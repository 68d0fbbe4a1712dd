#include "platform/base/decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <system_error>

namespace vok {
namespace {

constexpr Int128 kMaxUnits = static_cast<Int128>(~static_cast<UInt128>(0) >> 1);

// 10^n for n in 0..38 (10^38 is the largest power below 2^127).
UInt128 pow10(int n) {
  static const auto table = [] {
    struct Table {
      UInt128 values[39];
    } t{};
    t.values[0] = 1;
    for (int i = 1; i < 39; ++i) t.values[i] = t.values[i - 1] * 10;
    return t;
  }();
  return table.values[n];
}

void checkPlaces(int places) {
  if (places < 0 || places > Decimal::kMaxPlaces)
    throw std::invalid_argument("Decimal places must be within 0..18");
}

[[noreturn]] void overflow(const char* what) {
  throw std::overflow_error(std::string("Decimal overflow in ") + what);
}

UInt128 magnitude(Int128 v) { return v < 0 ? UInt128(0) - static_cast<UInt128>(v) : static_cast<UInt128>(v); }

Int128 signedFrom(UInt128 mag, bool negative, const char* what) {
  if (mag > static_cast<UInt128>(kMaxUnits)) overflow(what);
  Int128 v = static_cast<Int128>(mag);
  return negative ? -v : v;
}

Int128 scaleUp(Int128 units, int by, const char* what) {
  Int128 result;
  if (__builtin_mul_overflow(units, static_cast<Int128>(pow10(by)), &result)) overflow(what);
  return result;
}

// units / 10^by rounded half away from zero (by in 1..38).
Int128 scaleDownRounded(Int128 units, int by) {
  const Int128 divisor = static_cast<Int128>(pow10(by));
  Int128 quotient = units / divisor;
  const Int128 remainder = units % divisor;  // same sign as units
  if (magnitude(remainder) * 2 >= static_cast<UInt128>(divisor)) quotient += units < 0 ? -1 : 1;
  return quotient;
}

std::string_view trimBlanks(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

// Parses plain decimal text keeping at most maxPlaces decimals (rounding the
// rest half away from zero). With padToMax the result has exactly maxPlaces.
std::optional<Decimal> parseRounded(std::string_view text, int maxPlaces, bool padToMax) {
  std::string_view s = trimBlanks(text);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  Int128 units = 0;
  int places = 0;
  bool anyDigit = false;
  bool seenPoint = false;
  bool roundingDigitSeen = false;
  bool roundUp = false;
  for (const char c : s) {
    if (c == '.') {
      if (seenPoint) return std::nullopt;
      seenPoint = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    anyDigit = true;
    const int digit = c - '0';
    if (seenPoint && places >= maxPlaces) {
      // Only the first dropped digit matters for half-away-from-zero.
      if (!roundingDigitSeen) roundUp = digit >= 5;
      roundingDigitSeen = true;
      continue;
    }
    if (__builtin_mul_overflow(units, static_cast<Int128>(10), &units) ||
        __builtin_add_overflow(units, static_cast<Int128>(digit), &units))
      return std::nullopt;
    if (seenPoint) ++places;
  }
  if (!anyDigit) return std::nullopt;
  if (roundUp && __builtin_add_overflow(units, static_cast<Int128>(1), &units)) return std::nullopt;
  if (padToMax && places < maxPlaces) {
    if (__builtin_mul_overflow(units, static_cast<Int128>(pow10(maxPlaces - places)), &units))
      return std::nullopt;
    places = maxPlaces;
  }
  return Decimal::fromUnits(negative ? -units : units, places);
}

// Writes the digits of `value` so that they end just before `end`; answers where they
// start. 128-bit division is a library call, so only the digits above 64 bits take it.
char* digitsBefore(char* end, UInt128 value) {
  char* p = end;
  while (value > std::numeric_limits<std::uint64_t>::max()) {
    *--p = static_cast<char>('0' + static_cast<int>(value % 10));
    value /= 10;
  }
  auto low = static_cast<std::uint64_t>(value);
  do {
    *--p = static_cast<char>('0' + static_cast<int>(low % 10));
    low /= 10;
  } while (low != 0);
  return p;
}

}  // namespace

Decimal Decimal::fromUnits(Int128 units, int places) {
  checkPlaces(places);
  Decimal d;
  d.units_ = units;
  d.places_ = places;
  return d;
}

std::optional<Decimal> Decimal::parse(std::string_view text) { return parseRounded(text, kMaxPlaces, false); }

Decimal Decimal::fromDouble(double value, int places) {
  checkPlaces(places);
  if (!std::isfinite(value)) throw std::invalid_argument("Decimal::fromDouble of NaN or infinity");
  // Fixed notation of the shortest round-trip text; the largest double
  // needs 309 digits, the smallest about 330 characters.
  char buffer[400];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (ec != std::errc()) overflow("fromDouble");
  const auto parsed =
      parseRounded(std::string_view(buffer, static_cast<std::size_t>(end - buffer)), places, true);
  if (!parsed) overflow("fromDouble");
  return *parsed;
}

std::string Decimal::toString() const {
  // 39 digits at most, the places' leading zeros, a point and a sign.
  char text[64];
  char* const end = text + sizeof text;
  char* p = digitsBefore(end, magnitude(units_));
  if (places_ > 0) {
    const auto needed = static_cast<std::ptrdiff_t>(places_) + 1;  // a digit before the point
    while (end - p < needed) *--p = '0';
    // The point goes before the last `places_` digits: move the whole digits left by one.
    char* point = end - places_;
    std::copy(p, point, p - 1);
    --p;
    *(point - 1) = '.';
  }
  if (units_ < 0) *--p = '-';
  return std::string(p, end);
}

Decimal Decimal::rescaled(int places) const {
  checkPlaces(places);
  if (places == places_) return *this;
  if (places > places_) return fromUnits(scaleUp(units_, places - places_, "rescaled"), places);
  return fromUnits(scaleDownRounded(units_, places_ - places), places);
}

Decimal Decimal::divide(const Decimal& divisor, int places) const {
  checkPlaces(places);
  if (divisor.isZero()) return fromUnits(0, places);
  const bool negative = (units_ < 0) != (divisor.units_ < 0);
  const UInt128 a = magnitude(units_);
  const UInt128 b = magnitude(divisor.units_);
  // Result units = round(a * 10^exponent / b).
  const int exponent = places + divisor.places_ - places_;
  UInt128 quotient;
  if (exponent >= 0) {
    // Long division, one decimal digit at a time, so the scaled dividend
    // never has to fit in 128 bits.
    quotient = a / b;
    UInt128 remainder = a % b;
    for (int i = 0; i < exponent; ++i) {
      if (quotient > static_cast<UInt128>(kMaxUnits) / 10 || remainder > ~static_cast<UInt128>(0) / 10)
        overflow("divide");
      const UInt128 scaled = remainder * 10;
      quotient = quotient * 10 + scaled / b;
      remainder = scaled % b;
    }
    if (remainder >= b - remainder) ++quotient;  // remainder/b >= 1/2
  } else {
    // Result = round(a / b / 10^k). With a = q*b + r the fraction is
    // ((q mod 10^k) + r/b) / 10^k and r/b < 1, so rounding up depends
    // on (q mod 10^k) alone.
    const UInt128 scale = pow10(-exponent);
    const UInt128 whole = a / b;
    quotient = whole / scale;
    if (whole % scale >= scale / 2) ++quotient;
  }
  return fromUnits(signedFrom(quotient, negative, "divide"), places);
}

Decimal Decimal::abs() const { return units_ < 0 ? -*this : *this; }

double Decimal::toDouble() const {
  const std::string text = toString();
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

long long Decimal::toInt() const {
  const Int128 whole = units_ / static_cast<Int128>(pow10(places_));
  if (whole > std::numeric_limits<long long>::max() || whole < std::numeric_limits<long long>::min())
    overflow("toInt");
  return static_cast<long long>(whole);
}

Decimal Decimal::operator-() const {
  if (units_ == -kMaxUnits - 1) overflow("negation");
  return fromUnits(-units_, places_);
}

Decimal& Decimal::operator+=(const Decimal& other) { return *this = *this + other; }
Decimal& Decimal::operator-=(const Decimal& other) { return *this = *this - other; }
Decimal& Decimal::operator*=(const Decimal& other) { return *this = *this * other; }

Decimal operator+(const Decimal& a, const Decimal& b) {
  const int places = std::max(a.places(), b.places());
  Int128 sum;
  if (__builtin_add_overflow(a.rescaled(places).units(), b.rescaled(places).units(), &sum))
    overflow("addition");
  return Decimal::fromUnits(sum, places);
}

Decimal operator-(const Decimal& a, const Decimal& b) {
  const int places = std::max(a.places(), b.places());
  Int128 difference;
  if (__builtin_sub_overflow(a.rescaled(places).units(), b.rescaled(places).units(), &difference))
    overflow("subtraction");
  return Decimal::fromUnits(difference, places);
}

Decimal operator*(const Decimal& a, const Decimal& b) {
  Int128 product;
  if (__builtin_mul_overflow(a.units(), b.units(), &product)) overflow("multiplication");
  const int places = a.places() + b.places();
  if (places <= Decimal::kMaxPlaces) return Decimal::fromUnits(product, places);
  return Decimal::fromUnits(scaleDownRounded(product, places - Decimal::kMaxPlaces), Decimal::kMaxPlaces);
}

bool operator==(const Decimal& a, const Decimal& b) { return (a <=> b) == 0; }

std::weak_ordering operator<=>(const Decimal& a, const Decimal& b) {
  auto order = [](Int128 x, Int128 y) {
    return x < y   ? std::weak_ordering::less
           : x > y ? std::weak_ordering::greater
                   : std::weak_ordering::equivalent;
  };
  if (a.places() == b.places()) return order(a.units(), b.units());
  // Compare whole parts, then the fractions at common places; neither step
  // can overflow, whatever the magnitudes.
  const Int128 scaleA = static_cast<Int128>(pow10(a.places()));
  const Int128 scaleB = static_cast<Int128>(pow10(b.places()));
  const Int128 wholeA = a.units() / scaleA;
  const Int128 wholeB = b.units() / scaleB;
  if (wholeA != wholeB) return order(wholeA, wholeB);
  const int places = std::max(a.places(), b.places());
  const Int128 fractionA = (a.units() % scaleA) * static_cast<Int128>(pow10(places - a.places()));
  const Int128 fractionB = (b.units() % scaleB) * static_cast<Int128>(pow10(places - b.places()));
  return order(fractionA, fractionB);
}

std::ostream& operator<<(std::ostream& out, const Decimal& value) { return out << value.toString(); }

}  // namespace vok
