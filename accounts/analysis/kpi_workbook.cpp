/*
 * Lays KPI figures out as an Excel workbook, by week or by day, then saves it and mails it if a
 * recipient is given. The totals are worked out first and give each month a number, from which the
 * sheets derive that month's row or column, so they agree on the order. Sums over cells are
 * written as formulas together with the value computed here, averages as plain numbers. Saving is
 * separate from the layout: the caller passes a function that fills the open workbook, and must
 * have filled the global CUSTFILE record, whose name goes into the mail.
 */
#include "accounts/analysis/kpi_workbook.h"

#include <functional>
#include <map>
#include <set>
#include <utility>

#include "accounts/analysis/analysis_support.h"
#include "accounts/reports/invoices_billed.h"
#include "dictionary/library/glo.h"
#include "dictionary/tables/custfile.h"
#include "platform/base/text_util.h"
#include "platform/ui/message_window.h"
#include "services/mail/email_send.h"
#include "services/settings/folders.h"
#include "services/settings/settings_access.h"

namespace vok::accounts {

namespace {

using Month = std::pair<int, int>;  // year, month

// Cells by the workbook's own numbering: rows and columns from 1.
class Cells {
 public:
  explicit Cells(XlsxSheet& book) : book_(book) {}
  void text(int row, int col, const std::string& value, bool bold = false) {
    book_.text(static_cast<std::uint32_t>(row - 1), static_cast<std::uint16_t>(col - 1), value, bold);
  }
  void number(int row, int col, const Decimal& value, int places, bool bold = false) {
    book_.number(static_cast<std::uint32_t>(row - 1), static_cast<std::uint16_t>(col - 1), value, places,
                 bold);
  }
  void formula(int row, int col, const std::string& formula, const Decimal& value, int places,
               bool bold = false) {
    book_.formula(static_cast<std::uint32_t>(row - 1), static_cast<std::uint16_t>(col - 1), formula, value,
                  places, bold);
  }
  static std::string name(int row, int col) {
    return XlsxSheet::cellName(static_cast<std::uint32_t>(row - 1), static_cast<std::uint16_t>(col - 1));
  }
  static std::string range(int row1, int col1, int row2, int col2) {
    return name(row1, col1) + ":" + name(row2, col2);
  }

