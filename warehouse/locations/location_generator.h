#pragma once
// The block of locations a warehouse gets from row, bay and shelf ranges: rows
// outermost, shelves innermost. Only the last character of a row or shelf value is
// iterated, so a "From" and "To" pair must agree in every character before the last
// (AZ to BA is refused: stepping the last character alone would never reach it); bays
// are numbers from 1 to 999, written with two digits up to 99 and three beyond.
#include <cstdint>
#include <string>
#include <vector>

namespace vok::wh {

struct LocationRanges {
  std::string fromRow, toRow;
  int fromBay = 0, toBay = 0;
  std::string fromShelf, toShelf;
};

struct LocationParts {
  std::string row, bay, shelf;
  std::string code() const { return row + bay + shelf; }
};

// The locations of the ranges in the order they are added; false (and nothing) when the
// ranges are not consistent.
bool generateLocations(const LocationRanges& ranges, std::vector<LocationParts>& out);

}  // namespace vok::wh
