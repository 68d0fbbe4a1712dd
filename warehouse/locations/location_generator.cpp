/*
 * Expands row, bay and shelf ranges into single locations: steps() turns each pair of texts into
 * its values, and generateLocations() crosses them with the bay numbers.
 */
#include "warehouse/locations/location_generator.h"

#include <cstdio>

#include "platform/base/text_util.h"

namespace vok::wh {

namespace {

// The values from `from` to `to` stepping the last character; false when the pair is
// not one such range.
bool steps(const std::string& fromText, const std::string& toText, std::vector<std::string>& out) {
  const std::string from = clip(fromText), to = clip(toText);
  if (from.empty() || from.size() != to.size()) return false;
  const std::size_t last = from.size() - 1;
  if (from.compare(0, last, to, 0, last) != 0) return false;
  const auto first = static_cast<unsigned char>(from[last]);
  const auto end = static_cast<unsigned char>(to[last]);
  if (end < first) return false;
  // The counter is wider than a character, so the loop ends even when `end` is 255. A1 to A3 gives
  // A1, A2 and A3.
  for (unsigned c = first; c <= end; ++c) out.push_back(from.substr(0, last) + static_cast<char>(c));
  return true;
}

}  // namespace

bool generateLocations(const LocationRanges& r, std::vector<LocationParts>& out) {
  out.clear();
  std::vector<std::string> rows, shelves;
  if (!steps(r.fromRow, r.toRow, rows) || !steps(r.fromShelf, r.toShelf, shelves)) return false;
  if (r.fromBay < 1 || r.toBay < r.fromBay || r.toBay > 999) return false;
  // The last bay sets the width for the whole block: bays 1 to 99 start at 01, bays 1 to 100 at
  // 001.
  const char* format = r.toBay <= 99 ? "%02d" : "%03d";
  for (const auto& row : rows)
    for (int bay = r.fromBay; bay <= r.toBay; ++bay) {
      char text[8];
      std::snprintf(text, sizeof text, format, bay);
      for (const auto& shelf : shelves) out.push_back({row, text, shelf});
    }
  return true;
}

}  // namespace vok::wh
