/*
 * Packs a job mail into one line of text that can be stored with the job's own transaction, and
 * unpacks it again when it is time to send. oweJobMail hands the packed text to the owed-effect
 * service; settleJobMails goes over the job mails still owed. Both use the same send, which
 * rebuilds the message from the stored text and passes the server's answer to the callback.
 */
#include "integration/library/owed_job_mail.h"

#include <cstdlib>
#include <optional>
#include <vector>

#include "services/mail/email_send.h"

namespace vok::integration {

namespace {

// Each field as its length, ':' and its bytes: a text may hold any character.
std::string payloadOf(const JobMail& m) {
  std::string p;
  for (const std::string* field : {&m.server, &m.from, &m.to, &m.subject, &m.text})
    p += std::to_string(field->size()) + ":" + *field;
  // The port stands first without a length: port 25 and server "mx" begin the text as "25:2:mx".
  return std::to_string(m.port) + ":" + p;
}

std::optional<JobMail> mailOf(const std::string& payload) {
  std::vector<std::string> fields;
  const std::size_t colon = payload.find(':');
  if (colon == std::string::npos) return std::nullopt;
  JobMail m;
  m.port = static_cast<std::uint16_t>(std::strtoul(payload.substr(0, colon).c_str(), nullptr, 10));
  std::size_t at = colon + 1;
  while (at < payload.size()) {
    const std::size_t mark = payload.find(':', at);
    if (mark == std::string::npos) return std::nullopt;
    const std::size_t size = std::strtoul(payload.substr(at, mark - at).c_str(), nullptr, 10);
    // Compared with what is left after the mark, so a payload that was cut short is turned down
    // and no sum can overflow.
    if (size > payload.size() - mark - 1) return std::nullopt;
    fields.push_back(payload.substr(mark + 1, size));
    at = mark + 1 + size;
  }
  if (fields.size() != 5) return std::nullopt;
  m.server = fields[0];
  m.from = fields[1];
  m.to = fields[2];
  m.subject = fields[3];
  m.text = fields[4];
  return m;
}

bool send(const services::OwedEffect& effect, const JobMailTried& tried) {
  const std::optional<JobMail> m = mailOf(effect.payload);
  if (!m) return true;  // nothing that can be sent: not kept for ever
  const mail::SendResult sent =
      EMAIL_SEND_AUTO(m->server, std::to_string(m->port), m->from, m->to, m->subject, "", "", "", m->text);
  if (tried) tried(*m, sent);
  return true;
}

}  // namespace

bool oweJobMail(db::Work& work, std::string_view service, std::uint32_t jobNo, std::string_view fileHash,
                const JobMail& jobMail, JobMailTried tried) {
  const std::string key =
      std::string(service) + " " + std::to_string(jobNo) + " " + std::string(fileHash.substr(0, 32));
  // The callback is moved into the closure because the mail goes out after this call has returned.
  return services::oweEffect(
      work, {std::string(kJobMailEffect), key, payloadOf(jobMail)},
      [tried = std::move(tried)](const services::OwedEffect& e) { return send(e, tried); });
}

services::OwedPass settleJobMails(const JobMailTried& tried) {
  return services::settleOwedEffects(kJobMailEffect,
                                     [&tried](const services::OwedEffect& e) { return send(e, tried); });
}

}  // namespace vok::integration
