#pragma once
// The e-mail windows: "Send Email" (the window `EMAIL_SEND` opens once it is plugged in),
// the unattended "Sending Email" window, and "Select Email Address" of
// `SELECTCLIENTEMAILADDRESS`.
#include <string_view>

#include "services/mail/mail_message.h"

namespace vok::windows {

// The "Send Email" window (procedure "Email_Send"): the calling thread's e-mail block in
// editable fields; Send sends them and shows how it went; Close asks first while a
// message is still on its way. Answers with the last message's outcome; GLOBALRESPONSE
// is 1 when a message was sent, else 2.
mail::SendResult Email_Send();

// The "Sending Email" window (procedure "Email_Send_Auto"): sends one message from the
// nine texts at once, as `EMAIL_SEND_AUTO` does, and closes itself. GLOBALRESPONSE is 1
// when the message was sent, else 2.
mail::SendResult Email_Send_Auto(std::string_view server, std::string_view port, std::string_view from,
                                 std::string_view to, std::string_view subject, std::string_view cc,
                                 std::string_view bcc, std::string_view attachments,
                                 std::string_view messageText);

}  // namespace vok::windows

// The "Select Email Address" window: the contacts of `clientCode` and the activity and
// invoice recipients of the client in the thread's `CUSTFILE` buffer. Select leaves the
// chosen address in `GLO.ANYSTRING` (GLOBALRESPONSE 1); Cancel leaves it blank (2).
void SELECTCLIENTEMAILADDRESS(std::string_view clientCode);
