#pragma once
// The service code file and the small rate-side tables kept beside it, each a list and
// the record form the list calls (GLOBALREQUEST 1 add, 2 change, 3 delete, 6 view, the
// row in the table's buffer; GLOBALRESPONSE 1 completed, 2 cancelled):
//   - `BrowseSERVICE` ("Service Code File") and `UpdateSERVICE` ("Service Code
//     Record"): the services jobs are booked with and their pricing, driver pay,
//     channel and time parameters. Both carry rights; the list listens for "|SERVICE|".
//   - `BrowseRATEDATES` ("Rate Increase Dates") and `UpdateRATEDATES` ("Rate Date
//     record"): the dates that name the generations of client charge rates.
//   - `BrowseADDCHGLIST` ("Additional Job Charges") and `UpdateADDCHGLIST`: the
//     standard extra charges an operator can put on a job.
//   - `BrowseCUSTPAYX` ("Driver Pay Exceptions") and `UpdateCUSTPAYX`: a driver's pay
//     fixed for the jobs of one client with one service; the list listens for
//     "|CUSTPAYX|".
// The lists start from the desktop menu on threads of their own; the forms run on the
// list's thread.
void BrowseSERVICE();
void UpdateSERVICE();
void BrowseRATEDATES();
void UpdateRATEDATES();
void BrowseADDCHGLIST();
void UpdateADDCHGLIST();
void BrowseCUSTPAYX();
void UpdateCUSTPAYX();

inline void BROWSESERVICE() { BrowseSERVICE(); }
inline void BROWSERATEDATES() { BrowseRATEDATES(); }
inline void BROWSEADDCHGLIST() { BrowseADDCHGLIST(); }
inline void BROWSECUSTPAYX() { BrowseCUSTPAYX(); }
