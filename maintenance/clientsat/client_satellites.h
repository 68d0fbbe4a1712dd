#pragma once
// The tables that hang off one client, each opened by the client form (the contacts also
// by the client list) with the client's code, on the caller's thread and with its table
// buffers. The lists show only the given client's rows; the forms are called by their
// list with GLOBALREQUEST 1 add, 2 change, 3 delete (6 view), the row in the table's
// buffer, and leave GLOBALRESPONSE 1 completed or 2 cancelled. None asks for rights.
//   - `BrowseCUSTCONT` ("Client Contacts") and `UpdateCUSTCONT`: the client's contact
//     people, their phones and whether invoices and activity reports are mailed to
//     them. A new contact takes the code the form is given.
//   - `BrowseCUSTCALL` ("Client Call History") and `UpdateCUSTCALL`: the log of calls
//     with the client, newest first. A new call takes the client in the CUSTFILE
//     buffer, today's date, the time now and the operator's login.
//   - `BrowseCUSTDISC` ("Service Discounts") and `UpdateCUSTDISC`: a discount
//     percentage per service. A new discount takes the client in the CUSTFILE buffer.
//   - `UpdateCUSTWEBSRV`: one numbered line of the services the client may book on the
//     web (the list of them stands on the client form). A new line takes the client in
//     the CUSTFILE buffer.
//   - `BrowseCUSTCUBCONV` ("Client Cubic Conversion Exceptions to the standard") and
//     `UpdateCUSTCUBCONV`: the client's own kilograms per cubic metre for a service. A
//     new row takes the code the form is given.
#include <string_view>

void BrowseCUSTCONT(std::string_view clientCode);
void UpdateCUSTCONT(std::string_view clientCode);
void BrowseCUSTCALL(std::string_view clientCode);
void UpdateCUSTCALL();
void BrowseCUSTDISC(std::string_view clientCode);
void UpdateCUSTDISC();
void UpdateCUSTWEBSRV();
void BrowseCUSTCUBCONV(std::string_view clientCode);
void UpdateCUSTCUBCONV(std::string_view clientCode);

inline void BROWSECUSTCONT(std::string_view clientCode) { BrowseCUSTCONT(clientCode); }
inline void UPDATECUSTWEBSRV() { UpdateCUSTWEBSRV(); }
