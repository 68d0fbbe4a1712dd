#pragma once
// "MYOB Invoice Interface File Creation": the period's client statements as MYOB's
// invoice import file, one for the clients without a branch and one per branch in the
// branch's sub-folder, with a printed list of what was exported.

void MYOB_INV_DUMP();
