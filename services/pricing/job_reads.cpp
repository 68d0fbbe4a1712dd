#include "services/pricing/job_reads.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "dictionary/tables/inv.h"
#include "dictionary/tables/locfile.h"
#include "services/pricing/joined_rows.h"
#include "services/pricing/sql_rows.h"

namespace vok::services {

namespace {

// Reads one segment into an optional record: set when the row was found.
template <class Record>
void readOptional(db::Statement& st, int& column, const table::TableMeta& meta, std::optional<Record>& out) {
  Record record{};
  if (readSegment(st, column, meta, &record)) out = record;
}

}  // namespace

bool readJobContext(JobContext& context) {
  // The branch is joined only for a job that names one (most do not). Driven by the
  // control row: without it the reads are left to their own statements.
  const bool branch = !INV.BRANCH.empty();
  const auto text = [](bool withBranch) {
    std::string sql = "SELECT ";
    sql += segment(dict::CONTROL_meta, "c");
    sql += ",";
    sql += segment(dict::CONFIG_meta, "g");
    sql += ",";
    sql += segment(dict::CUSTFILE_meta, "k");
    sql += ",";
    sql += segment(dict::SERVICE_meta, "s");
    if (withBranch) {
      sql += ",";
      sql += segment(dict::BRANCHES_meta, "b");
    }
    sql +=
        ",(SELECT GREATEST(0, COALESCE(MAX(GREATEST(HEIGHT, LENGTH, WIDTH)), 0)) FROM inv_dim WHERE JOB_NO = "
        "?)"
        " FROM control c"
        " LEFT JOIN config g ON g.PARAMETERNAME = ?"
        " LEFT JOIN custfile k ON k.CLIENT_CODE = ?"
        " LEFT JOIN service s ON s.SERVICE = ?";
    if (withBranch) sql += " LEFT JOIN branches b ON b.BRANCH = ?";
    sql += " WHERE c.REC_NO = ? LIMIT 1";
    return sql;
  };
  static const std::string withoutBranch = text(false);
  static const std::string withBranch = text(true);
  std::vector<db::Param> params{INV.JOB_NO, "System Version", INV.CLIENT_CODE.clip(), INV.SERVICE.clip()};
  if (branch) params.emplace_back(INV.BRANCH.clip());
  params.emplace_back(1);
  db::Statement* st = runKept(branch ? withBranch : withoutBranch, params);
  if (!st || !st->fetch()) return false;
  int column = 1;
  readOptional(*st, column, dict::CONTROL_meta, context.control);
  readOptional(*st, column, dict::CONFIG_meta, context.edition);
  readOptional(*st, column, dict::CUSTFILE_meta, context.client);
  readOptional(*st, column, dict::SERVICE_meta, context.service);
  if (branch) readOptional(*st, column, dict::BRANCHES_meta, context.branch);
  context.longestDimension = static_cast<std::int16_t>(st->integer(column).value_or(0));
  if (st->failed()) return false;
  st->closeCursor();
  return true;
}

bool readLegsAndCharges(std::uint32_t jobNo, std::vector<dict::INV_FOJ_Record>& legs,
                        std::vector<dict::INV_ADDC_Record>& charges) {
  const auto text = [] {
    std::string sql = "SELECT 1,";
    sql += segment(dict::INV_FOJ_meta, "f");
    sql += ",";
    sql += absentSegment(dict::INV_ADDC_meta);
    sql += " FROM inv_foj f WHERE f.JOB_NO = ? UNION ALL SELECT 2,";
    sql += absentSegment(dict::INV_FOJ_meta);
    sql += ",";
    sql += segment(dict::INV_ADDC_meta, "a");
    sql += " FROM inv_addc a WHERE a.JOB_NO = ?";
    return sql;
  };
  static const std::string sql = text();
  db::Statement* st = runKept(sql, {jobNo, jobNo});
  if (!st) return false;
  legs.clear();
  charges.clear();
  while (st->fetch()) {
    int column = 2;
    dict::INV_FOJ_Record leg{};
    if (readSegment(*st, column, dict::INV_FOJ_meta, &leg)) legs.push_back(leg);
    dict::INV_ADDC_Record charge{};
    if (readSegment(*st, column, dict::INV_ADDC_meta, &charge)) charges.push_back(charge);
  }
  if (st->failed()) return false;
  // The orders of the single reads: the legs by position, the charges in key order.
  std::stable_sort(legs.begin(), legs.end(),
                   [](const auto& a, const auto& b) { return a.POSITION < b.POSITION; });
  std::stable_sort(charges.begin(), charges.end(),
                   [](const auto& a, const auto& b) { return a.LINE_NO < b.LINE_NO; });
  return true;
}

std::int16_t LegRows::km(std::string_view fromLoc, std::string_view toLoc) const {
  // The database matched each name without regard to case and trailing blanks; a grid
  // counts only when the stored name is the leg's own, as the single look-up takes it.
  const auto grid = [](const auto& place, std::string_view name) -> std::uint32_t {
    return place && sameName(place->first, name) ? place->second : 0;
  };
  DISTFILE.KM = 0;
  if (grid(fromPlace, fromLoc) != 0 && grid(toPlace, toLoc) != 0) {
    if (forward)
      DISTFILE = *forward;
    else if (backward)
      DISTFILE = *backward;
  }
  return DISTFILE.KM;
}

const std::vector<dict::RATES_WBREAK_Record>& LegRows::breaksOf(std::uint32_t recId) const {
  static const std::vector<dict::RATES_WBREAK_Record> none;
  for (const auto& c : rates)
    if (c.rate.REC_ID == recId) return c.breaks;
  return none;
}

namespace {

// One leg's part of the statement, driven by the client's row: the rates of all sixteen
// steps at once, with the codes and locations each row matches as the database compares
// them, so that a step takes exactly the rows its own statement would; the rate's weight
// breaks; the client's cubic factor and the service (when wanted); the client's service
// discount and fixed price; the leg's two places (names are unique without regard to
// case) and the distance stored between them either way round.
std::string legPart(std::size_t leg, bool cubic) {
  // Appended piece by piece: the joined columns of several tables in one text.
  std::string sql = "SELECT ";
  sql += std::to_string(leg);
  sql += " AS LEG,";
  sql += segment(dict::RATES_meta, "r");
  sql +=
      ", r.RATE_CODE = ?, r.RATE_CODE = ?, r.RATE_CODE = ?, r.RATE_CODE = ''"
      ", r.FR_LOC = ?, r.FR_LOC = '', r.TO_LOC = ?, r.TO_LOC = '',";
  sql += segment(dict::RATES_WBREAK_meta, "w");
  if (cubic) {
    sql += ",";
    sql += segment(dict::CUSTCUBCONV_meta, "cc");
    sql += ",";
    sql += segment(dict::SERVICE_meta, "s");
  }
  sql += ",";
  sql += segment(dict::CUSTDISC_meta, "d");
  sql += ",";
  sql += segment(dict::CUSTRATES_meta, "x");
  sql += ", lf.`LOC`, lf.`GRID_NO`, lt.`LOC`, lt.`GRID_NO`,";
  sql += segment(dict::DISTFILE_meta, "d1");
  sql += ",";
  sql += segment(dict::DISTFILE_meta, "d2");
  sql +=
      " FROM custfile k"
      " LEFT JOIN rates r ON r.RATE_DATE = ? AND r.SERVICE = ? AND r.RATE_CODE IN (?, ?, ?, '')"
      " AND r.FR_LOC IN (?, '') AND r.TO_LOC IN (?, '')"
      " LEFT JOIN rates_wbreak w ON w.REC_ID = r.REC_ID";
  if (cubic) {
    sql +=
        " LEFT JOIN custcubconv cc ON cc.CLIENT_CODE = k.CLIENT_CODE AND cc.SERVICE = ?"
        " LEFT JOIN service s ON s.SERVICE = ?";
  }
  sql +=
      " LEFT JOIN custdisc d ON d.CLIENT_CODE = k.CLIENT_CODE AND d.SERVICE = ?"
      " LEFT JOIN custrates x ON x.CLIENT_CODE = k.CLIENT_CODE AND x.FR_LOC = ? AND x.TO_LOC = ?"
      " AND x.SERVICE = ?"
      " LEFT JOIN locfile lf ON lf.LOC = ?"
      " LEFT JOIN locfile lt ON lt.LOC = ?"
      " LEFT JOIN distfile d1 ON d1.FR_GRID_NO = lf.GRID_NO AND d1.TO_GRID_NO = lt.GRID_NO"
      " LEFT JOIN distfile d2 ON d2.FR_GRID_NO = lt.GRID_NO AND d2.TO_GRID_NO = lf.GRID_NO"
      " WHERE k.CLIENT_CODE = ?";
  return sql;
}

// The statement for a number of legs: long, and the same for every job of that many
// legs, so each thread puts it together once.
const std::string& legRowsSql(std::size_t legs, bool cubic) {
  thread_local std::map<std::pair<std::size_t, bool>, std::string> texts;
  std::string& sql = texts[{legs, cubic}];
  if (sql.empty()) {
    for (std::size_t leg = 0; leg < legs; ++leg) {
      if (leg > 0) sql += " UNION ALL ";
      sql += legPart(leg, cubic);
    }
  }
  return sql;
}

// One row of the statement: a rate of a leg with one of its weight breaks.
struct RateRow {
  std::size_t leg = 0;
  RateCandidate candidate;
  std::optional<dict::RATES_WBREAK_Record> weightBreak;
};

// The order of the steps' own statements (VALID_TO_KM, VALID_TO_LENGTH, then the order
// of the rates' key) and of the breaks (TO_WEIGHT).
bool before(const RateRow& a, const RateRow& b) {
  const auto key = [](const RateRow& r) {
    const auto& t = r.candidate.rate;
    return std::tuple(r.leg, t.VALID_TO_KM, t.VALID_TO_LENGTH, t.VALID_FROM_KM, t.REC_ID);
  };
  if (key(a) != key(b)) return key(a) < key(b);
  if (!a.weightBreak || !b.weightBreak) return b.weightBreak.has_value() && !a.weightBreak;
  if (a.weightBreak->TO_WEIGHT.value() != b.weightBreak->TO_WEIGHT.value())
    return a.weightBreak->TO_WEIGHT.value() < b.weightBreak->TO_WEIGHT.value();
  return a.weightBreak->FR_WEIGHT.value() < b.weightBreak->FR_WEIGHT.value();
}

}  // namespace

bool readLegRows(std::vector<LegRows>& rows, const std::vector<LegInputs>& legs, const vok::Date& rateDate) {
  rows.assign(legs.size(), {});
  if (legs.empty()) return true;
  bool cubic = false;
  for (const auto& leg : legs) cubic = cubic || !leg.cubic.value().isZero();
  const std::string code1 = CUSTFILE.RATE_CODE.clip();
  const std::string code2 = CUSTFILE.RATE_CODE2.clip();
  const std::string code3 = CUSTFILE.RATE_CODE3.clip();
  const std::string client = INV.CLIENT_CODE.clip();
  const std::string date = rateDate.toSql();
  std::vector<db::Param> params;
  for (const auto& leg : legs) {
    params.insert(params.end(), {code1, code2, code3, leg.fromLoc, leg.toLoc, date, leg.service, code1, code2,
                                 code3, leg.fromLoc, leg.toLoc});
    if (cubic) params.insert(params.end(), {leg.service, leg.service});
    params.insert(params.end(),
                  {leg.service, leg.fromLoc, leg.toLoc, leg.service, leg.fromLoc, leg.toLoc, client});
  }
  db::Statement* st = runKept(legRowsSql(legs.size(), cubic), params);
  if (!st) return false;
  std::vector<RateRow> rated;
  std::vector<bool> seen(legs.size(), false);
  while (st->fetch()) {
    RateRow row;
    row.leg = static_cast<std::size_t>(st->integer(1).value_or(-1));
    if (row.leg >= legs.size()) return false;
    int column = 2;
    const bool hasRate = readSegment(*st, column, dict::RATES_meta, &row.candidate.rate);
    RateCandidate& c = row.candidate;
    for (int i = 0; i < 3; ++i) c.code[i] = flag(*st, column + i);
    c.blankCode = flag(*st, column + 3);
    c.fromLoc = flag(*st, column + 4);
    c.blankFrom = flag(*st, column + 5);
    c.toLoc = flag(*st, column + 6);
    c.blankTo = flag(*st, column + 7);
    column += 8;
    readOptional(*st, column, dict::RATES_WBREAK_meta, row.weightBreak);
    if (!seen[row.leg]) {
      LegRows& out = rows[row.leg];
      if (cubic) {
        readOptional(*st, column, dict::CUSTCUBCONV_meta, out.clientFactor);
        readOptional(*st, column, dict::SERVICE_meta, out.service);
      }
      readOptional(*st, column, dict::CUSTDISC_meta, out.discount);
      readOptional(*st, column, dict::CUSTRATES_meta, out.fixedPrice);
      const auto place = [&](int at) -> std::optional<std::pair<std::string, std::uint32_t>> {
        auto name = st->text(at);
        if (!name) return std::nullopt;
        return std::pair(*name, static_cast<std::uint32_t>(st->integer(at + 1).value_or(0)));
      };
      out.fromPlace = place(column);
      out.toPlace = place(column + 2);
      column += 4;
      readOptional(*st, column, dict::DISTFILE_meta, out.forward);
      readOptional(*st, column, dict::DISTFILE_meta, out.backward);
      seen[row.leg] = true;
    }
    if (hasRate) rated.push_back(std::move(row));
  }
  if (st->failed()) return false;
  for (bool s : seen)
    if (!s) return false;  // the client's row is missing: the look-ups read for themselves
  std::stable_sort(rated.begin(), rated.end(), before);
  for (auto& row : rated) {
    auto& rates = rows[row.leg].rates;
    if (rates.empty() || rates.back().rate.REC_ID != row.candidate.rate.REC_ID)
      rates.push_back(row.candidate);
    if (row.weightBreak) rates.back().breaks.push_back(*row.weightBreak);
  }
  return true;
}

}  // namespace vok::services
