#pragma once
// A job cancelled or deleted by any road (the desktop job forms, the client and booking
// portals) is never lost without trace: it is copied into the cancelled jobs (INV_CAN)
// with who cancelled it and why, and the rows it had under its number go with it. Both
// write inside the caller's unit of work, which also deletes the job row, and answer
// false at the first row the database refuses (the work then stops and is undone).
#include <cstdint>
#include <string>
#include <string_view>

#include "dictionary/tables/inv.h"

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

// The rows a cancelled job leaves under its number: its extra charges, audit rows,
// drivers, shipment lines, legs, notes, containers and pack IDs.
bool removeCancelledJobsRows(std::uint32_t jobNo);

}  // namespace vok::jobrules
