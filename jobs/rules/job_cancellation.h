#pragma once
// A job cancelled or deleted by any road (the desktop job forms, the client and booking
// portals) is never lost without trace: it is copied into the cancelled jobs (INV_CAN)
// with who cancelled it and why, and every row it had under its number goes with it (its
// job events too, so that no notice of a cancelled job goes out). Both write inside the
// caller's unit of work, which also deletes the job row, and answer false at the first
// row the database refuses (the work then stops and is undone).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/tables/inv.h"
#include "platform/table/table_meta.h"

namespace vok::jobrules {

// Copies the job into the INV_CAN buffer by field names. False, with the names of the
// fields in `unfit`, when a value does not fit its cancelled-jobs column.
bool copyJobToCancelled(const dict::INV_Record& job, std::string& unfit);

// The message when `unfit` names fields of the job that the cancelled jobs cannot hold.
std::string unfitText(std::uint32_t jobNo, std::string_view unfit);

// The job's INV_CAN row, cancelled by `cancelledBy` for `reason`. False when a value does
// not fit (its fields in `unfit`) or the database refused the row (`unfit` empty).
bool writeCancellation(const dict::INV_Record& job, std::string_view cancelledBy, std::string_view reason,
                       std::string& unfit);

// A table that holds rows of one job, and its field that carries the job's number.
// `keptByDelete`: the relation restricts the job's delete (driver lines, a carrier's quote
// and invoices): a stored job that has such rows is not cancelled, so a cancellation never
// removes them; a new job given up does.
struct JobRowTable {
  const table::TableMeta* table;
  int jobField;
  bool keptByDelete;
};

// The tables of the job's own rows, read from the job table's relations in the
// dictionary: those that tie their rows to the job's number. The job's client (a child
// registration) is a look-up, not the job's; the cancelled copy (INV_CAN) is no relation
// of the job and is never emptied.
const std::vector<JobRowTable>& jobRowTables();

// Removes the rows under a cancelled job's number from jobRowTables(), all but those a
// restricting relation keeps (whose rows refuse the job's delete), and the lines of drivers
// who do not hold the job (job_holders.h). False at the first table the database refuses.
bool removeCancelledJobsRows(std::uint32_t jobNo);

// Removes every row under the number of a new job given up (never stored) from
// jobRowTables(): it leaves nothing of it, so the number can be given out again.
bool removeNewJobsRows(std::uint32_t jobNo);

}  // namespace vok::jobrules
