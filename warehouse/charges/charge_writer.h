#pragma once
// Reading what a charge needs (the company's GST rates, a charge group's band rates)
// and writing WAREHOUSE_CHARGES rows, all through bound parameters on the thread's
// connection, so that a caller's transaction holds them.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/base/date.h"
#include "platform/base/decimal.h"
#include "platform/db/statement.h"
#include "warehouse/charges/charge_rules.h"

namespace vok::wh {

// The GST rates of control record 1; nullopt when it cannot be read.
std::optional<GstRates> readGstRates();

// The band rates of one charge group and charge type ("Pallet In", ...): nullopt when the
// group has no such row; `failed` is set when the read itself failed.
std::optional<BandRates> readBandRates(const std::string& group, const std::string& chargeType, bool& failed);

// Every rate row of one charge type, by charge group (compared without case, as the
// key is); false when the read failed.
bool readBandRatesOfType(const std::string& chargeType, std::map<std::string, BandRates>& byGroup);

// Upper case: the key of a charge group in the maps above.
std::string groupKey(const std::string& group);

// A rate column of a row read from the rate tables: zero when it is empty.
Decimal decimalOf(db::Statement& st, std::string_view column);

struct ChargeLine {
  std::string serviceCode;
  std::string description;  // cut to 60 characters
  std::uint32_t quantity = 0;
  Decimal amount;
  std::string client;
  std::uint32_t orderId = 0;
  Date chargeDate;
};

// Adds one open charge line (blank status, no invoice) with its GST.
class ChargeWriter {
 public:
  explicit ChargeWriter(const GstRates& gst) : gst_(gst) {}
  bool add(const ChargeLine& line);
  const db::DbError& error() const { return insert_.error(); }

 private:
  GstRates gst_;
  db::Statement insert_;
};

// "12 Pallets In - charge group BULK" and the like: the count, the words, the group.
std::string chargeDescription(const std::string& count, const std::string& words, const std::string& group);

}  // namespace vok::wh
