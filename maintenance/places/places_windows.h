#pragma once
// The windows that keep the places of the system: locations (city, town or suburb) and
// the kilometre grid between their grid numbers, the common pick-up and delivery
// addresses, and the branches' time-zone offsets with their planned changes.
//
// Lists take no argument and return when they close; forms read GLOBALREQUEST (insert,
// change, delete, view) and the row from the thread's buffer of their table, and leave
// the outcome in GLOBALRESPONSE.

// The list "City/Town/Suburb File" of LOCFILE and its form (with the location's
// kilometre rows).
void BrowseLOCFILE_SQL();
void UpdateLOCFILE();
// The list "Kilometre File" of the rows that start at one location's grid number, and
// the kilometre form, which keeps the reverse pair of a saved row alike.
void BrowseDISTFILE();
void UpdateDISTFILE();
// The list "Pickup / Delivery Addresses" of PUDELADDR and its form.
void BrowsePUDELADDR();
void UpdatePUDELADDR();
// The window "Time Zones": current offsets and planned changes; its Close applies the
// changes that are due.
void BrowseTIMEZONE();
void UpdateTIMEZONE();
void UpdateTZSCHEDULE();

// The names the desktop frame and other programs start them by.
void BROWSELOCFILE_SQL();
void BROWSEDISTFILE();
void BROWSEPUDELADDR();
void BROWSETIMEZONE();
void UPDATETIMEZONE();
void UPDATETZSCHEDULE();
