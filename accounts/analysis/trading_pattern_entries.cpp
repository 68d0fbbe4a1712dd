// The trading pattern's grouped statement and its merging into blocks.
#include <algorithm>
#include <map>

#include "accounts/analysis/analysis_support.h"
#include "accounts/analysis/trading_pattern.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"

namespace vok::accounts {

// Turns a client and date selection into the entries of the trading pattern. The caller fills in
// blank limits with applyDefaults first, then tradingEntries has the database total the jobs per
// client and day. Its rows are gathered in a map keyed by client and day or block start, and
// copied out in print order. The average is worked out on demand from the summed sales and jobs.
void TradingSelection::applyDefaults(Date today) {
  if (clip(fromClient).empty() && clip(toClient).empty())
    toClient = "zzzzzzzzzz";
  else if (clip(toClient).empty())
    toClient = fromClient;
  if (fromDate.empty() && toDate.empty()) {
    // Today itself is left out: run on the 15th, the range is the 8th to the 14th.
    fromDate = today - 7;
    toDate = today - 1;
  } else if (fromDate.empty()) {
    fromDate = toDate - 6;
  } else if (toDate.empty()) {
    toDate = fromDate + 6;
  }
}

Decimal TradingEntry::average() const {
  // An entry without jobs gives 0.00 instead of a division by zero.
  return jobs ? sales.divide(Decimal(jobs), 2) : Decimal(0).rescaled(2);
}

bool tradingEntries(const TradingSelection& sel, std::vector<TradingEntry>& entries) {
  // Emptied before the query, so a refused statement returns false with no entries.
  entries.clear();
  std::vector<db::Param> params{clip(sel.fromClient), clip(sel.toClient), sel.fromDate.toSql(),
                                sel.toDate.toSql()};
  // Quotes ('Q') are not trade.
  std::string where =
      "CLIENT_CODE >= ? AND CLIENT_CODE <= ? AND JOB_DATE >= ? AND JOB_DATE <= ? AND COALESCE(STATUS, '') <> "
      "'Q'";
  if (!clip(sel.branch).empty()) {
    where += " AND BRANCH = ?";
    params.emplace_back(clip(sel.branch));
  }
  // A client without a client row has no class: a class asked for leaves it out.
  std::string classes;
  // The class conditions stand after the subquery in the statement, so their values must follow
  // the branch value in params.
  if (!clip(sel.class1).empty()) {
    classes += " AND c.CLASS = ?";
    params.emplace_back(clip(sel.class1));
  }
  if (!clip(sel.class2).empty()) {
    classes += " AND c.CLASS_2 = ?";
    params.emplace_back(clip(sel.class2));
  }
  db::Statement st;
  if (!st.run("SELECT g.CLIENT_CODE, g.JOB_DATE, g.CHG, g.JOBS, c.CLASS, c.CLASS_2, c.NAME, c.CLIENT_CODE AS "
              "CLIENT_ROW FROM "
              "(SELECT CLIENT_CODE, JOB_DATE, SUM(INV_CHG) AS CHG, COUNT(*) AS JOBS FROM inv WHERE " +
                  where +
                  " GROUP BY CLIENT_CODE, JOB_DATE) g LEFT JOIN custfile c ON c.CLIENT_CODE = g.CLIENT_CODE "
                  "WHERE 1 = 1" +
                  classes,
              params)) {
    reportRefused(st);
    return false;
  }
  std::map<std::pair<std::string, int>, TradingEntry> byKey;
  while (st.fetch()) {
    std::string client = clip(db::textOf(st, "CLIENT_CODE").value_or(""));
    Date day = Date::fromSql(db::textOf(st, "JOB_DATE").value_or(""));
    // Whole-number division finds the block: from the 1st, a job on the 17th gives 16 / 7 = 2, so
    // its block starts on the 15th.
    if (sel.sevenDayBlocks) day = sel.fromDate + ((day - sel.fromDate) / 7) * 7;
    auto [it, added] = byKey.try_emplace({client, day.value()});
    TradingEntry& e = it->second;
    if (added) {
      e.client = client;
      e.day = day;
      e.sales = Decimal(0).rescaled(2);
      if (db::textOf(st, "CLIENT_ROW")) {
        e.name = clip(db::textOf(st, "NAME").value_or(""));
        e.classes =
            clip(db::textOf(st, "CLASS").value_or("")) + " " + clip(db::textOf(st, "CLASS_2").value_or(""));
      } else {
        e.name = "*** CLIENT NOT ON FILE ***";
      }
    }
    e.sales = e.sales + decimalOf(st, "CHG", 2);
    e.jobs += db::integerOf(st, "JOBS").value_or(0);
    // Counts dates with jobs, not calendar days, as the subquery gives one row per client and
    // date.
    e.days += 1;
  }
  for (auto& [key, e] : byKey) entries.push_back(std::move(e));
  // The map already ordered the entries by client and day; the stable sort keeps that order within
  // equal classes.
  if (sel.sortBy != "Client Code")
    std::stable_sort(entries.begin(), entries.end(), [](const TradingEntry& a, const TradingEntry& b) {
      return comparePadded(a.classes, b.classes) < 0;
    });
  return true;
}

}  // namespace vok::accounts
