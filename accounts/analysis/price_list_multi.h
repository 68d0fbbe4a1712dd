#pragma once
// The multi-column price list ("Print Price List"): a client's prices from one town to
// every town of a chosen area, one line per town, one column per service and weight
// (up to twenty), each cell what the job pricing charges that client for such a job.
// The printed list shows the first seventeen columns; the workbook and CSV exports all
// twenty; the list can be written as PDF.
#include <array>
#include <string>
#include <vector>

#include "platform/base/decimal.h"

namespace vok::accounts {

inline constexpr int kPriceColumns = 20;
inline constexpr int kPrintedPriceColumns = 17;

struct PriceListSelection {
  std::string client, fromTown, region, rateMessage, rateType = "L";
  int minKm = 0, maxKm = 0;
  std::array<std::string, kPriceColumns> services;
  std::array<long, kPriceColumns> weights{};
  std::array<std::string, 5> messages;
  bool withGst = false, withFuel = false, shortList = false, printKm = false;
};

struct PriceLine {
  std::string town;
  int km = 0;
  std::array<Decimal, kPriceColumns> prices;
};

// The towns of the area (one statement, the radius band joined from the distances),
// priced one town at a time on the thread's job buffer.
class PriceListPricer {
 public:
  explicit PriceListPricer(const PriceListSelection& sel) : sel_(sel) {}
  // Reads the origin and the towns; false when the server refused the select (told).
  bool start();
  // Prices the next town into `line`; `listed` is false for a town without a price in
  // any column. False when no town is left, or when the pricing of one of the town's cells
  // is refused: the list stops there, with no figure for it, and refusal() says why.
  bool next(PriceLine& line, bool& listed);
  std::size_t towns() const { return towns_.size(); }
  const std::string& refusal() const { return refusal_; }

 private:
  bool refused(PriceLine& line, bool& listed);

  const PriceListSelection& sel_;
  std::vector<std::string> towns_;
  std::size_t at_ = 0;
  bool anyService_ = false;
  std::string refusal_;
};

// Every listed line at once (none from a refused cell on).
std::vector<PriceLine> priceListLines(const PriceListSelection& sel);

// A column's weight as its heading shows it: right-aligned in 5 and "Kg"; blank for 0.
std::string weightHeading(long weight);

void PrintPriceListMultiColumn();

}  // namespace vok::accounts

inline void PRINTPRICELISTMULTICOLUMN() { vok::accounts::PrintPriceListMultiColumn(); }
