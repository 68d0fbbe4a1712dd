/*
 * Supplies the parts that the listings have in common: a branch filter for their selection
 * windows, a standard page header, and ordered reads of a job's lines. The branch filter is set up
 * before the selection runs, works through the callbacks it installs, and is asked for its result
 * when the operator prints.
 */
#include "accounts/documents/document_support.h"

#include "dictionary/library/glo.h"
#include "dictionary/reads/inv_addc.h"
#include "dictionary/reads/inv_foj.h"
#include "dictionary/tables/branches.h"
#include "dictionary/tables/control.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/ui/patterns/criteria_fields.h"

namespace vok::documents {

using report::Align;
using report::Font;

namespace {

ui::Control& declareBranch(ui::Window& w, std::string& branch) {
  ui::Control& list = ui::CriteriaFields(w).entry(
      ui::Criterion::dropList("BranchPrompt", "Branch", "SEL_BRANCH", ui::Binding::local(branch, 3)));
  list.picture = "@s3";
  return list;
}

}  // namespace

// Members initialise in declaration order, so the list control exists before `drop_` takes it. The
// callbacks hold `this` and the window, so both must stay in place until the selection has
// finished.
BranchChoice::BranchChoice(ui::Window& w, report::ReportSelection& sel, std::string& branch)
    : branch_(branch),
      loginBranch_(GLO.LOGIN_BRANCH.clip()),
      list_(declareBranch(w, branch)),
      drop_(list_, ACCESS_BRANCHES, dict::BRANCHES_Record::COMPANY_KEY, "BRANCH") {
  sel.defaults = [this, &w] {
    if (!(GLO.MULTI_BRANCH == "Y")) {
      w.hide(w["BranchPrompt"]);
      w.hide(list_);
    } else if (!loginBranch_.empty()) {
      branch_ = loginBranch_;
    }
  };
  sel.opened = [this, &sel] { drop_.attach(sel); };
  // This is how a tied operator is held to one branch: an event on the list puts the login branch
  // back and redraws it.
  sel.fieldEvent = [this, &w](const ui::Event& e) {
    if (e.control == list_.id && !loginBranch_.empty()) {
      branch_ = loginBranch_;
      w.display(list_);
    }
  };
}

// Decides from the login branch again instead of relying on the control. An empty answer means no
// branch filter.
std::string BranchChoice::chosen() const {
  if (!(GLO.MULTI_BRANCH == "Y")) return {};
  return loginBranch_.empty() ? clip(branch_) : loginBranch_;
}

// `n` counts bytes, and shorter text comes back unchanged.
std::string cut(std::string text, std::size_t n) {
  if (text.size() > n) text.resize(n);
  return text;
}

double listingHeader(report::Band& h, double width, const std::string& title,
                     std::initializer_list<Column> columns) {
  const Font body{"Arial", 8}, bold{"Arial", 8, true};
  h.text(0, 0, "Date:", body)
      .computed(
          28, 0, 90, [] { return formatDate(Date::today(), "@d8"); }, body);
  // The side margins of 130 keep the centred name clear of the date and page number: at width 523
  // it runs from 130 to 393, and "Page:" starts at 443.
  h.computed(
      130, 0, width - 260, [] { return cut(CONTROL.COY_NAME.clip(), 40); }, Font{"Arial", 11, true},
      Align::Centre);
  h.text(width - 80, 0, "Page:", body).pageNumber(width - 50, 0, 50, body, Align::Right);
  h.computed(
      60, 16, width - 120, [&title] { return title; }, Font{"Arial", 10, true}, Align::Centre);
  for (const Column& c : columns) h.text(c.x, 34, c.heading, bold, c.w, c.align);
  h.line(0, 46, width, 46);
  h.height = 50;
  return h.height;
}

namespace {

// `Order` is deduced separately, so the sort column may have a different type in each record.
template <class Record, class Order>
std::vector<Record> linesOfJob(std::uint32_t jobNo, Order Record::*order) {
  table::Rows<Record> rows;
  rows.where(table::eq(&Record::JOB_NO, jobNo)).orderBy(order);
  std::vector<Record> out;
  for (Record r; rows.next(r);) out.push_back(r);
  return out;
}

}  // namespace

std::vector<dict::INV_FOJ_Record> jobLegs(std::uint32_t jobNo) {
  return linesOfJob(jobNo, &dict::INV_FOJ_Record::POSITION);
}

std::vector<dict::INV_ADDC_Record> jobExtras(std::uint32_t jobNo) {
  return linesOfJob(jobNo, &dict::INV_ADDC_Record::LINE_NO);
}

}  // namespace vok::documents
