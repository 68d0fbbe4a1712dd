#pragma once
// The eight reference tables of the office (service types, customs formalities, agents,
// equipment/container types, reason codes, countries, states, truck sizes), each kept
// through one SQL list and one record form of the same shape:
//   - `BrowseLABEL`: the table's rows in the order of its key, with "&Add", "&Edit",
//     "Delete" and "&Close" (Add, Edit, Delete and Close for truck sizes); three of them
//     have a search box that filters on the first column by its typed beginning. The
//     lists keep no dependency list: they read again only through their own actions.
//   - `UpdateLABEL`: the row in the table's buffer (GLOBALREQUEST 1 add, 2 change, 3
//     delete), form style A (Ctrl+H history key, "Are you sure you want to cancel?");
//     nothing is required and nothing is checked beyond the table's unique key; after a
//     save or a delete request it sends its refresh list ("|SERVTYPE|SERVTYPE|", but
//     "|TRUCKSIZE|").
// The lists start from the desktop menu "Master Files" on threads of their own
// (exported as BROWSELABEL); each form is called by its own list on the list's thread.
void BrowseSERVTYPE();
void UpdateSERVTYPE();
void BrowseCUSTOMSF();
void UpdateCUSTOMSF();
void BrowseAGENT();
void UpdateAGENT();
void BrowseCONTAINER_TYPE();
void UpdateCONTAINER_TYPE();
void BrowseREASON_CODES();
void UpdateREASON_CODES();
void BrowseCOUNTRIES();
void UpdateCOUNTRIES();
void BrowseSTATES();
void UpdateSTATES();
void BrowseTRUCKSIZE();
void UpdateTRUCKSIZE();

inline void BROWSESERVTYPE() { BrowseSERVTYPE(); }
inline void BROWSECUSTOMSF() { BrowseCUSTOMSF(); }
inline void BROWSEAGENT() { BrowseAGENT(); }
inline void BROWSECONTAINER_TYPE() { BrowseCONTAINER_TYPE(); }
inline void BROWSEREASON_CODES() { BrowseREASON_CODES(); }
inline void BROWSECOUNTRIES() { BrowseCOUNTRIES(); }
inline void BROWSESTATES() { BrowseSTATES(); }
inline void BROWSETRUCKSIZE() { BrowseTRUCKSIZE(); }
// Exported although no program calls it.
inline void UPDATETRUCKSIZE() { UpdateTRUCKSIZE(); }
