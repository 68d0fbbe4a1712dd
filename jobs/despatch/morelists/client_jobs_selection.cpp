#include "jobs/despatch/morelists/client_jobs_list.h"
#include "platform/base/text_util.h"

namespace vok::despatch {

namespace {

using dict::INV_Record;
using Jobs = table::Where<INV_Record>;

// A quote ('Q') is no job of the client's: no choice lists it. An unknown choice adds nothing.
Jobs clientStatusCondition(std::string_view status) {
  const std::string chosen = clip(status);
  if (chosen == "Accounts") return table::eq(&INV_Record::STATUS, "A");
  if (chosen == "Operations") return table::eq(&INV_Record::STATUS, "");
  if (chosen == "Billed") return table::eq(&INV_Record::STATUS, "B");
  if (chosen == "All") return table::ne(&INV_Record::STATUS, "Q");
  return {};
}

}  // namespace

Jobs initialClientJobsWhere(std::string_view clientCode) {
  return table::eq(&INV_Record::CLIENT_CODE, clip(clientCode)) && table::eq(&INV_Record::STATUS, "A");
}

Jobs clientJobsWhere(std::string_view clientCode, ClientJobsSelection& sel) {
  return selectionWhere(table::eq(&INV_Record::CLIENT_CODE, clip(clientCode)), sel.from, sel.to, sel.jobNo,
                        clientStatusCondition(sel.status));
}

}  // namespace vok::despatch
