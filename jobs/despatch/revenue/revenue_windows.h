#pragma once
// The revenue tools' windows (vokinv), each started from the desktop menu on a thread of
// its own. Both ask the rights "Access" (opens the window) and "Allowed" (shows OK), run
// once on OK and close by themselves.

// "Split Job Revenue to Drivers": re-splits the revenue of every job of a date range,
// optionally of one branch (an operator bound to a branch: only that branch).
void SplitJobRevenueRangeOfJobs();

// "Clean Orphaned Job Driver records": deletes the driver lines of jobs that no longer
// exist.
void CleanInvDrivTable();
