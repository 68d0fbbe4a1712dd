#include "jobs/subrecords/container_filter.h"

#include "platform/base/text_util.h"

namespace vok::jobs {

namespace {

class ClauseBuilder {
 public:
  // Each condition starts with a blank; conditions after the first are joined by AND.
  void add(std::string condition, std::vector<db::Param> values = {}) {
    if (!filter_.where.empty()) filter_.where += " AND";
    filter_.where += clip(condition);
    for (auto& v : values) filter_.params.push_back(std::move(v));
  }
  ContainerFilter take() { return std::move(filter_); }

 private:
  ContainerFilter filter_;
};

}  // namespace

ContainerFilter openingContainerFilter(Date today) {
  return {
      "CONT.DOCS_RECEIVED_DATE IS NULL OR (CONT.DATE_AT_CLIENT IS NULL AND CONT.FIRST_AVAILABLE_DATE <= ?)",
      {today.toSql()}};
}

ContainerFilter buildContainerFilter(ContainerSelection& s, Date today) {
  ClauseBuilder clause;
  if (clip(s.impExp) != "ALL") clause.add(" CONT.IMP_EXP = ?", {clip(s.impExp)});
  if (clip(s.fclLcl) != "ALL") clause.add(" CONT.FCL_LCL = ?", {clip(s.fclLcl)});
  if (s.noDocs && s.availableNow)
    clause.add(
        " (CONT.DOCS_RECEIVED_DATE IS NULL OR    (CONT.DATE_AT_CLIENT IS NULL AND "
        "CONT.FIRST_AVAILABLE_DATE <= ?))",
        {today.toSql()});
  else if (s.noDocs)
    clause.add(" CONT.DOCS_RECEIVED_DATE IS NULL");
  else if (s.availableNow)
    clause.add(" CONT.DATE_AT_CLIENT IS NULL AND CONT.FIRST_AVAILABLE_DATE <= ?", {today.toSql()});
  if (!s.availableFrom.empty() || !s.availableTo.empty()) {
    if (s.availableTo.empty()) s.availableTo = today;
    if (s.availableFrom.empty()) s.availableFrom = Date::fromYmd(2001, 1, 1);
    clause.add(
        " CONT.DATE_AT_CLIENT IS NULL AND CONT.FIRST_AVAILABLE_DATE >= ? AND CONT.LAST_AVAILABLE_DATE <= ?",
        {s.availableFrom.toSql(), s.availableTo.toSql()});
  }
  return clause.take();
}

}  // namespace vok::jobs
