/*
 * Turns the operator's criteria into controls, a client select and page breaks by branch. The
 * controls are bound to the caller's Criteria, which must outlive the window; clientSelect reads
 * it once filled, and BranchSplit is then fed the branch of each row. The split depends on the
 * select sorting by branch, so both must be given the same splitBranches choice.
 */
#include "accounts/reports/aged_debtors_window.h"

#include "accounts/reports/report_support.h"
#include "dictionary/reads/branches.h"
#include "dictionary/tables/branches.h"
#include "dictionary/tables/control.h"
#include "platform/base/text_util.h"
#include "platform/table/levels.h"
#include "platform/ui/patterns/criteria_fields.h"

namespace vok::accounts::aged {

using ui::Binding;

void declareCriteria(ui::Window& w, Criteria& c) {
  const ui::Control& range = w.group("RangeGroup", "Client Code Range");
  ui::CriteriaFields(w).entries(
      {{"FromPrompt", "From", "FR_CLIENT", Binding::local(c.fromClient, 10), "@s10"},
       {"ToPrompt", "To", "TO_CLIENT", Binding::local(c.toClient, 10), "@s10"}});
  w.string("AllNote", "leave blank to print ALL");
  inGroup(w, range, {"FromPrompt", "FR_CLIENT", "ToPrompt", "TO_CLIENT", "AllNote"});
  ui::Control& branch = ui::CriteriaFields(w).entry(
      {"BranchPrompt", "Branch Code", "BRANCH", Binding::local(c.branch, 3), "@s3"});
  branch.tip = "To print only for one Company/Branch enter the code here";
  w.check("SPLIT_BRANCHES", "Split by Branch", Binding::local(c.splitBranches), "1", "0");
  w.check("REPORT_PREVIEW", "Preview Report", Binding::local(c.preview), "1", "0");
}

ClientSelect clientSelect(const Criteria& c, const std::string& billingPeriod, const std::string& columns) {
  ClientSelect s;
  s.sql = "SELECT " + columns + " FROM custfile WHERE (CLIENT_CODE BETWEEN ? AND ?)";
  // Parameters must be added in the order of their question marks. Billing period W with a branch
  // gives four: from, to, period, branch. Both ends of the range are included.
  s.params = {clip(c.fromClient), clip(c.toClient)};
  if (!billingPeriod.empty()) {
    s.sql += " AND BILLING_PER = ?";
    s.params.emplace_back(billingPeriod);
  }
  if (!clip(c.branch).empty()) {
    s.sql += " AND BRANCH = ?";
    s.params.emplace_back(clip(c.branch));
  }
  s.sql += c.splitBranches ? " ORDER BY BRANCH, CLIENT_CODE" : " ORDER BY CLIENT_CODE";
  return s;
}

void BranchSplit::take(const std::string& clientBranch) {
  if (!on_ || (!first_ && clientBranch == branch_)) return;
  // The finished branch prints its totals before the company name changes and the page turns. For
  // rows A, A, B this happens once, at B; the caller must print the totals of B after its last
  // row.
  if (!first_) closeBranch_();
  branch_ = clientBranch;
  if (!branch_.empty() && dict::readRow(BRANCHES, branch_).found)
    CONTROL.COY_NAME = BRANCHES.COY_NAME;  // the following page headers show the branch's name
  if (!first_) run_.engine().print("STARTNEWPAGE");
  first_ = false;
}

}  // namespace vok::accounts::aged
