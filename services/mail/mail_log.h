#pragma once
// Where unattended sending records what went wrong: one line per failed message with
// the recipients, the error and the server's answer (never the message text or any
// password). The default writes to standard error; a service plugs in its daily log.
#include <functional>
#include <string>
#include <string_view>

namespace vok::mail {

using MailLogSink = std::function<void(std::string_view line)>;

// Installs a sink (an empty function restores standard error); returns the previous.
MailLogSink setMailLogSink(MailLogSink sink);
void logMailLine(std::string_view line);

}  // namespace vok::mail
