#pragma once
// What the listing documents share: the branch choice of their selection windows and the
// column helpers of their bands.
#include <string>
#include <vector>

#include "dictionary/tables/inv_addc.h"
#include "dictionary/tables/inv_foj.h"
#include "platform/base/date.h"
#include "platform/report/report_layout.h"
#include "platform/ui/patterns/file_drop.h"
#include "platform/ui/window.h"
#include "services/reporting/report_selection.h"

namespace vok::documents {

// "Branch": a drop list of the branches in company order. Hidden unless the company
// works with several branches; an operator tied to a branch starts on it and cannot
// choose another. Installs the selection's `defaults`, `opened` and `fieldEvent`.
class BranchChoice {
 public:
  BranchChoice(ui::Window& w, report::ReportSelection& sel, std::string& branch);
  // The branch to report on: the operator's own when tied to one, none on a
  // single-branch company.
  std::string chosen() const;

 private:
  std::string& branch_;
  std::string loginBranch_;
  ui::Control& list_;
  ui::FileDrop drop_;
};

// Text cut at `n` characters.
std::string cut(std::string text, std::size_t n);
// A listing's page header: "Date:" and today, the company name (CONTROL buffer), "Page:",
// the title, and the column headings under it with a rule. Answers the height.
struct Column {
  double x, w;
  const char* heading;
  report::Align align = report::Align::Left;
};
// `title` is read at print time and must outlive the report.
double listingHeader(report::Band& header, double width, const std::string& title,
                     std::initializer_list<Column> columns);

// A job's legs in position order and its additional charges in line order, read into
// records of their own (the thread's buffers are left as they were); none when the read
// fails.
std::vector<dict::INV_FOJ_Record> jobLegs(std::uint32_t jobNo);
std::vector<dict::INV_ADDC_Record> jobExtras(std::uint32_t jobNo);

}  // namespace vok::documents
