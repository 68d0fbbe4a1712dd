#pragma once
// Moving one job between operations (STATUS blank) and accounts (STATUS 'A'), keeping
// the client's running balances and last-sale date in step; a cash job never touches
// the balances. Each move tells the operator by message windows and returns nothing.
#include <cstdint>

// The job in the INV buffer to accounts: refused for a job dated after today, and where
// the job's rules keep the desk from moving it (billed, cancelled), in their words.
void MoveJobToAccts();
// The job in the INV buffer back to operations, after the operator's Yes: refused where
// the job's rules keep the desk from moving it (billed, cancelled), in their words.
void MoveJobToOps();

namespace vok::despatch {

// The Move button of the main job lists: job `jobNo` is read again and, by the status it
// has now, moved to accounts or back, or its quote printed ('Q'); other states are left.
// False when the job no longer exists (nothing done).
bool moveJobBetweenOpsAndAccts(std::uint32_t jobNo);

}  // namespace vok::despatch
