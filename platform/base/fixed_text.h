#pragma once
// Fixed-size text fields as records hold them.
//
// Text<N>  : N characters, blank-padded (a STRING(N) field).
// ZText<N> : N-1 characters and a terminating zero (a CSTRING(N) field).
//
// Widths count characters, as the database's utf8mb4 columns do: the buffer keeps
// four bytes a character (the longest UTF-8 character), so "Müller" or an emoji fits
// a field as wide as its characters. Assignment cuts to capacity between characters,
// never inside one. Comparisons ignore trailing blanks, as the old runtime did:
// Text<10>("AB") == "AB" and == ZText<5>("AB  ").

#include <algorithm>
#include <array>
#include <compare>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/base/text_util.h"

namespace vok {

// Bytes a text field keeps for `chars` characters (without a terminator).
constexpr std::size_t textStorageBytes(std::size_t chars) noexcept { return 4 * chars; }

template <std::size_t N>
class Text {
  static_assert(N > 0, "Text needs at least one character");

 public:
  static constexpr std::size_t capacity = N;

  Text() noexcept { clear(); }
  explicit Text(std::string_view text) noexcept { assign(text); }

  void assign(std::string_view text) noexcept {
    const std::size_t n = utf8PrefixBytes(text, N);
    std::memcpy(chars_.data(), text.data(), n);
    std::fill(chars_.begin() + static_cast<std::ptrdiff_t>(n), chars_.end(), ' ');
  }
  Text& operator=(std::string_view text) noexcept {
    assign(text);
    return *this;
  }

  // All N characters, padding included (N bytes for plain ASCII text).
  std::string_view view() const noexcept {
    const std::string_view all(chars_.data(), chars_.size());
    const auto last = all.find_last_not_of(' ');
    const std::size_t used = last == std::string_view::npos ? 0 : last + 1;
    const std::size_t chars = utf8Length(all.substr(0, used));
    return all.substr(0, used + (N > chars ? N - chars : 0));
  }
  std::string clip() const { return vok::clip(view()); }
  void clear() noexcept { chars_.fill(' '); }
  bool empty() const noexcept { return view().find_last_not_of(' ') == std::string_view::npos; }

  char* data() noexcept { return chars_.data(); }
  const char* data() const noexcept { return chars_.data(); }

 private:
  std::array<char, textStorageBytes(N)> chars_;
};

template <std::size_t N>
class ZText {
  static_assert(N > 1, "ZText needs room for one character and the terminator");

 public:
  static constexpr std::size_t capacity = N - 1;

  ZText() noexcept { clear(); }
  explicit ZText(std::string_view text) noexcept { assign(text); }

  void assign(std::string_view text) noexcept {
    const std::size_t n = utf8PrefixBytes(text.substr(0, std::min(text.find('\0'), text.size())), capacity);
    std::memcpy(bytes_.data(), text.data(), n);
    std::fill(bytes_.begin() + static_cast<std::ptrdiff_t>(n), bytes_.end(), '\0');
  }
  ZText& operator=(std::string_view text) noexcept {
    assign(text);
    return *this;
  }

  // Up to the terminator (never past the buffer, even if someone wrote
  // through data() without terminating).
  std::string_view view() const noexcept {
    const void* terminator = std::memchr(bytes_.data(), '\0', bytes_.size());
    const std::size_t length =
        terminator ? static_cast<std::size_t>(static_cast<const char*>(terminator) - bytes_.data())
                   : bytes_.size();
    return {bytes_.data(), length};
  }
  std::string clip() const { return vok::clip(view()); }
  void clear() noexcept { bytes_.fill('\0'); }
  bool empty() const noexcept { return view().find_last_not_of(' ') == std::string_view::npos; }

  char* data() noexcept { return bytes_.data(); }
  const char* data() const noexcept { return bytes_.data(); }

 private:
  std::array<char, textStorageBytes(N - 1) + 1> bytes_;
};

namespace internal {
template <class T>
inline constexpr bool isFixedText = false;
template <std::size_t N>
inline constexpr bool isFixedText<Text<N>> = true;
template <std::size_t N>
inline constexpr bool isFixedText<ZText<N>> = true;
}  // namespace internal

template <class T>
concept FixedText = internal::isFixedText<std::remove_cvref_t<T>>;

// Comparisons, trailing blanks ignored (see comparePadded). The string_view
// forms also take std::string and const char*, either way round.
template <FixedText A>
bool operator==(const A& a, std::string_view b) noexcept {
  return comparePadded(a.view(), b) == 0;
}
template <FixedText A>
std::weak_ordering operator<=>(const A& a, std::string_view b) noexcept {
  return comparePadded(a.view(), b);
}
template <FixedText A, FixedText B>
bool operator==(const A& a, const B& b) noexcept {
  return comparePadded(a.view(), b.view()) == 0;
}
template <FixedText A, FixedText B>
std::weak_ordering operator<=>(const A& a, const B& b) noexcept {
  return comparePadded(a.view(), b.view());
}

}  // namespace vok
