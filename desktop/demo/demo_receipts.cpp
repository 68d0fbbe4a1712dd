// The demonstration company's receivables: payments from two clients and a credit note,
// each posted to its client by the receivables posting (so the balances move as the
// office's own entries move them), left on account for the office to allocate.
#include "accounts/receivables/posting.h"
#include "desktop/demo/demo_data.h"
#include "desktop/demo/demo_steps.h"
#include "dictionary/tables/pcjfile.h"
#include "services/settings/counters.h"

namespace vok::demo {

bool writeReceipts(const DemoDates& dates, std::string& problem) {
  for (const auto& entry : data::kReceivables) {
    dict::PCJFILE_Record row{};
    row.REC_NO = GET_NEXT_NUMBER("PCJ");
    if (row.REC_NO == 0) {
      problem = "receivables: no entry number could be had";
      return false;
    }
    row.CLIENT_CODE = entry.client;
    row.TYPE = entry.type;
    row.TRAN_DATE = dates.today - entry.daysAgo;
    row.REFERENCE = entry.reference;
    row.DETAILS = entry.details;
    row.AMOUNT = amount(entry.amount);
    row.BANK_DEPOSIT = entry.deposit;
    const pcj::Result posted = pcj::postEntry(row, true, nullptr);
    if (!posted) {
      problem = std::string("receivables entry ") + entry.reference + ": " + posted.stepMessage + " " +
                posted.message;
      return false;
    }
  }
  return true;
}

}  // namespace vok::demo
