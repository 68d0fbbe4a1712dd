#pragma once
// The drivers' daily log-on records (DRIVLOG) in the office:
//   - `BrowseDRIVLOG` ("Driver Log File"), exported as BROWSEDRIVLOG: the records of a
//     driver and a date range (today's at first), with Add, Edit and Delete through
//     the record form `UpdateDRIVLOG` ("Driver Log Record"; GLOBALREQUEST 1 add, 2
//     change, 3 delete, 6 view, the row in the DRIVLOG buffer; every write or delete
//     sends "|DRIVLOG|").
//   - `BrowseDriverLogStatus` ("Drivers Logged On for selected date"), exported as
//     BROWSEDRIVERLOGSTATUS: every current driver with a mark for a record on a chosen
//     date; logs the selected driver on, or every driver of a number range at once.
// Both lists start from the desktop menu on threads of their own; the form runs on the
// list's thread.
void BrowseDRIVLOG();
void UpdateDRIVLOG();
void BrowseDriverLogStatus();

inline void BROWSEDRIVLOG() { BrowseDRIVLOG(); }
inline void BROWSEDRIVERLOGSTATUS() { BrowseDriverLogStatus(); }
