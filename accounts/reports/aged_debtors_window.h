#pragma once
// What the two aged debtors ledgers share: the criteria on their progress window, the
// client select and the split by branch.
#include <array>
#include <string>
#include <vector>

#include "platform/base/date.h"
#include "platform/base/dec_field.h"
#include "platform/db/param.h"
#include "services/reporting/report_run.h"

namespace vok::accounts::aged {

struct Criteria {
  std::string fromClient, toClient, branch;
  std::uint8_t splitBranches = 0;
  std::uint8_t preview = 1;
  Date reportDate = Date::today();
};

// Declares the client range, branch, split and preview controls on the window.
void declareCriteria(ui::Window& w, Criteria& c);

// The client select: the code range, then the optional extra condition and the branch;
// by branch first when splitting.
struct ClientSelect {
  std::string sql;
  std::vector<db::Param> params;
};
// `columns`: the client columns the report prints and ages (a narrow select reads
// faster than every column of the wide client row).
ClientSelect clientSelect(const Criteria& c, const std::string& billingPeriod, const std::string& columns);

// The split by branch: when a client of another branch comes, the report's totals of the
// branch just finished print (`closeBranch`), the page header takes the new branch's
// company name and a new page begins.
class BranchSplit {
 public:
  BranchSplit(report::ReportRun& run, bool on, std::function<void()> closeBranch)
      : run_(run), on_(on), closeBranch_(std::move(closeBranch)) {}
  void take(const std::string& clientBranch);

 private:
  report::ReportRun& run_;
  bool on_;
  std::function<void()> closeBranch_;
  bool first_ = true;
  std::string branch_;
};

}  // namespace vok::accounts::aged
