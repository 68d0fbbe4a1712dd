/*
 * Sends one message by either of two routes, both of which build it with windowFields. EMAIL_SEND
 * takes the GLO block, or hands over to an installed window, and its own send tells the user the
 * outcome. EMAIL_SEND_AUTO takes its fields as arguments, says nothing on success and logs a
 * failure; sendBlockUnattended feeds it the GLO block.
 */
#include "services/mail/email_send.h"

#include <charconv>
#include <mutex>

#include "dictionary/library/glo.h"
#include "platform/base/text_util.h"
#include "services/mail/attachment_list.h"
#include "services/mail/mail_log.h"
#include "services/mail/smtp_sender.h"
#include "services/settings/user_message.h"

namespace vok::mail {

namespace {

std::string field(std::string_view text, std::size_t size) { return vok::clip(text.substr(0, size)); }

// A text for a log line: control characters become blanks, so one entry is one line.
std::string oneLine(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  return out;
}

// Guards installedSendWindow, which setSendWindow replaces and EMAIL_SEND copies.
std::mutex sendWindowMutex;
SendWindow installedSendWindow;

void showFailure(const SendResult& result) {
  vok::services::showMessage("Email(s) Failed to Send||" + describeFailure(result), "Email Sending",
                             vok::Icon::Exclamation);
}

}  // namespace

// Cuts each text to its field width before dropping trailing blanks, so both routes send the same
// message for the same input.
MailMessage windowFields(std::string_view server, std::uint16_t port, std::string_view from,
                         std::string_view to, std::string_view cc, std::string_view bcc,
                         std::string_view subject, std::string_view attachments, std::string_view text) {
  MailMessage m;
  m.server = field(server, 80);
  m.port = port;
  m.from = field(from, 252);
  m.to = field(to, 1024);
  m.cc = field(cc, 1024);
  m.bcc = field(bcc, 1024);
  m.subject = field(subject, 252);
  m.attachments = field(attachments, 8192);
  m.text = field(text, 16384);
  return m;
}

// Returns the window that was installed before, so a caller can put it back later; an empty one
// restores the built-in send.
SendWindow setSendWindow(SendWindow window) {
  std::lock_guard lock(sendWindowMutex);
  std::swap(installedSendWindow, window);
  return window;
}

std::string describeFailure(const SendResult& result) {
  if (result.serverReply.empty()) return result.error;
  return result.error + " (server answered: " + result.serverReply + ")";
}

SendResult sendBlockUnattended() {
  // Here the subject comes before the copies, while windowFields takes it after them. These are
  // all string views, so the compiler would not notice a swap.
  return EMAIL_SEND_AUTO(GLO.EMAILSERVER.view(), std::to_string(GLO.EMAILPORT), GLO.EMAILFROM.view(),
                         GLO.EMAILTO.view(), GLO.EMAILSUBJECT.view(), GLO.EMAILCC.view(), GLO.EMAILBCC.view(),
                         GLO.EMAILFILELIST.view(), GLO.EMAILMESSAGETEXT.view());
}

// Clears the copies and the text so that nothing of an earlier message goes out with this one.
// Server, port and sender stay as they stand in the block.
void fillBlockForFile(const std::string& path, const std::string& subject, const std::string& to) {
  GLO.EMAILCC = "";
  GLO.EMAILBCC = "";
  GLO.EMAILMESSAGETEXT = "";
  GLO.EMAILFILELIST = attachmentField(path);
  GLO.EMAILSUBJECT = subject;
  GLO.EMAILTO = to;
}

}  // namespace vok::mail

vok::mail::SendResult EMAIL_SEND() {
  using namespace vok::mail;
  SendWindow window;
  {
    // Copied under the lock but run after it is released, so the window can stay open, or call
    // setSendWindow itself, without blocking on this mutex.
    std::lock_guard lock(sendWindowMutex);
    window = installedSendWindow;
  }
  if (window) return window();
  MailMessage m = windowFields(
      GLO.EMAILSERVER.view(), GLO.EMAILPORT, GLO.EMAILFROM.view(), GLO.EMAILTO.view(), GLO.EMAILCC.view(),
      GLO.EMAILBCC.view(), GLO.EMAILSUBJECT.view(), GLO.EMAILFILELIST.view(), GLO.EMAILMESSAGETEXT.view());
  m.heloDomain = GLO.DOMAINNAME.clip();
  SendResult result = sendMessage(m);
  if (result.sent)
    vok::services::showMessage("Email(s) Sent Successfully", "Email Sending", vok::Icon::Information);
  else
    showFailure(result);
  return result;
}

vok::mail::SendResult EMAIL_SEND_AUTO(std::string_view server, std::string_view port, std::string_view from,
                                      std::string_view to, std::string_view subject, std::string_view cc,
                                      std::string_view bcc, std::string_view attachments,
                                      std::string_view messageText) {
  using namespace vok::mail;
  const std::string portText = vok::clip(port);
  // std::from_chars does not skip blanks, so leading ones are passed over here. Text without a
  // number leaves the port at 0.
  const auto digits = portText.find_first_not_of(' ');
  unsigned portNumber = 0;
  if (digits != std::string::npos)
    std::from_chars(portText.data() + digits, portText.data() + portText.size(), portNumber);
  // Without this check the cast below would wrap, turning 70000 into port 4464.
  if (portNumber > 65535) portNumber = 0;

  MailMessage m = windowFields(server, static_cast<std::uint16_t>(portNumber), from, to, cc, bcc, subject,
                               attachments, messageText);
  SendResult result = sendMessage(m);
  if (result.sent) return result;

  logMailLine("Email_Send_Auto: message to " + oneLine(m.to) + " (subject \"" + oneLine(m.subject) +
              "\") via " + oneLine(m.server) + ":" + std::to_string(m.port ? m.port : 25) +
              " not sent: " + oneLine(describeFailure(result)));
  // Shows a box only while the flag is 1 and clears it first, so in a run of failing sends the
  // first one shows a box and the rest are just logged, until the flag is set again.
  if (GLO.FIRSTTIME == 1) {
    GLO.FIRSTTIME = 0;
    showFailure(result);
  }
  return result;
}
