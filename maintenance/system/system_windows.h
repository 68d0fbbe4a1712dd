#pragma once
// The company's own records, kept by hand from the desktop menu:
//   - `UpdateCONTROL` ("Control Record"), exported as UPDATECONTROL: the single CONTROL
//     row (REC_NO 1, created blank when missing), edited on six tabs and written back
//     whole on OK; rights "Access|Update" under "UpdateCONTROL".
//   - `BrowseBRANCHES` ("Valid Branch Codes"), exported as BROWSEBRANCHES, with its form
//     `UpdateBRANCHES` ("Branch Record"; a new branch starts as a copy of the company
//     data of the control record); the form sends "|BRANCHES|", the list listens to it.
//   - the counter and system parameter editors, shared with the utilities program
//     (services/windows/settings_windows.h).
// The lists start from the desktop menu on threads of their own; each form runs on its
// list's thread with GLOBALREQUEST 1 add, 2 change, 3 delete, 6 view and the row in the
// table's buffer.
#include "services/windows/settings_windows.h"

void UpdateCONTROL();
void BrowseBRANCHES();
void UpdateBRANCHES();

inline void UPDATECONTROL() { UpdateCONTROL(); }
inline void BROWSEBRANCHES() { BrowseBRANCHES(); }
