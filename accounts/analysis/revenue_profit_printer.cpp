// The revenue and profit report's bands, and the printing and export of its lines.
#include "accounts/analysis/analysis_support.h"
#include "accounts/analysis/revenue_profit.h"
#include "accounts/reports/report_support.h"
#include "dictionary/reads/control.h"
#include "dictionary/tables/control.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/report/xlsx_sheet.h"

namespace vok::accounts {

using report::XlsxSheet;

using report::Align;
using report::Band;

namespace {

// Prints the grouped lines as detail rows, closes each code with a subtotal, ends with a report
// total, and writes the same rows to the export when it is open. All bands read one shared set of
// fields, so whichever figures are due must be loaded into them just before the engine prints.
// Line figures add up into the subtotals, and closing a group moves these into the report totals.
// Lines must therefore arrive sorted by code, and the last group must be closed before the totals
// are read.
constexpr double kRevenueProfitWidth = 523;
// Code, name, service, charge, cost, jobs, profit, margin.
constexpr double kX[] = {0, 48, 178, 236, 298, 360, 402, 470};
constexpr double kW[] = {46, 128, 56, 60, 60, 40, 66, 53};
const report::Font kProfitSmall{"Arial", 8};
const report::Font kProfitSmallBold{"Arial", 8, true};

std::string counted(long long n) { return groupedAmount(Decimal(n), 0); }

}  // namespace

RevenueProfitPrinter::RevenueProfitPrinter() {
  Band& h = layout_.header;
  h.computed(
      0, 0, 100, [] { return longDate(Date::today()); }, kBody);
  // Starting at 100 and 323 wide, the company name is centred on the page while leaving room for
  // the date on the left and the page number on the right.
  h.value(100, 0, kRevenueProfitWidth - 200, ui::Binding::field(&dict::CONTROL_Record::COY_NAME), "",
          kHeading, Align::Centre);
  h.text(kRevenueProfitWidth - 80, 0, "Page", kBody)
      .pageNumber(kRevenueProfitWidth - 50, 0, 50, kBody, Align::Right);
  h.text(0, 18, "Revenue & Profit Report", kBold, kRevenueProfitWidth, Align::Centre);
  const char* top[] = {"Client", "", "", "Job", "Job", "", "Profit", ""};
  const char* bottom[] = {"/Driver Code", "Name",   "Service", "Charge",
                          "Costs",        "# Jobs", "Amount",  "% Profit"};
  for (int i = 0; i < 8; ++i) {
    Align a = i < 3 ? Align::Left : Align::Right;
    if (*top[i]) h.text(kX[i], 36, top[i], kProfitSmallBold, kW[i], a);
    h.text(kX[i], 46, bottom[i], kProfitSmallBold, kW[i], a);
  }
  h.line(0, 58, kRevenueProfitWidth, 58);
  h.height = 62;

  Band d;
  d.name = "DETAIL";
  d.height = 11;
  d.computed(
       kX[0], 0, kW[0], [this] { return code_; }, kProfitSmall)
      .computed(
          kX[1], 0, kW[1], [this] { return name_; }, kProfitSmall)
      .computed(
          kX[2], 0, kW[2], [this] { return service_; }, kProfitSmall)
      .computed(
          kX[3], 0, kW[3], [this] { return groupedAmount(charge_); }, kProfitSmall, Align::Right)
      .computed(
          kX[4], 0, kW[4], [this] { return groupedAmount(cost_); }, kProfitSmall, Align::Right)
      .computed(
          kX[5], 0, kW[5], [this] { return counted(jobs_); }, kProfitSmall, Align::Right)
      .computed(
          kX[6], 0, kW[6], [this] { return groupedAmount(profit_); }, kProfitSmall, Align::Right)
      .computed(
          kX[7], 0, kW[7], [this] { return groupedAmount(margin_); }, kProfitSmall, Align::Right);
  layout_.add(d);

  // Subtotal and report total show the same fields as the detail band, so they differ only in what
  // was loaded before printing. The charge starts 10 further left with the same right edge, which
  // gives larger sums room.
  auto totals = [this](Band& b, double y, const report::Font& f) {
    b.computed(
         kX[3] - 10, y, kW[3] + 10, [this] { return groupedAmount(charge_); }, f, Align::Right)
        .computed(
            kX[4], y, kW[4], [this] { return groupedAmount(cost_); }, f, Align::Right)
        .computed(
            kX[5], y, kW[5], [this] { return counted(jobs_); }, f, Align::Right)
        .computed(
            kX[6], y, kW[6], [this] { return groupedAmount(profit_); }, f, Align::Right)
        .computed(
            kX[7], y, kW[7], [this] { return groupedAmount(margin_); }, f, Align::Right);
  };
  Band s;
  s.name = "SUBTOTAL";
  s.height = 20;
  s.line(kX[3], 1, kRevenueProfitWidth, 1).text(kX[1], 4, "Sub Totals", kProfitSmallBold);
  totals(s, 4, kProfitSmallBold);
  layout_.add(s);

  Band t;
  t.name = "REPORTTOTAL";
  t.height = 24;
  t.line(0, 2, kRevenueProfitWidth, 2).text(0, 8, "*** REPORT TOTALS ***", kBold);
  totals(t, 8, kProfitSmallBold);
  layout_.add(t);
}

void RevenueProfitPrinter::finishGroup(report::ReportEngine& engine, AnalysisExport* out) {
  // No jobs means no group is open, as when the first line arrives or the report is empty. A
  // grouped line counts at least one job, so a real group is not passed over.
  if (subJobs_ == 0) return;
  charge_ = subCharge_;
  cost_ = subCost_;
  jobs_ = subJobs_;
  // The margin comes from the summed figures: charges of 100 and 300 with costs of 50 and 270 give
  // 80 * 100 / 400 = 20.00, not the average of 50 and 10.
  Profit p = profitOf(charge_, cost_);
  profit_ = p.amount;
  margin_ = p.margin;
  engine.print("SUBTOTAL");
  if (out && out->isOpen()) {
    // The report total's SUMIF looks for exactly this text in the service column, so both places
    // must change together. It is written in driver mode too.
    std::vector<ExportCell> cells{ExportCell::empty(), ExportCell::empty(), ExportCell::of("Client Total")};
    if (out->workbook()) {
      // The subtotals are the sums of the client's rows above.
      std::uint32_t last = out->nextRow() - 1;
      // Takes in the detail rows only, because the last row is read before the subtotal is
      // written. A group starting at row 5 with three lines has 8 as its next row, so the sum runs
      // over rows 5 to 7. Columns count from 0: 3 is the charge, 4 the cost and 5 the jobs.
      auto range = [&](std::uint16_t col) {
        return XlsxSheet::cellName(groupFirstRow_, col) + ":" + XlsxSheet::cellName(last, col);
      };
      cells.push_back(ExportCell::formula("=SUM(" + range(3) + ")", charge_, 2, ""));
      cells.push_back(ExportCell::formula("=SUM(" + range(4) + ")", cost_, 2, ""));
      cells.push_back(ExportCell::formula("=SUM(" + range(5) + ")", Decimal(jobs_), 0, ""));
    } else {
      cells.push_back(ExportCell::of(groupedAmount(charge_)));
      cells.push_back(ExportCell::of(groupedAmount(cost_)));
      cells.push_back(ExportCell::of(counted(jobs_)));
    }
    // Written as a plain figure even in a workbook, since margins cannot be added up.
    cells.push_back(ExportCell::number(margin_, 2, quoteCsv(groupedAmount(margin_))));
    out->line(cells);
    out->blankLine();
  }
  // The report totals grow only here, so a group that is not closed would be missing from them.
  totCharge_ = totCharge_ + subCharge_;
  totCost_ = totCost_ + subCost_;
  totJobs_ += subJobs_;
  subCharge_ = subCost_ = Decimal(0).rescaled(2);
  subJobs_ = 0;
}

void RevenueProfitPrinter::print(report::ReportEngine& engine, const std::vector<RevenueLine>& lines,
                                 AnalysisExport* out) {
  // Clears what an earlier printing left behind, so the same printer can be used again.
  subCharge_ = subCost_ = totCharge_ = totCost_ = Decimal(0).rescaled(2);
  subJobs_ = totJobs_ = 0;
  std::string current;
  bool first = true;
  for (const RevenueLine& l : lines) {
    // The flag opens a group for the first line even when its code is blank and equals the empty
    // starting value.
    if (first || l.code != current) {
      finishGroup(engine, out);
      first = false;
      current = l.code;
      // Read only after the previous group is closed, because its subtotal and blank line move the
      // next free row on.
      if (out) groupFirstRow_ = out->nextRow();
    }
    code_ = l.code;
    name_ = l.name;
    service_ = l.service;
    charge_ = l.charge;
    cost_ = l.cost;
    jobs_ = l.jobs;
    Profit p = profitOf(charge_, cost_);
    profit_ = p.amount;
    margin_ = p.margin;
    engine.print("DETAIL");
    subCharge_ = subCharge_ + charge_;
    subCost_ = subCost_ + cost_;
    subJobs_ += jobs_;
    // In driver mode the code must be digits, as std::stoll throws on other text; a blank code is
    // exported as 0. The charge, cost and jobs must stay in columns 3 to 5, where the total
    // formulas look for them.
    if (out && out->isOpen())
      out->line(
          {byDriver ? ExportCell::number(Decimal(std::stoll(code_.empty() ? "0" : code_)), 0, quoteCsv(code_))
                    : ExportCell::of(code_),
           ExportCell::of(name_), ExportCell::of(service_),
           ExportCell::number(charge_, 2, quoteCsv(groupedAmount(charge_))),
           ExportCell::number(cost_, 2, quoteCsv(groupedAmount(cost_))),
           ExportCell::number(Decimal(jobs_), 0, quoteCsv(counted(jobs_))),
           ExportCell::number(margin_, 2, quoteCsv(groupedAmount(margin_)))});
  }
  // No further code change follows the last line, so its group is closed here, before the totals
  // are loaded. Without lines this does nothing and the report total prints as zero.
  finishGroup(engine, out);
  code_.clear();
  name_.clear();
  service_.clear();
  charge_ = totCharge_;
  cost_ = totCost_;
  jobs_ = totJobs_;
  Profit p = profitOf(charge_, cost_);
  profit_ = p.amount;
  margin_ = p.margin;
  engine.print("REPORTTOTAL");
  if (out && out->isOpen()) {
    std::vector<ExportCell> cells{ExportCell::empty(), ExportCell::empty(),
                                  ExportCell::of("*** REPORT TOTAL ***").strong()};
    std::uint32_t last = out->nextRow() - 1;
    // The formulas start at row 1, so they are used only when a row from there on has been
    // written; otherwise plain figures go out.
    if (out->workbook() && last >= 1) {
      // The report totals are the sums of the client totals.
      auto sumIf = [&](std::uint16_t col) {
        return "=SUMIF(" + XlsxSheet::cellName(1, 2) + ":" + XlsxSheet::cellName(last, 2) +
               ",\"Client Total\"," + XlsxSheet::cellName(1, col) + ":" + XlsxSheet::cellName(last, col) +
               ")";
      };
      cells.push_back(ExportCell::formula(sumIf(3), charge_, 2, "").strong());
      cells.push_back(ExportCell::formula(sumIf(4), cost_, 2, "").strong());
      cells.push_back(ExportCell::formula(sumIf(5), Decimal(jobs_), 0, "").strong());
    } else {
      cells.push_back(ExportCell::number(charge_, 2, quoteCsv(groupedAmount(charge_))).strong());
      cells.push_back(ExportCell::number(cost_, 2, quoteCsv(groupedAmount(cost_))).strong());
      cells.push_back(ExportCell::number(Decimal(jobs_), 0, quoteCsv(counted(jobs_))).strong());
    }
    cells.push_back(ExportCell::number(margin_, 2, quoteCsv(groupedAmount(margin_))).strong());
    out->line(cells);
  }
}

}  // namespace vok::accounts
