#pragma once
// The rules the warehouse's stock and charges keep whatever operators do, as one check
// over the whole database (tests run it after every scripted sequence):
//   - per stock item: 0 <= on hand = received - its picks <= received, exhausted
//     exactly when on hand is 0 (for ready stock);
//   - per stock-out line: units picked and pallets or units picked equal its picks, and
//     never more than ordered;
//   - a stock-in order's stock is ready exactly when the order is completed;
//   - at most one In or Out charge per order, service and charge group, and only for
//     completed orders; at most one open storage row per client, week and description;
//   - per client and product: received = on hand + picked.
#include <string>
#include <vector>

namespace vok::wh {

// One text per broken rule, naming the rows; empty when all hold.
std::vector<std::string> warehouseInvariantFaults();

}  // namespace vok::wh
