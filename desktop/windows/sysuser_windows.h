#pragma once
// The system users' windows: BrowseSYSUSER ("User Email Addresses"), which brings
// SYSUSER into line with the login kit's operators when it opens and lets an operator
// holding "Change" change a user's e-mail address and branch, and its form
// UpdateSYSUSER ("System User"). Both take their request from GLOBALREQUEST and leave
// the outcome in GLOBALRESPONSE.
void BrowseSYSUSER();
void UpdateSYSUSER();

// The exported name the frame's menu calls.
inline void BROWSESYSUSER() { BrowseSYSUSER(); }
