#pragma once
// Pack IDs of a job (`INV_PACKID`): the form `UpdateINV_PACKID` ("Form INV_PACKID"),
// opened by the site-edition job forms with the job in the thread's `INV` buffer, and
// the read-only search list `BrowseINV_PACKID` ("Pack ID search", exported as
// `BROWSEINV_PACKID`) of every pack ID of every job. The form sends
// "|INV_PACKID|INV_PACKID|REASON_CODES|" after a save or a delete.
void UpdateINV_PACKID();
void BrowseINV_PACKID();
inline void BROWSEINV_PACKID() { BrowseINV_PACKID(); }
