#pragma once
// Sends one message over SMTP (libcurl): checks the server, the addresses and the
// attachment files first, then builds a MIME message (text part, one base64 part per
// attachment) and hands it to the server. Nothing is shown or logged here; the result
// says what happened, with the server's last answer.
#include "services/mail/mail_message.h"

namespace vok::mail {

SendResult sendMessage(const MailMessage& message);

}  // namespace vok::mail
