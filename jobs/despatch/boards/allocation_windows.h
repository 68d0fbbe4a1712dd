#pragma once
// The despatcher's allocation windows, opened from the unallocated-jobs boards on the
// board's thread. Each closes after OK or Cancel and leaves its response in
// GLOBALRESPONSE; every OK sends a refresh notice to the running desktop copies.
#include <cstdint>

// "Allocate Job to Driver" (exported as ALLOCATEJOB): gives job `jobNo` to one driver,
// proposing the driver the job is pre-allocated to. Checks that the driver is logged on
// for the job date (offering to log the driver on) and warns when the driver's device
// is not logged on. Does not open when the job cannot be read.
void AllocateJob(std::uint32_t jobNo);
inline void ALLOCATEJOB(std::uint32_t jobNo) { AllocateJob(jobNo); }

// "Pre-Allocate Job to Driver" (exported as PREALLOCATEJOB): marks the job in the INV
// buffer (the board's selected job) for a driver, or clears the mark with driver 0. The
// mark does not despatch the job. `jobNo` is not used: the buffer's job is.
void PreAllocateJob(std::uint32_t jobNo);
inline void PREALLOCATEJOB(std::uint32_t jobNo) { PreAllocateJob(jobNo); }

// "Allocate Pre-Allocated Jobs to Driver" (exported as ALLOCATEPREALLOCATED): despatches
// every job marked for one driver whose date the driver is logged on for, in one
// transaction.
void AllocatePreAllocated();
inline void ALLOCATEPREALLOCATED() { AllocatePreAllocated(); }
