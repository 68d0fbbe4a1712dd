// The site edition's KPI workbook: every figure by month, day and job type; jobs per
// service, per equipment type and per driver; no fuel or waiting-time sheets.
#include <map>
#include <set>

#include "accounts/analysis/analysis_support.h"
#include "accounts/analysis/client_kpi.h"
#include "accounts/analysis/kpi_figures.h"
#include "accounts/analysis/kpi_workbook.h"
#include "accounts/reports/invoices_billed.h"
#include "dictionary/library/glo.h"
#include "dictionary/tables/custfile.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/report/xlsx_sheet.h"
#include "platform/table/levels.h"
#include "platform/ui/message_window.h"
#include "services/mail/email_send.h"
#include "services/mail/email_setup.h"
#include "services/reporting/report_run.h"
#include "services/settings/folders.h"
#include "services/settings/settings_access.h"

namespace vok::accounts {

using report::XlsxSheet;

namespace {

using Month = std::pair<int, int>;
using Combination = std::tuple<int, int, std::string>;  // year, month, job type

// The sheet writer counts from 0, the layout here from 1 as Excel shows it. Row and column must be
// at least 1: a 0 would wrap to a huge unsigned number in the cast.
void put(XlsxSheet& b, int row, int col, const std::string& text, bool bold = false) {
  b.text(static_cast<std::uint32_t>(row - 1), static_cast<std::uint16_t>(col - 1), text, bold);
}
void put(XlsxSheet& b, int row, int col, const Decimal& value, int places, bool bold = false) {
  b.number(static_cast<std::uint32_t>(row - 1), static_cast<std::uint16_t>(col - 1), value, places, bold);
}
std::string cell(int row, int col) {
  return XlsxSheet::cellName(static_cast<std::uint32_t>(row - 1), static_cast<std::uint16_t>(col - 1));
}
// The caller passes the total along with the range, so both must cover the same cells.
void sum(XlsxSheet& b, int row, int col, const std::string& range, const Decimal& value, int places,
         bool bold = false) {
  b.sum(static_cast<std::uint32_t>(row - 1), static_cast<std::uint16_t>(col - 1), range, value, places, bold);
}

struct SiteFigures {
  KpiFigures base;
  std::map<std::tuple<std::string, int, int>, long long> equipment;     // type, year, month
  std::map<std::tuple<int, int, int, std::string>, long long> drivers;  // driver, year, month, job type
};

// Runs the shared selection by day and job type, then counts equipment and drivers under the same
// client, dates and quote rule, so that the three sets fit together by month and job type.
bool selectSiteFigures(const std::string& client, Date from, Date to, SiteFigures& f) {
  if (!selectKpiFigures(client, from, to, false, true, f.base)) return false;
  std::string where = "i.JOB_DATE >= ? AND i.JOB_DATE <= ? AND COALESCE(i.STATUS, '') <> 'Q'";
  std::vector<db::Param> params{from.toSql(), to.toSql()};
  if (!clip(client).empty()) {
    where += " AND i.CLIENT_CODE = ?";
    params.emplace_back(clip(client));
  }
  // A job with two lines of one type counts 2 there, and a job without detail lines does not count
  // at all, so these numbers need not add up to the bookings.
  db::Statement st;
  // A job counts once for each of its detail lines, and once for each of its drivers.
  if (st.run("SELECT COALESCE(d.CONT_TYPE, '') AS E, YEAR(i.JOB_DATE) AS Y, MONTH(i.JOB_DATE) AS M, COUNT(*) "
             "AS N "
             "FROM inv i JOIN inv_detail d ON d.JOB_NO = i.JOB_NO WHERE " +
                 where + " GROUP BY E, Y, M",
             params))
    while (st.fetch())
      f.equipment[{
          clip(db::textOf(st, "E").value_or("")), static_cast<int>(db::integerOf(st, "Y").value_or(0)),
          static_cast<int>(db::integerOf(st, "M").value_or(0))}] = db::integerOf(st, "N").value_or(0);
  // A missing job type becomes blank and is clipped just as in the shared figures, so the keys
  // match the combinations that writeSiteSheets looks up.
  db::Statement dr;
  if (dr.run("SELECT v.DRIVER_CODE AS D, YEAR(i.JOB_DATE) AS Y, MONTH(i.JOB_DATE) AS M, COALESCE(i.JOB_TYPE, "
             "'') AS "
             "T, COUNT(*) AS N FROM inv i JOIN inv_driv v ON v.JOB_NO = i.JOB_NO WHERE " +
                 where + " GROUP BY D, Y, M, T",
             params))
    while (dr.fetch())
      f.drivers[{static_cast<int>(db::integerOf(dr, "D").value_or(0)),
                 static_cast<int>(db::integerOf(dr, "Y").value_or(0)),
                 static_cast<int>(db::integerOf(dr, "M").value_or(0)),
                 clip(db::textOf(dr, "T").value_or(""))}] = db::integerOf(dr, "N").value_or(0);
  return true;
}

// Fills the workbook sheet by sheet. The service rows go to the sheet the caller has already
// opened; after that each addSheet must come before the writes meant for it. The numbering of
// combinations and months comes first, since the rows and columns are derived from it.
void writeSiteSheets(XlsxSheet& b, const SiteFigures& f) {
  // Combinations numbered in the order they first occur by year, month, day and job type.
  std::map<Combination, int> combo;
  std::vector<Combination> combos;
  std::map<Month, int> monthNo;
  std::map<Combination, KpiMeasures> perCombo;
  std::map<int, KpiMeasures> perDay;
  KpiMeasures grand;
  for (const KpiPeriod& p : f.base.periods) {
    Combination c{p.year, p.month, p.jobType};
    // emplace succeeds only for a combination not seen before, so combos[n - 1] is the one
    // numbered n. With job types A and C on 1 January and B on the 2nd, A is 1, C is 2 and B is 3:
    // order of first occurrence, not of the alphabet.
    if (combo.emplace(c, static_cast<int>(combos.size()) + 1).second) combos.push_back(c);
    perCombo[c].add(p.m);
    perDay[p.period].add(p.m);
    grand.add(p.m);
  }
  // Naming the key is enough to insert the month. Both sources go in before any number is given
  // out, so that monthNo.at finds each month below and the columns run in date order; a month
  // without jobs gets no column.
  for (const KpiServiceJobs& s : f.base.services) monthNo[{s.year, s.month}];
  for (const auto& [key, jobs] : f.equipment) monthNo[{std::get<1>(key), std::get<2>(key)}];
  int k = 0;
  for (auto& [m, n] : monthNo) n = ++k;
  const int combinations = static_cast<int>(combos.size());

  // Job Types and Equipment: a row per service (equipment type), a column per month.
  auto perMonth = [&](const std::map<std::string, std::map<Month, long long>>& rows) {
    for (const auto& [m, n] : monthNo) put(b, 1, n + 1, kpiMonthLabel(m.first, m.second), true);
    int row = 3;
    for (const auto& [label, months] : rows) {
      put(b, row, 1, label, true);
      for (const auto& [m, jobs] : months) put(b, row, monthNo.at(m) + 1, Decimal(jobs), 0);
      ++row;
    }
    b.freezeRows(1);
  };
  std::map<std::string, std::map<Month, long long>> services, equipment;
  for (const KpiServiceJobs& s : f.base.services) services[s.service][{s.year, s.month}] += s.jobs;
  for (const auto& [key, jobs] : f.equipment)
    equipment[std::get<0>(key)][{std::get<1>(key), std::get<2>(key)}] = jobs;
  perMonth(services);
  b.addSheet("Equipment");
  perMonth(equipment);

  // Driver: a row per driver, a column per combination.
  b.addSheet("Driver");
  put(b, 1, 1, "Driver", true);
  put(b, 1, 2, "TOTAL", true);
  // Combination n stands in column n + 3, so the first is in D and C stays empty between the
  // totals and the figures.
  for (int n = 1; n <= combinations; ++n) {
    const auto& [y, m, t] = combos[static_cast<std::size_t>(n - 1)];
    put(b, 1, n + 3, kpiMonthLabel(y, m), true);
    put(b, 2, n + 3, t, true);
  }
  std::map<int, int> driverRow;
  for (const auto& [key, jobs] : f.drivers) driverRow[std::get<0>(key)];
  int row = 4;
  for (auto& [driver, r] : driverRow) {
    r = row++;
    put(b, r, 1, Decimal(driver), 0, true);
  }
  std::map<int, long long> driverJobs;
  for (const auto& [key, jobs] : f.drivers) {
    // A driver count whose combination has no column is left out of both the cells and driverJobs,
    // so that the value given with the row's sum agrees with its range.
    auto it = combo.find({std::get<1>(key), std::get<2>(key), std::get<3>(key)});
    if (it == combo.end()) continue;
    put(b, driverRow.at(std::get<0>(key)), it->second + 3, Decimal(jobs), 0);
    driverJobs[std::get<0>(key)] += jobs;
  }
  // The driver's jobs of the whole range: the sum of its row.
  for (const auto& [driver, r] : driverRow)
    if (combinations > 0)
      sum(b, r, 2, cell(r, 4) + ":" + cell(r, combinations + 3), Decimal(driverJobs[driver]), 0);
  b.freezeRows(2);

  // The period sheets: a row per combination, a column per day.
  struct Value {
    const char* sheet;
    int places;
    bool summed, blankZero;
    Decimal (*of)(const KpiMeasures&);
  } values[] = {
      {"Avg Days to POD", 2, false, false, [](const KpiMeasures& m) { return m.averageDaysToPod(); }},
      {"Client Charge (ex.GST)", 2, true, false, [](const KpiMeasures& m) { return m.charge; }},
      {"Cubic", 3, true, true, [](const KpiMeasures& m) { return m.cubic; }},
      {"Weight", 1, true, true, [](const KpiMeasures& m) { return m.weight; }},
      {"Bookings", 0, true, false, [](const KpiMeasures& m) { return Decimal(m.jobs); }},
  };
  // Days 1 to 31 fill columns 3 to 33 (C to AG), 34 stays empty and the totals stand in 35.
  // Combinations start in row 3 with one empty row below them: 4 of them fill rows 3 to 6 and the
  // totals go in row 8.
  const int totalCol = 35, totalsRow = combinations + 4;  // AI
  for (const Value& v : values) {
    b.addSheet(v.sheet);
    for (int d = 1; d <= 31; ++d) put(b, 1, d + 2, "Day " + std::to_string(d), true);
    put(b, 1, totalCol, "Totals", true);
    put(b, 2, 1, "Month");
    put(b, 2, 2, "Job Type");
    for (const KpiPeriod& p : f.base.periods) {
      const int r = combo.at({p.year, p.month, p.jobType}) + 2;
      const Decimal value = v.of(p.m);
      if (!(v.blankZero && value.isZero())) put(b, r, p.period + 2, value, v.places);
    }
    for (int n = 1; n <= combinations; ++n) {
      const Combination& c = combos[static_cast<std::size_t>(n - 1)];
      put(b, n + 2, 1, kpiMonthLabel(std::get<0>(c), std::get<1>(c)), true);
      put(b, n + 2, 2, std::get<2>(c), true);
      // An average is worked out again from the summed days and jobs: 1 job with 5 days on one day
      // and 3 jobs with 3 days in all on another give 8 / 4 = 2.00, where the mean of the two
      // cells would be 3.00.
      if (v.summed)
        sum(b, n + 2, totalCol, cell(n + 2, 3) + ":" + cell(n + 2, 33), v.of(perCombo[c]), v.places);
      else
        put(b, n + 2, totalCol, v.of(perCombo[c]), v.places);
    }
    put(b, totalsRow, 1, "Totals", true);
    for (const auto& [day, m] : perDay) {
      if (v.summed && combinations > 0)
        sum(b, totalsRow, day + 2, cell(3, day + 2) + ":" + cell(combinations + 2, day + 2), v.of(m),
            v.places);
      else
        put(b, totalsRow, day + 2, v.of(m), v.places);
    }
    // Without combinations the range would run backwards, from row 3 to row 2, so the zero total
    // is written as a plain number.
    if (v.summed && combinations > 0)
      sum(b, totalsRow, totalCol, cell(3, totalCol) + ":" + cell(combinations + 2, totalCol), v.of(grand),
          v.places, true);
    else
      put(b, totalsRow, totalCol, v.of(grand), v.places, true);
    b.freezeRows(2);
  }

  // Summary: a column per combination, the totals in B.
  b.addSheet("Summary");
  const char* labels[] = {"Bookings", "Weight (Kgs)", "Cubic Metres", "Client Charge (ex.GST)",
                          "Avg Days to POD"};
  for (int i = 0; i < 5; ++i) put(b, 4 + i, 1, labels[i], true);
  put(b, 2, 2, "TOTAL", true);
  struct Line {
    // `row` must agree with the order of `labels`, whose entries go in rows 4 to 8.
    int row, places;
    Decimal (*of)(const KpiMeasures&);
  } lines[] = {{4, 0, [](const KpiMeasures& m) { return Decimal(m.jobs); }},
               {5, 1, [](const KpiMeasures& m) { return m.weight; }},
               {6, 3, [](const KpiMeasures& m) { return m.cubic; }},
               {7, 2, [](const KpiMeasures& m) { return m.charge; }},
               {8, 2, [](const KpiMeasures& m) { return m.averageDaysToPod(); }}};
  for (int n = 1; n <= combinations; ++n) {
    const Combination& c = combos[static_cast<std::size_t>(n - 1)];
    put(b, 1, n + 3, kpiMonthLabel(std::get<0>(c), std::get<1>(c)), true);
    put(b, 2, n + 3, std::get<2>(c), true);
    for (const Line& l : lines) put(b, l.row, n + 3, l.of(perCombo[c]), l.places);
  }
  for (const Line& l : lines) {
    // Row 8 holds the average, which the cells of its row cannot give by addition, so B8 takes it
    // from the grand totals.
    if (l.row != 8 && combinations > 0)
      sum(b, l.row, 2, cell(l.row, 4) + ":" + cell(l.row, combinations + 3), l.of(grand), l.places);
    else
      put(b, l.row, 2, l.of(grand), l.places);
  }
  b.freezeRows(2);
}

// Returns the path of the finished file, or blank when there is no file name or saving fails.
// CUSTFILE is global and must be filled before saveKpiWorkbook, which takes the client name for
// the mail from it.
std::string makeSiteWorkbook(std::string_view caller, Date from, Date to, std::string_view fileName,
                             std::string_view emailTo, std::string_view client) {
  CUSTFILE = {};
  const std::string code = clip(client);
  if (code.empty()) {
    CUSTFILE.CLIENT_CODE = "*ALL";
    CUSTFILE.NAME = "*** ALL CLIENTS ***";
  } else {
    CUSTFILE.CLIENT_CODE = code;
    // On a failed read the record is cleared and only the code put back, so no partly read fields
    // remain.
    if (ACCESS_CUSTFILE.tryFetch(CUSTFILE.CODE_KEY) != Level::Benign) {
      CUSTFILE = {};
      CUSTFILE.CLIENT_CODE = code;
    }
  }
  SiteFigures figures;
  (void)selectSiteFigures(code, from, to, figures);
  const std::string name = kpiFileName(fileName);
  if (name.empty()) return {};
  return saveKpiWorkbook(name, caller, emailTo, [&](XlsxSheet& book) { writeSiteSheets(book, figures); });
}

}  // namespace

// With `hidden` set the workbook is made at once, without a report window; otherwise the same work
// becomes the body of a report run.
std::string ClientKpiExcel_ZENTA(std::string_view caller, Date from, Date to, std::string_view fileName,
                                 std::string_view emailTo, std::string_view /*group: always by day*/,
                                 std::uint8_t hidden, std::string_view client) {
  EMAIL_SETUP();
  if (hidden) return makeSiteWorkbook(caller, from, to, fileName, emailTo, client);
  std::string written;
  report::ReportLayout layout;
  report::ReportRun run("ClientKpiExcel_ZENTA", layout, report::ReportRun::Variant::Plain);
  run.window().title = "Create KPI report as an Excel file (XLS)";
  // The lambda holds references to the locals and arguments, so they must outlive run.run().
  // `written` stays blank if the body does not run.
  run.body = [&](report::ReportRun&) {
    written = makeSiteWorkbook(caller, from, to, fileName, emailTo, client);
  };
  run.run();
  return written;
}

}  // namespace vok::accounts
