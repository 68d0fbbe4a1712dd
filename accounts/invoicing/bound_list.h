#pragma once
// Lists of bound values for `IN (...)`, padded to one of a few lengths by repeating the
// last value (a value named twice matches the same rows once): statements over lists of
// any size then share a handful of texts, each prepared once per thread, instead of one
// text, and one preparation on the server, per size.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/db/param.h"

namespace vok::invoicing {

inline constexpr std::size_t kLongestBoundList = 512;

// The padded length of a list of `count` values (at most kLongestBoundList).
inline std::size_t boundLength(std::size_t count) {
  std::size_t length = 8;
  while (length < count) length *= 4;  // 8, 32, 128, 512
  return std::min(length, kLongestBoundList);
}

// "?, ?, ?" for `values` (at most kLongestBoundList), and the padded values in `params`.
inline std::string boundList(const std::vector<std::uint32_t>& values, std::size_t from, std::size_t count,
                             std::vector<db::Param>& params) {
  const std::size_t length = boundLength(count);
  std::string list;
  for (std::size_t i = 0; i < length; ++i) {
    list += i ? ", ?" : "?";
    params.emplace_back(static_cast<long long>(values[from + std::min(i, count - 1)]));
  }
  return list;
}

}  // namespace vok::invoicing
