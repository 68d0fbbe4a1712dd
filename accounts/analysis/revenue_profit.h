#pragma once
// The revenue and profit report: for a range of job dates, the charge, cost, profit
// and margin of the jobs per client and service, or per driver and service (a job
// counts in full for each of its drivers), with a subtotal per client or driver and a
// report total; previewed, printed, written as PDF and exported (workbook or CSV). The
// database sums the jobs: one grouped statement per report.
#include <string>
#include <vector>

#include "accounts/analysis/analysis_export.h"
#include "platform/base/date.h"
#include "platform/base/decimal.h"
#include "platform/report/report_engine.h"
#include "platform/report/report_layout.h"

namespace vok::accounts {

struct RevenueProfitSelection {
  std::string fromClient, toClient;
  Date fromDate, toDate;
  int fromDriver = 0, toDriver = 0;
  std::string reportBy = "C";  // 'C' client, 'D' driver
  // Blank dates: the first of this month to yesterday; a blank "To" takes the "From".
  void applyDefaults(Date today);
};

struct RevenueLine {
  std::string code;  // the client code, or the driver code as digits
  std::string name;  // the client's or driver's name, or the not-on-file text
  std::string service;
  Decimal charge, cost;
  long long jobs = 0;
};

// The grouped lines in code and service order, names joined; false when the server
// refused the statement (the statement keeps its error).
bool selectRevenueLines(const RevenueProfitSelection& sel, std::vector<RevenueLine>& lines);

// Profit and margin (percent of the charge, two places); both 0 when the charge is 0.
struct Profit {
  Decimal amount, margin;
};
Profit profitOf(const Decimal& charge, const Decimal& cost);

// The layout and the printing of the lines (with subtotals and the report total) and
// their export when `out` is open.
class RevenueProfitPrinter {
 public:
  RevenueProfitPrinter();
  // The layout's bands read this object: a copy would leave them reading the original.
  RevenueProfitPrinter(const RevenueProfitPrinter&) = delete;
  RevenueProfitPrinter& operator=(const RevenueProfitPrinter&) = delete;
  // The driver mode's export carries the driver code as a number.
  bool byDriver = false;
  const report::ReportLayout& layout() const { return layout_; }
  void print(report::ReportEngine& engine, const std::vector<RevenueLine>& lines, AnalysisExport* out);

 private:
  void finishGroup(report::ReportEngine& engine, AnalysisExport* out);
  report::ReportLayout layout_;
  // What the bands show.
  std::string code_, name_, service_;
  Decimal charge_, cost_, profit_, margin_;
  long long jobs_ = 0;
  Decimal subCharge_, subCost_, totCharge_, totCost_;
  long long subJobs_ = 0, totJobs_ = 0;
  std::uint32_t groupFirstRow_ = 0;
};

void PrintRevenueProfit();

}  // namespace vok::accounts

inline void PRINTREVENUEPROFIT() { vok::accounts::PrintRevenueProfit(); }
