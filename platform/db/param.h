#pragma once
// A value bound to a `?` of an SQL statement. Every value that reaches SQL goes in this
// way, never by pasting it into the statement text.
#include <cstdint>
#include <string>
#include <string_view>

namespace vok::db {

class Param {
 public:
  enum class Kind { Null, Integer, Text, Real };

  Param() = default;
  Param(std::nullptr_t) {}
  Param(int v) : kind_(Kind::Integer), int_(v) {}
  Param(unsigned v) : kind_(Kind::Integer), int_(v) {}
  Param(long v) : kind_(Kind::Integer), int_(v) {}
  Param(unsigned long v) : kind_(Kind::Integer), int_(static_cast<long long>(v)) {}
  Param(long long v) : kind_(Kind::Integer), int_(v) {}
  Param(unsigned long long v) : kind_(Kind::Integer), int_(static_cast<long long>(v)) {}
  Param(double v) : kind_(Kind::Real), real_(v) {}
  Param(std::string v) : kind_(Kind::Text), text_(std::move(v)) {}
  Param(std::string_view v) : kind_(Kind::Text), text_(v) {}
  Param(const char* v) : kind_(Kind::Text), text_(v) {}

  // A text that stands for SQL NULL when empty (empty dates and times).
  static Param textOrNull(std::string v) { return v.empty() ? Param() : Param(std::move(v)); }

  Kind kind() const { return kind_; }
  long long integer() const { return int_; }
  double real() const { return real_; }
  const std::string& text() const { return text_; }

 private:
  Kind kind_ = Kind::Null;
  long long int_ = 0;
  double real_ = 0;
  std::string text_;
};

// Escapes `%`, `_` and the escape character itself so that typed text matches
// literally inside a LIKE pattern (used with the default escape character `\`).
std::string likeLiteral(std::string_view typed);

}  // namespace vok::db
