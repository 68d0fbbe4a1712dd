#pragma once
// The character map of a warehouse: a header line of row values, an empty line, then one
// line per bay; within a row's block of 3 × shelves + 1 characters, each shelf's place
// shows 'X' when the location holds ready stock of the selection, '.' when not, and a
// blank where no location exists.
#include <string>
#include <vector>

namespace vok::wh {

struct LayoutLine {
  std::string bay;  // first column ("Bay\Row" on the header line)
  std::string row;  // the markers
};

struct LayoutSelection {
  std::string warehouse, client, clientsClient, deliveryPoint, product;
};

std::vector<LayoutLine> warehouseLayout(const LayoutSelection& selection);

}  // namespace vok::wh
