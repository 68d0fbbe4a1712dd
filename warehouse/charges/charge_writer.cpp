/*
 * Reads the GST and band rates a charge needs and inserts warehouse charge rows. Where a charge
 * group and type have several rate rows, the one with the lowest ID is used by both the single
 * lookup and the map of a whole type. The group is clipped for the query, and clipped and
 * upper-cased as a map key. ChargeWriter prepares its insert on the first add() and reuses it for
 * later lines.
 */
#include "warehouse/charges/charge_writer.h"

#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "services/settings/company_row.h"

namespace vok::wh {

// Text that does not parse also counts as zero, so a caller cannot tell it from a true rate of
// zero.
Decimal decimalOf(db::Statement& st, std::string_view column) {
  const auto text = db::textOf(st, column);
  if (!text) return Decimal();
  return Decimal::parse(*text).value_or(Decimal());
}

namespace {

std::uint32_t countOf(db::Statement& st, std::string_view column) {
  return static_cast<std::uint32_t>(db::integerOf(st, column).value_or(0));
}

constexpr const char* kBandColumns = "RATE_1, BREAK_1, RATE_2, BREAK_2, RATE_3, BREAK_3, RATE_4";

BandRates bandsOf(db::Statement& st) {
  BandRates r;
  r.rate[0] = decimalOf(st, "RATE_1");
  r.limit[0] = countOf(st, "BREAK_1");
  r.rate[1] = decimalOf(st, "RATE_2");
  r.limit[1] = countOf(st, "BREAK_2");
  r.rate[2] = decimalOf(st, "RATE_3");
  r.limit[2] = countOf(st, "BREAK_3");
  r.rate[3] = decimalOf(st, "RATE_4");
  return r;
}

}  // namespace

std::string groupKey(const std::string& group) { return upper(clip(group)); }

std::optional<GstRates> readGstRates() {
  dict::CONTROL_Record c;
  if (!readCompanyRow(c)) return std::nullopt;
  return GstRates{c.GST_PERCENT1.value(), c.GST_START_DATE1, c.GST_PERCENT2.value(), c.GST_START_DATE2};
}

std::optional<BandRates> readBandRates(const std::string& group, const std::string& chargeType,
                                       bool& failed) {
  db::Statement st;
  failed = false;
  if (!st.run(std::string("SELECT ") + kBandColumns +
                  " FROM product_serv WHERE CHARGE_GROUP = ? AND CHARGE_TYPE = ? ORDER BY ID LIMIT 1",
              {clip(group), chargeType})) {
    failed = true;
    return std::nullopt;
  }
  if (!st.fetch()) {
    // Having no row and a broken read both end here; only `failed` tells them apart.
    failed = st.failed();
    return std::nullopt;
  }
  return bandsOf(st);
}

bool readBandRatesOfType(const std::string& chargeType, std::map<std::string, BandRates>& byGroup) {
  db::Statement st;
  // The order by ID matters: try_emplace keeps the first row of a key, so of rows 7 and 9 for one
  // group, row 7 stays.
  if (!st.run(std::string("SELECT CHARGE_GROUP, ") + kBandColumns +
                  " FROM product_serv WHERE CHARGE_TYPE = ? ORDER BY ID",
              {chargeType}))
    return false;
  while (st.fetch()) byGroup.try_emplace(groupKey(db::textOf(st, "CHARGE_GROUP").value_or("")), bandsOf(st));
  return !st.failed();
}

std::string chargeDescription(const std::string& count, const std::string& words, const std::string& group) {
  std::string text = count + words + clip(group);
  return std::string(utf8Cut(text, 60));
}

bool ChargeWriter::add(const ChargeLine& line) {
  if (!insert_.prepared() &&
      !insert_.prepare(
          "INSERT INTO warehouse_charges (SERVICE_CODE, DESCR, CHARGE_QTY, CHARGE_AMT, GST_AMT, "
          "FUEL_SURCHARGE_AMT, CUSTFILE_CODE, ORDER_ID, CHARGE_DATE, INVOICE_DATE, INVOICE_NUMBER, "
          "STATUS) VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?, NULL, 0, '')"))
    return false;
  // GST is worked out on the same money() result that is stored, not on the raw amount.
  const Decimal amount = money(line.amount);
  const Decimal gst = gstAmount(gst_, line.chargeDate, amount);
  // The values must follow the order of the placeholders; fuel surcharge, invoice date, invoice
  // number and status are literals in the statement.
  return insert_.execute({line.serviceCode, std::string(utf8Cut(line.description, 60)), line.quantity,
                          amount.toString(), gst.toString(), clip(line.client), line.orderId,
                          line.chargeDate.toSql()});
}

}  // namespace vok::wh
