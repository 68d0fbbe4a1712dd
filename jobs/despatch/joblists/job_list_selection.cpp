#include "jobs/despatch/joblists/job_list_selection.h"

#include <array>

#include "platform/base/text_util.h"

namespace vok::despatch {

namespace {

struct StatusRule {
  std::string_view status;
  std::string_view condition;
  bool moveShown;
  std::string_view moveText;
  bool quoteShown;
};

constexpr std::array<StatusRule, 5> kStatusRules{{
    {"Operations", "(INV.STATUS IS NULL OR INV.STATUS = '')", true, "Move Job to Accounts", false},
    {"Accounts", "INV.STATUS = 'A'", true, "Move Job to Operations", false},
    {"Billed", "INV.STATUS = 'B'", false, "Move Job to Accounts", false},
    {"Quotes", "INV.STATUS = 'Q'", false, "Move Job to Accounts", true},
    {"All Jobs", "INV.STATUS <> 'Q'", false, "Move Job to Accounts", false},
}};

const StatusRule* ruleOf(std::string_view status) {
  const std::string s = clip(status);
  for (const auto& r : kStatusRules)
    if (r.status == s) return &r;
  return nullptr;
}

void add(MainJobsCondition& c, std::string_view condition) {
  if (!c.sql.empty()) c.sql += " AND ";
  c.sql += condition;
}

// Jobs without a branch belong to every branch; a blank SEL_BRANCH shows only those.
void addBranch(MainJobsCondition& c, const MainJobsSelection& sel) {
  add(c, "(INV.BRANCH = '' OR INV.BRANCH = ?)");
  c.params.emplace_back(clip(sel.branch));
}

}  // namespace

MainJobsCondition initialMainJobsCondition(MainJobsSelection& sel, bool multiBranch,
                                           std::string_view loginBranch) {
  MainJobsCondition c;
  add(c, "(INV.STATUS = '' OR INV.STATUS IS NULL)");
  if (multiBranch) {
    if (!clip(loginBranch).empty()) sel.branch = clip(loginBranch);
    addBranch(c, sel);
  }
  c.buttons.moveShown = true;
  return c;
}

MainJobsCondition mainJobsCondition(MainJobsSelection& sel, bool multiBranch, std::string_view loginBranch) {
  MainJobsCondition c;
  if (sel.from.empty()) sel.from = sel.to;
  if (sel.to.empty()) sel.to = sel.from;
  if (!clip(loginBranch).empty()) sel.branch = clip(loginBranch);

  const StatusRule* rule = ruleOf(sel.status);
  if (rule) c.buttons = {rule->moveShown, std::string(rule->moveText), rule->quoteShown};

  if (sel.jobNo != 0) {
    add(c, "INV.JOB_NO = ?");
    c.params.emplace_back(static_cast<long long>(sel.jobNo));
  } else {
    if (!clip(sel.client).empty()) {
      add(c, "INV.CLIENT_CODE = ?");
      c.params.emplace_back(clip(sel.client));
    }
    if (!sel.from.empty()) {
      add(c, "INV.JOB_DATE >= ? AND INV.JOB_DATE <= ?");
      c.params.emplace_back(sel.from.toSql());
      c.params.emplace_back(sel.to.toSql());
    }
    if (rule) add(c, rule->condition);
    const std::string s = clip(sel.status);
    if ((s == "All Jobs" || s == "Billed") && clip(sel.client).empty() && sel.from.empty()) {
      c.needsClientOrDates = true;
      c.sql.clear();
      c.params.clear();
      return c;
    }
  }
  if (multiBranch) addBranch(c, sel);
  return c;
}

}  // namespace vok::despatch
