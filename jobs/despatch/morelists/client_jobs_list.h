#pragma once
// The jobs of one client ("Jobs File"), opened by the client form with the client's code
// and run on the caller's thread; and the selection behind its "Get Records".
#include <cstdint>
#include <string>
#include <string_view>

#include "dictionary/reads/inv.h"
#include "platform/base/date_time.h"
#include "platform/table/row_query.h"

// The client's jobs in the standard edition (export BROWSEINVCLIENT_STD): opens on the
// jobs in accounts; the job form for Add, Edit and Delete. Asks no right.
void BrowseINVclient_STD(std::string_view clientCode);
// The site edition's (export BROWSEINVCLIENT_ZENTA, "Jobs File (ZENTA)"): the
// cross-reference job number instead of the document flags, consignment note and GST;
// opens the site job form.
void BrowseINVclient_ZENTA(std::string_view clientCode);

namespace vok::despatch {

// SEL_STATUS: "Operations", "Accounts", "Billed" or "All".
struct ClientJobsSelection {
  std::string status = "Accounts";
  Date from, to;  // job date range, empty: none
  std::uint32_t jobNo = 0;
};

// The conditions of a job list's "Get Records" over the rows of `Record` (a table with
// JOB_NO and JOB_DATE): a single given date stands for that day (the selection takes it
// at both ends); a job number finds that job alone; otherwise `owner` (whose rows the
// list shows) with the date range and `status`, the condition of the status chosen.
template <class Record>
table::Where<Record> selectionWhere(table::Where<Record> owner, Date& from, Date& to, std::uint32_t jobNo,
                                    const table::Where<Record>& status) {
  if (from.empty()) from = to;
  if (to.empty()) to = from;
  if (jobNo != 0) return table::eq(&Record::JOB_NO, jobNo);
  table::Where<Record> w = std::move(owner);
  if (!from.empty()) w = w && table::ge(&Record::JOB_DATE, from) && table::le(&Record::JOB_DATE, to);
  return w && status;
}

// The first condition: the client's jobs in accounts.
table::Where<dict::INV_Record> initialClientJobsWhere(std::string_view clientCode);

// "Get Records": a single given date stands for that day; a job number finds the job
// whatever its client, status or date.
table::Where<dict::INV_Record> clientJobsWhere(std::string_view clientCode, ClientJobsSelection& sel);

}  // namespace vok::despatch
