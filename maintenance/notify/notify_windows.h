#pragma once
// What is sent to whom when a client's job reaches an event, and the texts and addresses
// used for it; each a list and the record form the list calls (GLOBALREQUEST 1 add,
// 2 change, 3 delete, 6 view, the row in the table's buffer; GLOBALRESPONSE
// 1 completed, 2 cancelled):
//   - `BrowseNOTIFY` ("Notification records") and `UpdateNOTIFY`: the milestone
//     notification rules the job-event trigger service reads.
//   - `BrowseEMAIL_TEMPLATES` and `UpdateEMAIL_TEMPLATES`: predefined e-mail messages,
//     a title and a body, that the job notes offer for choice.
//   - `BrowseQDEX_XML_EMAIL_NOTIFICATION` ("QDEX XML Email Notification for Account")
//     and `UpdateQDEX_XML_EMAIL_NOTIFICATION`: per client account, the address the
//     partner XML import tells of a received job; kept as SYSTABLE settings named
//     "QDEX-XML Email Notification For Account " followed by the client code.
// The lists start from the desktop menu on threads of their own; the forms run on the
// list's thread.
#include <string>
#include <string_view>

void BrowseNOTIFY();
void UpdateNOTIFY();
void BrowseEMAIL_TEMPLATES();
void UpdateEMAIL_TEMPLATES();
void BrowseQDEX_XML_EMAIL_NOTIFICATION();
void UpdateQDEX_XML_EMAIL_NOTIFICATION();

inline void BROWSENOTIFY() { BrowseNOTIFY(); }
inline void BROWSEEMAIL_TEMPLATES() { BrowseEMAIL_TEMPLATES(); }
inline void UPDATEEMAIL_TEMPLATES() { UpdateEMAIL_TEMPLATES(); }
inline void BROWSEQDEX_XML_EMAIL_NOTIFICATION() { BrowseQDEX_XML_EMAIL_NOTIFICATION(); }
inline void UPDATEQDEX_XML_EMAIL_NOTIFICATION() { UpdateQDEX_XML_EMAIL_NOTIFICATION(); }

namespace vok::maint {

// The start of every partner notification setting's name: 40 characters, the last a blank.
inline constexpr std::string_view kQdexNotificationPrefix = "QDEX-XML Email Notification For Account ";

// The setting name of a client account: the prefix and the code blank-padded to 10,
// 50 characters; a blank code gives a blank name.
std::string qdexNotificationName(std::string_view clientCode);

}  // namespace vok::maint
