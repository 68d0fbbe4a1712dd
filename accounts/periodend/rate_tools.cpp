/*
 * Changes rates in bulk: raises the prices of one rate date, copies a range of rate codes to
 * another date, or moves clients from one rate date to the next. Each of the three public
 * functions checks the user's right and the input first, then opens a db::Work and sets done once
 * that work has finished. A refusal comes back as a message and caption for the operator. In
 * increaseRates each rate also has a Work of its own, so a rate that cannot be written is reported
 * and the rest go on.
 */
#include "accounts/periodend/rate_tools.h"

#include <array>
#include <vector>

#include "accounts/periodend/period_end_sql.h"
#include "dictionary/tables/ratedates.h"
#include "dictionary/tables/rates.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/work.h"
#include "platform/table/row_read.h"
#include "platform/ui/rights.h"

namespace vok::periodend {

namespace {

constexpr std::uint32_t kRateUpdateRight = 1u << 1;

RateToolResult rateRefused(std::string message, std::string caption = "Warning") {
  RateToolResult r;
  r.message = std::move(message);
  r.caption = std::move(caption);
  return r;
}

// The message promises that nothing was changed, so use it before the outer Work is finished, as
// the callers here do.
RateToolResult failedWith(const std::string& why) {
  return rateRefused("The rates could not be changed: " + why + ". Nothing was changed.", "Error");
}

RateToolResult failedStatement(const db::Statement& st) { return failedWith(db::plainReason(st.error())); }

bool mayUpdate(const char* procedure) { return ui::rightsProvider().allowed(procedure) & kRateUpdateRight; }

// The price fields of a rate row with their places; the breaks, times and keys stay.
struct PriceField {
  const char* name;
  int places;
};
// This list drives the SELECT, the rounding and the UPDATE in increaseRates, so a price is added
// in one place. The places decide how many decimals are kept on reading and after the increase.
constexpr std::array<PriceField, 15> kPrices = {{{"MIN_CHG", 2},
                                                 {"BASIC_CHG", 2},
                                                 {"KM_RATE1", 3},
                                                 {"KM_RATE2", 3},
                                                 {"WTIME_RATE", 2},
                                                 {"HIRE_RATE", 2},
                                                 {"WEIGHT_RATE1", 4},
                                                 {"WEIGHT_RATE2", 4},
                                                 {"WEIGHT_RATE3", 4},
                                                 {"WEIGHT_RATE4", 4},
                                                 {"ITEM_RATE1", 2},
                                                 {"ITEM_RATE2", 2},
                                                 {"ITEM_RATE3", 2},
                                                 {"ITEM_RATE4", 2},
                                                 {"ITEM_RATE5", 2}}};

// value × (100 + percent) / 100, exact, then rounded half away from zero to `places`.
Decimal raised(const Decimal& value, const Decimal& percent, int places) {
  const Decimal product = value * (Decimal(100) + percent);
  // Two more decimal places divide by 100 without a division, so rounding happens once. For 12.35
  // raised by 5: 12.35 * 105 = 1296.75, read as 12.9675 and rounded to 12.97.
  return Decimal::fromUnits(product.units(), product.places() + 2).rescaled(places);
}

// A price column of the current row at its field's own places (a kilometre or weight
// rate has three or four), 0 when NULL.
Decimal priceAt(db::Statement& st, std::string_view column, int places) {
  auto text = db::textOf(st, column);
  return (text ? Decimal::parse(*text).value_or(Decimal(0)) : Decimal(0)).rescaled(places);
}

// Whether the date is in the Rate Increase Dates table (failed: it could not be read).
table::RowRead rateDateExists(Date d) {
  return table::rowExists(ACCESS_RATEDATES, dict::RATEDATES_Record::RATE_DATE_KEY, {dateParam(d)});
}

// Every column of a rate row but its id, in the table's order.
const std::string& rateColumnsWithoutId() {
  static const std::string cols = [] {
    std::string s;
    // copyRates walks the same fields and skips the same id to build its SELECT list; the two must
    // agree column for column, or values land in the wrong columns.
    for (const auto& f : dict::RATES_meta.fields) {
      if (std::string_view(f.name) == "REC_ID") continue;
      s += (s.empty() ? "`" : ", `") + std::string(f.name) + "`";
    }
    return s;
  }();
  return cols;
}

}  // namespace

RateToolResult increaseRates(const RateIncrease& in, const RateProgress& progress) {
  if (!mayUpdate("RateIncreaseSel")) return rateRefused("You are not allowed to change rates.");
  // A rate date of today is still accepted; an earlier one counts as already active.
  if (in.rateDate.empty() || in.rateDate < Date::today())
    return rateRefused(
        "You are trying to perform global rate increases on rates that are already active. You have probably "
        "selected the wrong set of rates.");
  if (in.percent.isZero()) return rateRefused("No CHG_PERCENT has been entered. No rates increased.");
  // Exactly -100 is allowed and makes the prices 0; anything lower would turn them negative.
  if (in.percent < Decimal(-100)) return rateRefused("A rate cannot be lowered by more than 100%.");

  db::Work tx;
  if (!tx.ok())
    return rateRefused("The rates could not be changed: " + db::plainReason(tx.failure().error), "Error");
  std::string cols = "REC_ID, SERVICE, RATE_CODE";
  for (const auto& f : kPrices) cols += std::string(", ") + f.name;
  std::string where = " WHERE RATE_DATE = ?";
  std::vector<db::Param> p{dateParam(in.rateDate)};
  const std::string service = clip(in.service), code = clip(in.rateCode);
  // A blank service or rate code does not narrow the selection.
  if (!service.empty()) {
    where += " AND SERVICE = ?";
    p.emplace_back(service);
  }
  if (!code.empty()) {
    where += " AND RATE_CODE = ?";
    p.emplace_back(code);
  }
  struct Row {
    long long id;
    std::string line;
    std::array<Decimal, kPrices.size()> prices;
  };
  std::vector<Row> rows;
  db::Statement st;
  // FOR UPDATE locks the rates while the outer work is open, so the prices read here are still the
  // current ones when they are written below.
  if (!st.run("SELECT " + cols + " FROM rates" + where +
                  " ORDER BY RATE_DATE, SERVICE, FR_LOC, TO_LOC, RATE_CODE, VALID_FROM_KM FOR UPDATE",
              p))
    return failedStatement(st);
  while (st.fetch()) {
    // The progress line: service and rate code, ten characters each.
    Row r{db::integerOf(st, "REC_ID").value_or(0),
          format(textAt(st, "SERVICE"), "@s10") + format(textAt(st, "RATE_CODE"), "@s10"),
          {}};
    for (std::size_t i = 0; i < kPrices.size(); ++i)
      r.prices[i] = priceAt(st, kPrices[i].name, kPrices[i].places);
    rows.push_back(std::move(r));
  }
  RateToolResult result;
  for (const Row& r : rows) {
    if (progress) progress(r.line);
    // A rate that cannot be written stays as it was, with its weight breaks; the others
    // go on. The operator is told which.
    auto skip = [&](const db::DbError& failed) {
      const std::string why = failed.kind == db::ErrorKind::DataError
                                  ? "a price would be more than its field can hold"
                                  : failed.message;
      // The line is cut at ten characters because both parts were formatted to ten above. Service
      // "ROAD" with code "STD" is reported as "ROAD STD: " and the reason.
      const std::string rateCode = clip(r.line.substr(10));
      result.skipped.push_back(clip(r.line.substr(0, 10)) + (rateCode.empty() ? "" : " " + rateCode) + ": " +
                               why);
    };
    // One rate's prices and weight breaks belong together. Each continue below leaves row
    // unfinished, which gives up both for this rate while tx and the rates already done carry on.
    db::Work row;
    if (!row.ok())
      return rateRefused("The rates could not be changed: " + db::plainReason(row.failure().error), "Error");
    std::string set = "LAST_REVIEW = ?";
    std::vector<db::Param> values{dateParam(Date::today())};
    // Without a new review date the rate keeps the one it has.
    if (!in.nextReview.empty()) {
      set += ", NEXT_REVIEW = ?";
      values.push_back(dateParam(in.nextReview));
    }
    for (std::size_t i = 0; i < kPrices.size(); ++i) {
      set += std::string(", ") + kPrices[i].name + " = ?";
      values.emplace_back(raised(r.prices[i], in.percent, kPrices[i].places).toString());
    }
    // The id comes last because its mark is in the WHERE clause; the values before it follow the
    // order of the SET list.
    values.emplace_back(r.id);
    if (!row.run("UPDATE rates SET " + set + " WHERE REC_ID = ?", values)) {
      skip(row.failure().error);
      continue;
    }
    // The weight breaks are rounded by the same rule as the rate's own prices.
    db::Statement breaks;
    if (!row.read(breaks, "SELECT FR_WEIGHT, WEIGHT_RATE FROM rates_wbreak WHERE REC_ID = ? FOR UPDATE",
                  {r.id})) {
      skip(row.failure().error);
      continue;
    }
    // All breaks are read before the first is updated. FR_WEIGHT stays as text, so the update
    // looks for the value just as it was read.
    std::vector<std::pair<std::string, Decimal>> found;
    while (breaks.fetch())
      found.emplace_back(db::textOf(breaks, "FR_WEIGHT").value_or("0"), priceAt(breaks, "WEIGHT_RATE", 4));
    // A continue inside the inner loop would only move to the next break, so this flag stops the
    // writes and carries the failure out.
    bool written = true;
    for (const auto& [from, rate] : found)
      if (written && !row.run("UPDATE rates_wbreak SET WEIGHT_RATE = ? WHERE REC_ID = ? AND FR_WEIGHT = ?",
                              {raised(rate, in.percent, 4).toString(), r.id, from})) {
        skip(row.failure().error);
        written = false;
      }
    if (!written) continue;
    // Failing to finish is not treated as a skipped rate: it ends the whole increase before tx is
    // finished.
    if (!row.finish())
      return rateRefused("The rates could not be changed: " + db::plainReason(row.failure().error), "Error");
    ++result.rows;
  }
  if (!tx.finish())
    return rateRefused("The rates could not be changed: " + db::plainReason(tx.failure().error), "Error");
  result.done = true;
  return result;
}

RateToolResult copyRates(Date from, Date to, const std::string& fromCodeIn, const std::string& toCodeIn) {
  if (!mayUpdate("RatesCopy")) return rateRefused("You are not allowed to change rates.");
  // The two codes are the ends of an inclusive range, not a source and a target. The copies keep
  // their rate codes; it is the rate date that changes.
  const std::string fromCode = clip(fromCodeIn), toCode = clip(toCodeIn);
  if (toCode.empty()) return rateRefused("No records will be copied as the \"To Rate Code\" field is blank");
  if (from.empty() || to.empty())
    return rateRefused("Enter the rate date to copy from and the rate date to copy to.");

  db::Work tx;
  if (!tx.ok())
    return rateRefused("The rates could not be copied: " + db::plainReason(tx.failure().error), "Error");
  for (Date d : {from, to}) {
    const table::RowRead exists = rateDateExists(d);
    if (exists.failed) return failedWith(db::Connection::forThread().lastError().message);
    if (!exists)
      return rateRefused("The rate date " + formatDate(d, "@d6") +
                         " is not in the Rate Increase Dates table.");
  }
  db::Statement st;
  // The guard holds the target range (the gap included) until the copy commits, so no
  // rate can come into it meanwhile.
  if (!st.run("SELECT RATE_CODE FROM rates WHERE RATE_DATE = ? AND (RATE_CODE BETWEEN ? AND ?) LIMIT 1 FOR "
              "UPDATE",
              {dateParam(to), fromCode, toCode}))
    return rateRefused("SQL error in statement trying to check for existing new rate code");
  // One rate in the target range is enough to refuse the whole copy. If both dates are the same,
  // the rates to be copied are themselves found here.
  if (st.fetch())
    return rateRefused(
        "The \"Rate Code\" " + textAt(st, "RATE_CODE") +
        " already exists in the rate table. Cannot proceed for fear of overwriting existing records.");
  // The ids are listed before the first insert, so the copies cannot join the list.
  std::vector<long long> sources;
  if (!st.run("SELECT REC_ID FROM rates WHERE RATE_DATE = ? AND (RATE_CODE BETWEEN ? AND ?) ORDER BY REC_ID",
              {dateParam(from), fromCode, toCode}))
    return failedStatement(st);
  while (st.fetch()) sources.push_back(db::integerOf(st, "REC_ID").value_or(0));

  // The copy's columns: the source's, with the new date and no review yet.
  std::string select;
  for (const auto& f : dict::RATES_meta.fields) {
    const std::string_view name = f.name;
    if (name == "REC_ID") continue;
    select += select.empty() ? "" : ", ";
    // The new date is a mark in the select list, which stands before the one in the WHERE clause;
    // that is why the parameters below are the target date first and the source id second.
    select += name == "RATE_DATE" ? "?" : name == "LAST_REVIEW" ? "NULL" : "`" + std::string(name) + "`";
  }
  for (long long source : sources) {
    if (!tx.run("INSERT INTO rates (" + rateColumnsWithoutId() + ") SELECT " + select +
                    " FROM rates WHERE REC_ID = ?",
                {dateParam(to), source}))
      return failedWith(db::plainReason(tx.failure().error));
    // Asked straight after the rate's insert, before the weight breaks are inserted, because they
    // need the new rate's id.
    if (!st.run("SELECT LAST_INSERT_ID() AS COPY_ID") || !st.fetch()) return failedStatement(st);
    const long long copy = db::integerOf(st, "COPY_ID").value_or(0);
    if (!tx.run(
            "INSERT INTO rates_wbreak (REC_ID, FR_WEIGHT, TO_WEIGHT, UM, WEIGHT_RATE) SELECT ?, FR_WEIGHT, "
            "TO_WEIGHT, UM, WEIGHT_RATE FROM rates_wbreak WHERE REC_ID = ?",
            {copy, source}))
      return failedWith(db::plainReason(tx.failure().error));
  }
  if (!tx.finish())
    return rateRefused("The rates could not be copied: " + db::plainReason(tx.failure().error), "Error");
  RateToolResult result;
  result.done = true;
  result.rows = static_cast<int>(sources.size());
  return result;
}

RateToolResult changeClientRateDates(Date current, Date next, Date effective) {
  if (!mayUpdate("RateDateChangeForClients")) return rateRefused("You are not allowed to change rates.");
  if (current.empty() || next.empty())
    return rateRefused("Enter the clients' current rate date and the new one.");
  if (next < Date::today())
    return rateRefused(
        "You are not allowed to do mass changes using a \"Rate Increase Date\" that is before today.");
  if (next == current)
    return rateRefused("The new rate date is the one the clients already use: nothing to change.");
  if (effective.empty()) return rateRefused("Enter the date from which the new rates apply.");

  db::Work tx;
  if (!tx.ok()) return rateRefused("The SQL statement failed to execute", "Error");
  for (Date d : {current, next}) {
    const table::RowRead exists = rateDateExists(d);
    if (exists.failed) return rateRefused("The SQL statement failed to execute", "Error");
    if (!exists)
      return rateRefused("The rate date " + formatDate(d, "@d6") +
                         " is not in the Rate Increase Dates table.");
  }
  long long changed = 0;
  // MySQL carries out these assignments from left to right, so RATE_DATE1 receives the old
  // RATE_DATE2 before that is replaced. A client on the current date ends with current in
  // RATE_DATE1 and next in RATE_DATE2; moving the first assignment to the end would put next in
  // both.
  if (!tx.run("UPDATE custfile SET RATE_DATE1 = RATE_DATE2, RATE_DATE_CHANGE = ?, RATE_DATE2 = ? WHERE "
              "RATE_DATE2 = ?",
              {dateParam(effective), dateParam(next), dateParam(current)}, &changed))
    return rateRefused("The SQL statement failed to execute", "Error");
  RateToolResult result;
  result.rows = static_cast<int>(changed);
  if (!tx.finish()) return rateRefused("The SQL statement failed to execute", "Error");
  result.done = true;
  return result;
}

}  // namespace vok::periodend
