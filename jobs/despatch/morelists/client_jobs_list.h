#pragma once
// The jobs of one client ("Jobs File"), opened by the client form with the client's code
// and run on the caller's thread; and the selection behind its "Get Records".
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/date_time.h"
#include "platform/db/param.h"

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

struct JobListWhere {
  std::string sql;
  std::vector<db::Param> params;
};

// A status a list's selection offers, and the condition it adds to the where clause.
using StatusCondition = std::pair<std::string_view, std::string_view>;

// The where clause of a job list's "Get Records" over the rows of `alias`: a single given
// date stands for that day (the selection takes it at both ends); a job number finds
// that job alone; otherwise `owner` (whose rows the list shows) with the date range and
// the condition of the status chosen.
JobListWhere selectionWhere(std::string_view alias, JobListWhere owner, Date& from, Date& to,
                            std::uint32_t jobNo, std::string_view status,
                            std::span<const StatusCondition> conditions);

// The first where clause: the client's jobs in accounts.
JobListWhere initialClientJobsWhere(std::string_view clientCode);

// "Get Records": a single given date stands for that day; a job number finds the job
// whatever its client, status or date.
JobListWhere clientJobsWhere(std::string_view clientCode, ClientJobsSelection& sel);

}  // namespace vok::despatch
