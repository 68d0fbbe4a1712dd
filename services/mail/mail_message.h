#pragma once
// One message as the sending windows hold it when Send is pressed: the fields of the
// "Send Email" window, as texts the caller typed or filled in.
#include <cstdint>
#include <string>

namespace vok::mail {

struct MailMessage {
  std::string server;       // SMTP server: host name or address
  std::uint16_t port = 25;  // 0 stands for the default port 25
  std::string heloDomain;   // domain named in the greeting; blank: the library's default
  std::string from;         // one address, "Name <a@b>" or "a@b"
  std::string to, cc, bcc;  // address lists, entries separated by commas or semicolons
  std::string subject;
  std::string attachments;  // file paths, separated by commas or semicolons
  std::string text;         // message text
};

// What became of one message. `serverReply` is the SMTP server's last answer, when the
// conversation got that far.
struct SendResult {
  bool sent = false;
  std::string error;
  std::string serverReply;
  explicit operator bool() const { return sent; }
};

}  // namespace vok::mail
