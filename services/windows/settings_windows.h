#pragma once
// The editors of two of the system's name/value tables, shared by the desktop and the
// utilities program:
//   - `BrowseCOUNTERS` ("Counters File"), exported as BROWSECOUNTERS, with its form
//     `UpdateCOUNTERS`; rights "Access|Access" under "BrowseCOUNTERS": the second one
//     lets the operator add, change and delete. The form sends "|COUNTERS|".
//   - `BrowseSYSTABLE` ("System Parameters (SYSTABLE)"), exported as BROWSESYSTABLE: the
//     named settings, searchable by any part of name or value, with its form
//     `UpdateSYSTABLE`, which sends "|SYSTABLE|". Secret settings (FTP and SMTP
//     passwords and the like, secret_settings.h) show a mask in the list and a password
//     entry in the form.
// Each form runs on its list's thread with GLOBALREQUEST 1 add, 2 change, 3 delete,
// 6 view and the row in the table's buffer.
void BrowseCOUNTERS();
void UpdateCOUNTERS();
void BrowseSYSTABLE();
void UpdateSYSTABLE();

inline void BROWSECOUNTERS() { ::BrowseCOUNTERS(); }
inline void BROWSESYSTABLE() { ::BrowseSYSTABLE(); }
