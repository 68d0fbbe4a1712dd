#pragma once
// Sending the e-mail block (`EMAIL_SEND`) and one message unattended (`EMAIL_SEND_AUTO`).
//
// `EMAIL_SEND` is the "Send Email" window's Send step without the window: it sends what
// the calling thread's e-mail block holds and shows "Email(s) Sent Successfully" or
// "Email(s) Failed to Send" with the error. The window around it (editing the fields,
// choosing attachments, asking before closing while a message is on its way) belongs to
// the window runtime.
#include <functional>
#include <string>
#include <string_view>

#include "services/mail/mail_message.h"

vok::mail::SendResult EMAIL_SEND();

// Sends one message from nine texts without asking anyone. A failure is always written
// to the mail log with the server's answer and returned; it is shown too, once, when
// `GLO.FIRSTTIME` is 1 (which it then clears).
[[nodiscard]] vok::mail::SendResult EMAIL_SEND_AUTO(std::string_view server, std::string_view port,
                                                    std::string_view from, std::string_view to,
                                                    std::string_view subject, std::string_view cc,
                                                    std::string_view bcc, std::string_view attachments,
                                                    std::string_view messageText);

namespace vok::mail {

// The message the sending windows would hold: each text cut to its window field's size
// and its trailing blanks.
MailMessage windowFields(std::string_view server, std::uint16_t port, std::string_view from,
                         std::string_view to, std::string_view cc, std::string_view bcc,
                         std::string_view subject, std::string_view attachments, std::string_view text);

// `EMAIL_SEND_AUTO` with what the calling thread's e-mail block holds.
[[nodiscard]] SendResult sendBlockUnattended();

// Puts one file to send into the calling thread's e-mail block: the file as the only
// attachment (written by `attachmentField`, so a path holding a comma is one file),
// `subject`, `to`, no copies and no text.
void fillBlockForFile(const std::string& path, const std::string& subject, const std::string& to);

// "error (server answered: reply)", or the error alone.
std::string describeFailure(const SendResult& result);

// The window layer plugs its "Send Email" window in here; `EMAIL_SEND` then opens it and
// answers with what it sent last. Returns the window replaced (empty: none).
using SendWindow = std::function<SendResult()>;
SendWindow setSendWindow(SendWindow window);

}  // namespace vok::mail
