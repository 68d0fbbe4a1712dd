#pragma once
// The job lists of the despatch side, each run on the caller's thread.

// "Jobs File": the office's main list of jobs in the standard edition (export
// BROWSEINVMAIN_STD), with the job form, the quote print and the move between
// operations and accounts.
void BrowseINVmain_STD();
// The site edition's main lists ("Jobs File (ZENTA)"): the full one with charges, cost
// and the move, and the short one without money or move, which opens the short form.
void BrowseINVmain_ZENTA();
void BrowseINVmain_ZENTA_short();
