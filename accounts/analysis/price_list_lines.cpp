// The multi-column price list's towns and prices.
#include <cstdio>
#include <optional>

#include "accounts/analysis/analysis_support.h"
#include "accounts/analysis/price_list_multi.h"
#include "dictionary/reads/locfile.h"
#include "dictionary/tables/inv.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "services/pricing/pricing.h"

namespace vok::accounts {

// Selects the towns of a price list and prices each one by running the job pricing on the shared
// INV buffer. PriceListPricer::start() reads the towns and fills in what stays the same for the
// whole list; next() then sets the destination, and priceOf() sets service and weight and reads
// the charge back. start() must therefore run before next(), and code that changes INV between two
// next() calls can change the prices that follow. A refused cell ends the list through refused(),
// while priceListLines() runs the whole sequence and gathers the listed towns.
std::string weightHeading(long weight) {
  if (weight == 0) return {};
  char text[16];
  // A weight of 25 becomes "   25Kg", so headings of up to five digits line up; a six-digit weight
  // widens the text.
  std::snprintf(text, sizeof text, "%5ld", weight);
  return std::string(text) + "Kg";
}

namespace {

// The job buffer priced for one cell; the charge the list shows. Nothing when the pricing
// is refused (`refusal` says why): the buffer then holds the figures of the cell before.
std::optional<Decimal> priceOf(const PriceListSelection& sel, const std::string& service, long weight,
                               std::string& refusal) {
  // INV carries over from the cell before, so service and weight are set anew and the quoted and
  // manually costed marks are blanked ahead of each pricing.
  INV.SERVICE = service;
  INV.WEIGHT = Decimal(weight);
  INV.QUOTED_JOB = "";
  INV.MANUALLY_COSTED = "";
  refusal = services::tryCalculateClientCharge(INV.INV_CHG.value().toDouble());
  if (!refusal.empty()) return std::nullopt;
  Decimal charge = INV.INV_CHG.value();
  Decimal gst = INV.GST_AMT.value();
  if (!sel.withFuel && !INV.FUEL_SURCHARGE_AMT.value().isZero()) {
    // Without the fuel surcharge: the charge without it, and the GST of what is left.
    const Decimal fuel = INV.FUEL_SURCHARGE_AMT.value();
    const Decimal left = charge - fuel;
    // The GST shrinks in proportion to the charge: with a charge of 110.00, fuel of 10.00 and GST
    // of 11.00, 100.00 is left and the GST becomes 11.00 * 100.00 / 110.00 = 10.00. A zero charge
    // would divide by zero, so it gets no GST.
    gst = charge.isZero() ? Decimal(0) : (gst * left).divide(charge, 2);
    charge = left;
  }
  return sel.withGst ? (charge + gst).rescaled(2) : charge.rescaled(2);
}

}  // namespace

bool PriceListPricer::start() {
  const PriceListSelection& sel = sel_;
  towns_.clear();
  at_ = 0;
  refusal_.clear();
  std::uint32_t originGrid = 0;
  std::string origin = clip(sel.fromTown);
  {
    table::Rows<dict::LOCFILE_Record> rows;
    dict::LOCFILE_Record town;
    if (rows.where(table::eq(&dict::LOCFILE_Record::LOC, origin)).first(town)) {
      originGrid = town.GRID_NO;
      origin = town.LOC.clip();
    } else if (rows.failed()) {
      reportRefused(rows.error());
    }
  }
  // The parameters must be added in the order of their question marks in the finished SQL: those
  // of the JOIN first, then the distances, then the region.
  std::vector<db::Param> params;
  std::string sql = "SELECT l.LOC, l.GRID_NO FROM locfile l";
  std::string where;
  // A lower limit alone makes no radius; without an upper one a local list goes by the state of
  // the client's branch.
  const bool radius = sel.rateType == "L" && sel.maxKm != 0;
  if (sel.rateType == "N") {
    where = "l.STATE <> 'I' AND l.GRID_NO <> 0";
  } else if (sel.rateType == "I") {
    where = "l.STATE = 'I'";
  } else {
    where = "l.GRID_NO >= 1";
    if (radius) {
      // Only the distance from the origin counts: towns without one are left out.
      sql += " JOIN distfile d ON d.FR_GRID_NO = ? AND d.TO_GRID_NO = l.GRID_NO";
      params.emplace_back(originGrid);
      where += " AND d.KM <> 0 AND d.KM <= ? AND d.KM >= ?";
      params.emplace_back(sel.maxKm);
      params.emplace_back(sel.minKm);
    } else {
      // The client's branch's state, when it has one.
      sql +=
          " JOIN (SELECT COALESCE(MAX(b.STATE), '') AS STATE FROM custfile c LEFT JOIN branches b ON "
          "b.BRANCH = c.BRANCH WHERE c.CLIENT_CODE = ?) s";
      params.emplace_back(clip(sel.client));
      where += " AND (s.STATE = '' OR l.STATE = s.STATE)";
    }
  }
  if (!clip(sel.region).empty()) {
    where += " AND l.REGION = ?";
    params.emplace_back(clip(sel.region));
  }
  if (sel.shortList) where += " AND l.SHORT_LIST = 'Y'";
  db::Statement towns;
  if (!towns.run(sql + " WHERE " + where + " ORDER BY l.LOC", params)) {
    reportRefused(towns);
    return false;
  }
  while (towns.fetch()) towns_.push_back(clip(db::textOf(towns, "LOC").value_or("")));

  // The job every cell is priced as.
  INV = {};
  INV.JOB_DATE = Date::today();
  INV.CLIENT_CODE = clip(sel.client);
  INV.FR_LOC = origin;
  INV.ITEMS = 1;
  anyService_ = false;
  for (const std::string& s : sel.services) anyService_ = anyService_ || !clip(s).empty();
  return true;
}

bool PriceListPricer::next(PriceLine& line, bool& listed) {
  if (at_ >= towns_.size()) return false;
  const std::string& town = towns_[at_++];
  line = {};
  line.town = town.substr(0, 20);
  INV.TO_LOC = town;
  listed = false;
  if (!anyService_ && sel_.printKm) {
    if (!priceOf(sel_, "", 0, refusal_)) return refused(line, listed);
    line.km = INV.KM;
    listed = true;
    return true;
  }
  for (int c = 0; c < kPriceColumns; ++c) {
    const auto at = static_cast<std::size_t>(c);
    const std::string service = clip(sel_.services[at]);
    line.prices[at] = Decimal(0).rescaled(2);
    // A column without a service keeps its zero price and costs no pricing call.
    if (service.empty()) continue;
    const std::optional<Decimal> price = priceOf(sel_, service, sel_.weights[at], refusal_);
    if (!price) return refused(line, listed);
    line.prices[at] = *price;
    if (c == 0 && sel_.printKm) line.km = INV.KM;
    listed = listed || !line.prices[at].isZero();
  }
  return true;
}

bool PriceListPricer::refused(PriceLine& line, bool& listed) {
  refusal_ = "The price list stops at " + line.town + ": " + refusal_;
  line = {};
  listed = false;
  // Moving past the last town makes any further next() return false, while refusal_ keeps the
  // reason for the caller.
  at_ = towns_.size();
  return false;
}

std::vector<PriceLine> priceListLines(const PriceListSelection& sel) {
  std::vector<PriceLine> lines;
  PriceListPricer pricer(sel);
  if (!pricer.start()) return lines;
  PriceLine line;
  bool listed = false;
  while (pricer.next(line, listed))
    if (listed) lines.push_back(line);
  return lines;
}

}  // namespace vok::accounts
