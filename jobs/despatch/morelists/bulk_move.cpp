#include "jobs/despatch/morelists/bulk_move.h"

#include <cstdint>
#include <vector>

#include "dictionary/reads/inv.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/inv_driv.h"
#include "jobs/despatch/joblists/job_move.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/table/row_read.h"
#include "platform/ui/message_window.h"
#include "services/settings/settings_access.h"

using namespace vok::ui;

namespace vok::despatch {

namespace {

// Whether the job's client can be read; tells the operator when it cannot.
bool clientReadable() {
  const std::string jobNo = std::to_string(INV.JOB_NO);
  const table::RowRead client =
      table::rowExists(ACCESS_CUSTFILE, dict::CUSTFILE_Record::CODE_KEY, {INV.CLIENT_CODE.clip()});
  if (client.failed) {
    message("SQL statement to get client for job number " + jobNo + " failed.", "Error", Icon::Error);
    return false;
  }
  if (!client.found) {
    message("Cannot read client account " + INV.CLIENT_CODE.clip() + " for job number " + jobNo, "Error",
            Icon::Error);
    return false;
  }
  return true;
}

bool hasDriver(std::uint32_t jobNo) {
  // holding-check: allowed (pay: a job is billed once it has a line to pay)
  return table::rowExists(ACCESS_INV_DRIV, dict::INV_DRIV_Record::JOB_NO_KEY, {jobNo}).found;
}

// The job in INV is ready for billing by the run's rules.
bool readyForBilling(const BulkMove& run, bool podRequired, bool completedRequired) {
  if (INV.INV_CHG.value().isZero() && !run.zeroPriced) return false;
  if (podRequired && INV.POD_NAME.clip().empty()) return false;
  if (completedRequired && INV.DATE_DELIVERED.empty()) return false;
  return hasDriver(INV.JOB_NO);
}

}  // namespace

Date latestTransferDate() {
  Date latest = Date::today();
  for (Date periodEnd : {CONTROL.NEXT_PEND_W, CONTROL.NEXT_PEND_F, CONTROL.NEXT_PEND_M})
    if (!periodEnd.empty() && periodEnd < latest) latest = periodEnd;
  return latest;
}

bool podRequiredForBilling() {
  const std::string option = sub(upper(clip(GET_CONFIG_VALUE("POD REQUIRED FOR BILLING"))), 1, 3);
  return option == "Y" || option == "YES";
}

bool completedDateRequiredForBilling() {
  return sub(upper(GET_CONFIG_VALUE("COMPLETED DATE REQUIRED FOR BILLING")), 1, 1) == "Y";
}

bool bulkMoveToAccounts(BulkMove run, const std::function<void(const std::string&)>& progress) {
  if (run.toDate > latestTransferDate()) run.toDate = latestTransferDate();
  const bool podRequired = podRequiredForBilling();
  const bool completedRequired = completedDateRequiredForBilling();

  std::string sql = "SELECT JOB_NO FROM inv WHERE STATUS = '' AND JOB_DATE <= ?";
  std::vector<db::Param> params{run.toDate.toSql()};
  if (!clip(run.client).empty()) {
    sql += " AND CLIENT_CODE = ?";
    params.emplace_back(clip(run.client));
  }
  std::vector<std::uint32_t> candidates;
  {
    db::Statement st;
    if (!st.run(sql + " ORDER BY JOB_NO", params)) {
      message("SQL statement for selecting jobs failed.", "Error", Icon::Error);
      return false;
    }
    while (st.fetch())
      candidates.push_back(static_cast<std::uint32_t>(db::integerOf(st, "JOB_NO").value_or(0)));
  }

  for (std::uint32_t jobNo : candidates) {
    // Read again as it stands now: another operator may have moved it meanwhile.
    if (!dict::readRow(INV, jobNo) || !INV.STATUS.clip().empty()) continue;
    if (!readyForBilling(run, podRequired, completedRequired)) continue;
    if (progress) progress(INV.CLIENT_CODE.clip() + " " + formatDate(INV.JOB_DATE, "@D5-"));
    if (!clientReadable()) continue;
    // The one-job move: the reprint warning, then the status and the client's balances
    // (a cash job only its last sale) in one transaction.
    MoveJobToAccts();
  }
  return true;
}

}  // namespace vok::despatch
