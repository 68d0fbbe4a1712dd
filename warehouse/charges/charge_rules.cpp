/*
 * Prices a charge line: a banded amount by quantity, a GST amount and a fuel percentage by date,
 * each worked out from the rates passed in, with no state kept.
 */
#include "warehouse/charges/charge_rules.h"

#include "platform/base/text_util.h"

namespace vok::wh {

Decimal money(const Decimal& value) { return value.rescaled(2); }

Decimal bandCharge(const BandRates& r, std::uint32_t quantity) {
  // Signed 64-bit values let a band width go negative instead of wrapping. With limits 10, 20 and
  // 30, quantity 25 costs 10 at R1, 10 at R2 and 5 at R3.
  const long long q = quantity;
  const long long b1 = r.limit[0], b2 = r.limit[1], b3 = r.limit[2];
  Decimal amount;
  if (q <= b1) {
    amount = r.rate[0] * Decimal(q);
  } else if (q <= b2) {
    amount = r.rate[0] * Decimal(b1) + r.rate[1] * Decimal(q - b1);
  } else if (q <= b3) {
    amount = r.rate[0] * Decimal(b1) + r.rate[1] * Decimal(b2 - b1) + r.rate[2] * Decimal(q - b2);
  } else {
    amount = r.rate[0] * Decimal(b1) + r.rate[1] * Decimal(b2 - b1) + r.rate[2] * Decimal(b3 - b2) +
             r.rate[3] * Decimal(q - b3);
  }
  return money(amount);
}

Decimal percentOf(const Decimal& amount, const Decimal& percent) {
  return (amount * percent).divide(Decimal(100), 2);
}

Decimal gstAmount(const GstRates& rates, Date chargeDate, const Decimal& amount) {
  // Rate 2 is tested first because a date past both starts also passes the rate 1 test; an empty
  // start date switches its rate off.
  if (!rates.start2.empty() && chargeDate >= rates.start2) return percentOf(amount, rates.percent2);
  if (!rates.start1.empty() && chargeDate >= rates.start1) return percentOf(amount, rates.percent1);
  return money(Decimal());
}

Decimal fuelPercent(const FuelRates& r, std::string_view clientFlag, Date chargeDate) {
  const std::string flag = clip(clientFlag);
  // Unlike the GST start dates, an empty date here counts as already passed.
  auto after = [&](Date switchDate) { return switchDate.empty() || chargeDate >= switchDate; };
  if (flag == "1") return after(r.switchDate) ? r.rate1After : r.rate1Before;
  if (flag == "2") return after(r.switchDate) ? r.rate2After : r.rate2Before;
  if (flag == "C") return after(r.clientSwitchDate) ? r.clientAfter : r.clientBefore;
  return Decimal();
}

}  // namespace vok::wh
