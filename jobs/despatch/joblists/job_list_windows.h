#pragma once
// The job lists of the despatch side, each run on the caller's thread.

// "Jobs File": the office's main list of jobs in the standard edition (export
// BROWSEINVMAIN_STD), with the job form, the quote print and the move between
// operations and accounts.
void BrowseINVmain_STD();
