#pragma once
// The stages of a job, each read from its stored row in one place. A job is booked
// (in operations, not yet taken by despatch), despatched (allocated to a driver, or held
// by a driver line), picked up, delivered, in accounts, billed, a quote, or cancelled (its
// row moved to the cancelled jobs, so no row is left to read).
//
// Billed: the invoice run sets DATE_BILLED and INVOICE_BILLED, the client period end
// sets STATUS 'B' as well, and the job forms treat 'P' like 'B'. Any of them bills it.
#include <cstdint>
#include <string_view>

#include "dictionary/tables/inv.h"

namespace vok::jobrules {

bool isQuote(const dict::INV_Record& job);
bool isBilled(const dict::INV_Record& job);
// Moved to accounts and not billed yet (any status other than blank and 'Q' that is not a
// billing status also closes the job to operations).
bool isInAccounts(const dict::INV_Record& job);
// In operations: blank status and not billed.
bool isInOperations(const dict::INV_Record& job);
bool isDelivered(const dict::INV_Record& job);
bool isPickedUp(const dict::INV_Record& job);
// Allocated to a driver (the despatch stamp) or held by a driver (`driverLine`: a driver
// holds it, job_holders.h): the desktop's driver-line form adds a driver to a job without
// stamping its despatch and sends nothing to his device, yet the job is his all the same.
// The line of a driver who does not hold the job (handed over from, or only sent a
// message) despatches nothing. A pre-allocation mark alone is not a despatch: nothing was
// sent (a job given back as unreachable carries one).
bool isDespatched(const dict::INV_Record& job, bool driverLine);
// Handed to an agent (a partner carrier), who records its milestones.
bool isAgentJob(const dict::INV_Record& job);

enum class Stage : std::uint8_t {
  Booked,
  Despatched,
  PickedUp,
  Delivered,
  InAccounts,
  Billed,
  Quote,
  Cancelled
};

// The one stage of a stored job: the furthest its row has reached, a job a driver holds
// (`driverLine`) despatched at least. The roads read both under the job's lock
// (jobrules::checkLocked, storedStage).
Stage stageOf(const dict::INV_Record& job, bool driverLine);

std::string_view stageName(Stage stage);  // "booked", "despatched", ...

}  // namespace vok::jobrules
