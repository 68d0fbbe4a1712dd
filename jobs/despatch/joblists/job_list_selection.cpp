/*
 * Turns what the operator chose for the main jobs list into a row condition and a button state,
 * without touching the window or the database. The status text picks a row of a rule table;
 * client, dates and branch then narrow the condition further. Both entry points also write back
 * into the selection they are given, so fields bound to it show the values really used.
 */
#include "jobs/despatch/joblists/job_list_selection.h"

#include <array>

#include "platform/base/text_util.h"

namespace vok::despatch {

namespace {

using dict::INV_Record;
using Jobs = table::Where<INV_Record>;

struct StatusRule {
  std::string_view status;
  std::string_view statusIs;  // the status of the jobs listed ("": operations)
  // For "All Jobs" this is true with `statusIs` "Q", so the list takes the jobs whose STATUS is
  // not 'Q'.
  bool allButIt;              // every status but `statusIs`
  bool moveShown;
  std::string_view moveText;
  bool quoteShown;
};

constexpr std::array<StatusRule, 5> kStatusRules{{
    {"Operations", "", false, true, "Move Job to Accounts", false},
    {"Accounts", "A", false, true, "Move Job to Operations", false},
    {"Billed", "B", false, false, "Move Job to Accounts", false},
    {"Quotes", "Q", false, false, "Move Job to Accounts", true},
    {"All Jobs", "Q", true, false, "Move Job to Accounts", false},
}};

// Null for a text outside the table: mainJobsCondition then adds no status condition and leaves
// the buttons at their defaults.
const StatusRule* ruleOf(std::string_view status) {
  const std::string s = clip(status);
  for (const auto& r : kStatusRules)
    if (r.status == s) return &r;
  return nullptr;
}

Jobs statusCondition(const StatusRule& r) {
  return r.allButIt ? table::ne(&INV_Record::STATUS, r.statusIs) : table::eq(&INV_Record::STATUS, r.statusIs);
}

// Jobs without a branch belong to every branch; a blank SEL_BRANCH shows only those.
void addBranch(MainJobsCondition& c, const MainJobsSelection& sel) {
  c.rows = c.rows && table::in(&INV_Record::BRANCH, {std::string(), clip(sel.branch)});
}

}  // namespace

MainJobsCondition initialMainJobsCondition(MainJobsSelection& sel, bool multiBranch,
                                           std::string_view loginBranch) {
  MainJobsCondition c;
  // The status in `sel` is not read here; the first list is operations whatever it holds.
  c.rows = table::eq(&INV_Record::STATUS, "");
  if (multiBranch) {
    if (!clip(loginBranch).empty()) sel.branch = clip(loginBranch);
    addBranch(c, sel);
  }
  c.buttons.moveShown = true;
  return c;
}

MainJobsCondition mainJobsCondition(MainJobsSelection& sel, bool multiBranch, std::string_view loginBranch) {
  MainJobsCondition c;
  // After these two lines the dates are both set or both empty, which is why the tests below look
  // at `from` alone.
  if (sel.from.empty()) sel.from = sel.to;
  if (sel.to.empty()) sel.to = sel.from;
  if (!clip(loginBranch).empty()) sel.branch = clip(loginBranch);

  const StatusRule* rule = ruleOf(sel.status);
  if (rule) c.buttons = {rule->moveShown, std::string(rule->moveText), rule->quoteShown};

  // The buttons were set above from the status chosen, not from the status of the job this number
  // finds.
  if (sel.jobNo != 0) {
    c.rows = table::eq(&INV_Record::JOB_NO, sel.jobNo);
  } else {
    if (!clip(sel.client).empty()) c.rows = c.rows && table::eq(&INV_Record::CLIENT_CODE, clip(sel.client));
    if (!sel.from.empty())
      c.rows =
          c.rows && table::ge(&INV_Record::JOB_DATE, sel.from) && table::le(&INV_Record::JOB_DATE, sel.to);
    if (rule) c.rows = c.rows && statusCondition(*rule);
    const std::string s = clip(sel.status);
    // Leaves before the branch is added, so `rows` stays empty, while the buttons for the chosen
    // status are already in the result.
    if ((s == "All Jobs" || s == "Billed") && clip(sel.client).empty() && sel.from.empty()) {
      c.needsClientOrDates = true;
      c.rows = {};
      return c;
    }
  }
  if (multiBranch) addBranch(c, sel);
  return c;
}

}  // namespace vok::despatch