 private:
  XlsxSheet& book_;
};

// One value of the period sheets.
struct SheetValue {
  const char* sheet;
  int places;
  bool summed;     // a total is the sum of the cells (else worked out from the measures)
  bool blankZero;  // a period cell of 0 stays empty
  std::function<Decimal(const KpiMeasures&)> of;
};

const SheetValue kDaysToPod{"Avg Days to POD", 2, false, false,
                            [](const KpiMeasures& m) { return m.averageDaysToPod(); }};
const SheetValue kFuel{"Fuel Surcharge", 2, true, false, [](const KpiMeasures& m) { return m.fuel; }};
const SheetValue kCharge{"Client Charge (ex.GST)", 2, true, false,
                         [](const KpiMeasures& m) { return m.charge; }};
const SheetValue kCubic{"Cubic", 3, true, true, [](const KpiMeasures& m) { return m.cubic; }};
const SheetValue kWeight{"Weight", 1, true, true, [](const KpiMeasures& m) { return m.weight; }};
const SheetValue kBookings{"Bookings", 0, true, false, [](const KpiMeasures& m) { return Decimal(m.jobs); }};

struct Totals {
  std::map<Month, int> column;          // month -> 1, 2, ... in date order
  std::map<Month, KpiMeasures> months;  // per month
  std::map<int, KpiMeasures> periods;   // per period over every month
  KpiMeasures grand;
};

Totals totalsOf(const KpiFigures& f) {
  Totals t;
  for (const KpiPeriod& p : f.periods) {
    t.months[{p.year, p.month}].add(p.m);
    t.periods[p.period].add(p.m);
    t.grand.add(p.m);
  }
  // Adds an empty entry for a month that has services only, so that the later at() lookups find
  // it. Columns are numbered after this, once no month can still slip in between.
  for (const KpiServiceJobs& s : f.services) t.months[{s.year, s.month}];
  int k = 0;
  for (auto& [month, m] : t.months) t.column[month] = ++k;
  return t;
}

void jobTypes(XlsxSheet& book, const KpiFigures& f, const Totals& t, bool weekly) {
  Cells c(book);
  // The set gives one row per service in sorted order. Rows start at 3 in both layouts, as the
  // weekly one needs two heading rows.
  std::set<std::string> services;
  for (const KpiServiceJobs& s : f.services) services.insert(s.service);
  std::map<std::string, int> row;
  int r = 3;
  for (const std::string& s : services) {
    row[s] = r;
    c.text(r++, 1, s, true);
  }
  std::map<std::pair<std::string, Month>, long long> monthJobs;
  for (const auto& [month, k] : t.column) {
    const std::string label = kpiMonthLabel(month.first, month.second);
    if (!weekly) {
      c.text(1, k + 1, label, true);
      continue;
    }
    const int base = 7 * (k - 1);
    c.text(1, base + 4, label, true);
    for (int p = 1; p <= 5; ++p) c.text(2, base + 1 + p, "Week" + std::to_string(p), true);
    c.text(2, base + 7, "Total", true);
  }
  for (const KpiServiceJobs& s : f.services) {
    const int k = t.column.at({s.year, s.month});
    monthJobs[{s.service, {s.year, s.month}}] += s.jobs;
    c.number(row[s.service], weekly ? 7 * (k - 1) + 1 + s.period : k + 1, Decimal(s.jobs), 0);
  }
  if (weekly)
    for (const auto& [key, jobs] : monthJobs) {
      // The month's total per service: the sum of its weeks.
      const int k = t.column.at(key.second), r2 = row[key.first], base = 7 * (k - 1);
      c.formula(r2, base + 7, "=SUM(" + Cells::range(r2, base + 2, r2, base + 6) + ")", Decimal(jobs), 0);
    }
  book.freezeRows(weekly ? 2 : 1);
}

void periodSheet(XlsxSheet& book, const KpiFigures& f, const Totals& t, bool weekly, const SheetValue& v) {
  Cells c(book);
  // One column stays empty before the totals: weeks fill B to F with the totals in H, days fill B
  // to AF with the totals in AH. Rows work the same way: 3 months fill rows 3 to 5 and the totals
  // stand in row 7.
  const int periods = weekly ? 5 : 31, total = periods + 3;  // H, or AH
  const int months = static_cast<int>(t.column.size()), totalsRow = months + 4;
  c.text(1, 1, "Month");
  for (int p = 1; p <= periods; ++p) c.text(1, p + 1, (weekly ? "Week " : "Day ") + std::to_string(p), true);
  c.text(1, total, "Totals", true);
  for (const KpiPeriod& p : f.periods) {
    const int r = t.column.at({p.year, p.month}) + 2;
    c.text(r, 1, kpiMonthLabel(p.year, p.month), true);
    const Decimal value = v.of(p.m);
    if (!(v.blankZero && value.isZero())) c.number(r, p.period + 1, value, v.places);
  }
  // A second pass by month, as a month present only in the services has no period row above but
  // still needs its label and total.
  for (const auto& [month, k] : t.column) {
    const int r = k + 2;
    c.text(r, 1, kpiMonthLabel(month.first, month.second), true);
    const Decimal value = v.of(t.months.at(month));
    // An average is not the sum of its cells: 1 job with 4 days in week 1 and 3 jobs with 6 days
    // in all in week 2 show 4.00 and 2.00, and the month 10 / 4 = 2.50.
    if (v.summed)
      c.formula(r, total, "=SUM(" + Cells::range(r, 2, r, periods + 1) + ")", value, v.places);
    else
      c.number(r, total, value, v.places);
  }
  c.text(totalsRow, 1, "Totals", true);
  for (const auto& [period, m] : t.periods) {
    if (v.summed && months > 0)
      c.formula(totalsRow, period + 1, "=SUM(" + Cells::range(3, period + 1, months + 2, period + 1) + ")",
                v.of(m), v.places);
    else
      c.number(totalsRow, period + 1, v.of(m), v.places);
  }
  // With no months the range would end in row 2, above its start in row 3, so a plain zero is
  // written.
  if (v.summed && months > 0)
    c.formula(totalsRow, total, "=SUM(" + Cells::range(3, total, months + 2, total) + ")", v.of(t.grand),
              v.places, true);
  else
    c.number(totalsRow, total, v.of(t.grand), v.places, true);
  book.freezeRows(1);
}

void waitingTime(XlsxSheet& book, const KpiFigures& f, const Totals& t, bool weekly) {
  Cells c(book);
  // Each period takes five columns, four of them used: week 2 has base 5 and fills G to J, leaving
  // F empty. By day the total moves out to column 157 (FA).
  const int periods = weekly ? 5 : 31, total = 5 * periods + 2;  // AA for weeks
  const int months = static_cast<int>(t.column.size()), totalsRow = months + 4;
  c.text(1, 1, "Month", true);
  for (int p = 1; p <= periods; ++p) {
    const int base = 5 * (p - 1);
    c.text(1, base + 3, (weekly ? "Week " : "Day ") + std::to_string(p), true);
    const char* heads[] = {"Pickup", "Delivery", "Legs", "Cost"};
    for (int i = 0; i < 4; ++i) c.text(2, base + 2 + i, heads[i], true);
  }
  c.text(1, total, "Total", true);
  c.text(2, total, "Cost", true);
  // Lists the cost cells one by one, since the columns between them hold durations: by week, row 3
  // gives E3,J3,O3,T3,Y3.
  auto costCells = [&](int r) {
    std::string refs;
    for (int p = 1; p <= periods; ++p) refs += (p > 1 ? "," : "") + Cells::name(r, 5 * (p - 1) + 5);
    return refs;
  };
  for (const KpiPeriod& p : f.periods) {
    const int r = t.column.at({p.year, p.month}) + 2, base = 5 * (p.period - 1);
    // Durations go in as text, and a 0 leaves the cell empty. A wait under a minute is not 0 and
    // shows as 0:00.
    if (p.m.pickup) c.text(r, base + 2, kpiDuration(p.m.pickup));
    if (p.m.delivery) c.text(r, base + 3, kpiDuration(p.m.delivery));
    if (p.m.legs) c.text(r, base + 4, kpiDuration(p.m.legs));
    if (!p.m.waitingCharge.isZero()) c.number(r, base + 5, p.m.waitingCharge, 2);
  }
  for (const auto& [month, k] : t.column) {
    const int r = k + 2;
    c.text(r, 1, kpiMonthLabel(month.first, month.second), true);
    c.formula(r, total, "=SUM(" + costCells(r) + ")", t.months.at(month).waitingCharge, 2);
  }
  c.text(totalsRow, 1, "Totals", true);
  for (const auto& [period, m] : t.periods) {
    const int col = 5 * (period - 1) + 5;
    if (months > 0)
      c.formula(totalsRow, col, "=SUM(" + Cells::range(3, col, months + 2, col) + ")", m.waitingCharge, 2);
  }
  if (months > 0)
    c.formula(totalsRow, total, "=SUM(" + Cells::range(3, total, months + 2, total) + ")",
              t.grand.waitingCharge, 2, true);
  else
    c.number(totalsRow, total, t.grand.waitingCharge, 2, true);
  book.freezeRows(2);
}

void summary(XlsxSheet& book, const Totals& t) {
  Cells c(book);
  // Months start in column B and one column stays empty before the totals: 3 months fill B to D
  // and the totals stand in F.
  const int months = static_cast<int>(t.column.size()), total = months + 3;
  const char* labels[] = {"Bookings",
                          "Weight (Kgs)",
                          "Cubic Metres",
                          "Client Charge (ex.GST)",
                          "Waiting Time Hours",
                          "Waiting Time Cost",
                          "Fuel Surcharge (incl. above)",
                          "Avg Days to POD"};
  for (int i = 0; i < 8; ++i) c.text(3 + i, 1, labels[i], true);
  // Rows 7 and 10 are not in this table and are written on their own: the first is a duration as
  // text, the second an average, and SUM can total neither.
  struct Row {
    int row, places;
    std::function<Decimal(const KpiMeasures&)> of;
  } rows[] = {{3, 0, [](const KpiMeasures& m) { return Decimal(m.jobs); }},
              {4, 1, [](const KpiMeasures& m) { return m.weight; }},
              {5, 3, [](const KpiMeasures& m) { return m.cubic; }},
              {6, 2, [](const KpiMeasures& m) { return m.charge; }},
              {8, 2, [](const KpiMeasures& m) { return m.waitingCharge; }},
              {9, 2, [](const KpiMeasures& m) { return m.fuel; }}};
  for (const auto& [month, k] : t.column) {
    const KpiMeasures& m = t.months.at(month);
    c.text(1, k + 1, kpiMonthLabel(month.first, month.second), true);
    for (const Row& r : rows) c.number(r.row, k + 1, r.of(m), r.places);
    c.text(7, k + 1, kpiDuration(m.waitTime));
    c.number(10, k + 1, m.averageDaysToPod(), 2);
  }
  c.text(1, total, "Totals", true);
  for (const Row& r : rows) {
    if (months > 0)
      c.formula(r.row, total, "=SUM(" + Cells::range(r.row, 2, r.row, months + 1) + ")", r.of(t.grand),
                r.places);
    else
      c.number(r.row, total, r.of(t.grand), r.places);
  }
  // Converted from the summed hundredths, not from the month texts, so part minutes are kept: two
  // months of 90 seconds each show 0:01, yet the total is 0:03.
  c.text(7, total, kpiDuration(t.grand.waitTime));
  c.number(10, total, t.grand.averageDaysToPod(), 2);
  book.freezeRows(1);
}

}  // namespace

// `weekly` must be the value the figures were selected with: a selection by day gives service
// period 0, which the weekly layout would put one column left of week 1, over the service name in
// the first month. The first sheet is already open at this point; each later one must be added
// before its writer runs, as the writers fill the current sheet.
void writeKpiSheets(XlsxSheet& book, const KpiFigures& figures, bool weekly) {
  const Totals t = totalsOf(figures);
  jobTypes(book, figures, t, weekly);
  book.addSheet(kDaysToPod.sheet);
  periodSheet(book, figures, t, weekly, kDaysToPod);
  book.addSheet(kFuel.sheet);
  periodSheet(book, figures, t, weekly, kFuel);
  book.addSheet("Waiting Time");
  waitingTime(book, figures, t, weekly);
  for (const SheetValue* v : {&kCharge, &kCubic, &kWeight, &kBookings}) {
    book.addSheet(v->sheet);
    periodSheet(book, figures, t, weekly, *v);
  }
  book.addSheet("Summary");
  summary(book, t);
}

// Returns the path once the file is finished, and blank when the right, the path, the opening or
// the finishing fails, each with a message. A failed mail does not change the result.
std::string saveKpiWorkbook(const std::string& name, std::string_view caller, std::string_view emailTo,
                            const std::function<void(XlsxSheet&)>& sheets) {
  if (!mayExport("ClientKpiExcel")) {
    ui::message("You do not have the right to export this report.", "Warning", Icon::Exclamation);
    return {};
  }
  const std::string path = exportPath(name, clip(GET_FOLDER_NAME("Client KPI in Excel Format")), "XLS");
  XlsxSheet book;
  if (path.empty() || !book.open(path, "Job Types")) {
    ui::message("The export file " + name + " could not be written.", "Export", Icon::Exclamation);
    return {};
  }
  sheets(book);
  if (!book.finish()) {
    ui::message("The export file " + path + " could not be written.", "Export", Icon::Exclamation);
    return {};
  }
  if (clip(emailTo).empty()) return path;
  vok::mail::fillBlockForFile(path, "KPI report for: " + CUSTFILE.NAME.clip(), clip(emailTo));
  // For this caller the sender comes from the setting or, if that is blank, is admin at the domain
  // in GLO.DOMAINNAME. It is set after the mail block is filled and before the send; for other
  // callers this step leaves GLO.EMAILFROM as it stands.
  if (caller == "voksched") {
    std::string sender = clip(GET_SYSTABLE_VALUE("voksched sender email address"));
    GLO.EMAILFROM = sender.empty() ? "admin@" + clip(std::string(GLO.DOMAINNAME.view())) : sender;
  }
  (void)vok::mail::sendBlockUnattended();  // a failure is logged
  return path;
}

}  // namespace vok::accounts
