#pragma once
// The despatcher's boards (vokinv), each run on the caller's thread.

// "Unallocated Jobs" (exported as BROWSEINVUNALLOCATED_STD): the standard edition's
// self-refreshing list of the operations jobs not yet despatched, filtered by channel,
// date, ready time and branch, with overdue jobs coloured; allocates and pre-allocates
// jobs, despatches a driver's pre-allocated jobs and opens the job form. Its timer
// re-reads the list every minute and watches the device message server's heartbeat.
void BrowseINVunallocated_STD();
inline void BROWSEINVUNALLOCATED_STD() { BrowseINVunallocated_STD(); }

// "Unallocated Jobs (ZENTA)" (BROWSEINVUNALLOCATED_ZENTA): the site edition's board,
// filtered by job class, type, what is still missing and date; re-read by its timer
// only when the matching jobs changed; opens the site job form.
void BrowseINVunallocated_ZENTA();
inline void BROWSEINVUNALLOCATED_ZENTA() { BrowseINVunallocated_ZENTA(); }

namespace vok::despatch {

// The site board's timer period (40 seconds), and the board with another period.
inline constexpr int kSiteUnallocatedBoardTimer = 4000;
void runSiteUnallocatedBoard(int timerHundredths);

// The board's timer period in hundredths of a second.
inline constexpr int kUnallocatedBoardTimer = 6000;

// The board with another timer period (a shorter one lets a headless run see the
// timer's refresh and heartbeat watch without waiting minutes).
void runUnallocatedBoard(int timerHundredths);

}  // namespace vok::despatch
