/*
 * Turns the pallet and loose unit counts of an order into charge lines. The caller's query gives
 * the counts per charge group; each count above zero is priced on the bands of its group and
 * charge type and handed to one `ChargeWriter`. A failure can come after earlier lines were added,
 * which is why the caller must roll back on any refusal.
 */
#include "warehouse/stock/order_charges.h"

#include <vector>

#include "dictionary/reads/orders.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "warehouse/charges/charge_writer.h"

namespace vok::wh {

Outcome writeOrderCharges(std::uint32_t orderId, Date chargeDate, const GstRates& gst,
                          const OrderChargeSource& source) {
  db::Statement groups;
  if (!groups.run(source.groupsSql, {orderId})) return Outcome::refused("Error", source.readFailure);
  struct Totals {
    std::string group;
    std::uint32_t pallets, units;
  };
  std::vector<Totals> totals;
  while (groups.fetch())
    totals.push_back({clip(db::textOf(groups, "CHARGE_GROUP").value_or("")),
                      static_cast<std::uint32_t>(db::integerOf(groups, "PALLETS").value_or(0)),
                      static_cast<std::uint32_t>(db::integerOf(groups, "UNITS").value_or(0))});
  dict::ORDERS_Record order;
  if (!dict::readRow(order, orderId)) return transactionFailed();
  const std::string clientCode = order.CUSTFILE_CODE.clip();
  const std::string direction = source.direction;
  ChargeWriter writer(gst);
  for (const auto& t : totals) {
    // A group with 2 pallets and 5 loose units on a stock-in order gives a "Pallet In" line for 2
    // and a "Unit In" line for 5.
    const struct {
      std::uint32_t count;
      std::string type;
      std::string words;
    } kinds[] = {{t.pallets, "Pallet " + direction, " Pallets " + direction + " - charge group "},
                 {t.units, "Unit " + direction, " Units " + direction + " - charge group "}};
    for (const auto& k : kinds) {
      if (k.count < 1) continue;
      bool failed = false;
      // Missing rates and a failed read are told apart by `failed`: the first skips the line, the
      // second refuses the whole order.
      const auto rates = readBandRates(t.group, k.type, failed);
      if (failed) return transactionFailed();
      if (!rates) continue;  // the group is not charged for this
      if (!writer.add({k.type, chargeDescription(std::to_string(k.count), k.words, t.group), k.count,
                       bandCharge(*rates, k.count), clientCode, orderId, chargeDate}))
        return transactionFailed();
    }
  }
  return Outcome::ok();
}

}  // namespace vok::wh
