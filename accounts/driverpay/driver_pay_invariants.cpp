/*
 * Checks the stored pay rows with four read-only queries and gathers one text per offending row.
 * Each query runs even when an earlier one was refused, and a refusal adds its error text to the
 * same list. An empty result therefore also means that the server accepted all four queries.
 */
#include "accounts/driverpay/driver_pay_invariants.h"

#include "platform/db/named_columns.h"
#include "platform/db/statement.h"

namespace vok::driverpay {

namespace {

// Adds `what` with the FAULT column of each row `sql` finds.
void collect(std::vector<std::string>& faults, const char* what, const char* sql) {
  db::Statement st;
  if (!st.run(sql)) {
    faults.push_back(std::string(what) + ": " + st.error().message);
    return;
  }
  while (st.fetch()) faults.push_back(std::string(what) + ": " + db::textOf(st, "FAULT").value_or("?"));
}

}  // namespace

std::vector<std::string> driverPayInvariantFaults() {
  std::vector<std::string> faults;
  // The left join keeps a stamped line that has no matching history row, and the null
  // h.DRIVER_CODE then picks it out. A 'P' line without a period passes.
  collect(
      faults, "paid line without its pay history",
      "SELECT CONCAT(d.JOB_NO, '/', d.DRIVER_CODE, '/', d.STATUS, '/', d.PERIOD_PAID) AS FAULT FROM inv_driv "
      "d "
      "LEFT JOIN drivhist h ON h.DRIVER_CODE = d.DRIVER_CODE AND h.PAY_PERIOD = d.PERIOD_PAID "
      "WHERE d.STATUS IN ('X', 'P') AND d.PERIOD_PAID IS NOT NULL AND h.DRIVER_CODE IS NULL");
  collect(faults, "line on a statement without a period",
          "SELECT CONCAT(JOB_NO, '/', DRIVER_CODE) AS FAULT FROM inv_driv WHERE STATUS = 'X' AND PERIOD_PAID "
          "IS NULL");
  collect(faults, "extra payment stamped without pay history",
          "SELECT CONCAT(a.REC_NO, '/', a.DRIVER_CODE) AS FAULT FROM auxpay a LEFT JOIN drivhist h ON "
          "h.DRIVER_CODE = "
          "a.DRIVER_CODE AND h.PAY_PERIOD = a.PERIOD_PAID WHERE a.PERIOD_PAID IS NOT NULL AND h.DRIVER_CODE "
          "IS NULL");
  // STATUS is not tested here, so items already closed as 'P' must have their history row too.
  collect(faults, "extra deduction stamped without pay history",
          "SELECT CONCAT(a.REC_NO, '/', a.DRIVER_CODE) AS FAULT FROM auxded a LEFT JOIN drivhist h ON "
          "h.DRIVER_CODE = "
          "a.DRIVER_CODE AND h.PAY_PERIOD = a.PERIOD_DEDUCTED WHERE a.PERIOD_DEDUCTED IS NOT NULL AND "
          "h.DRIVER_CODE IS NULL");
  return faults;
}

}  // namespace vok::driverpay
