#pragma once
// The "job received" mails of the XML imports, owed (`OWED_EFFECT`, kind JOBMAIL): each is
// recorded in the work that books its job and sent once that work has committed, so a
// stop between the commit and the mail leaves it owed and the next cycle of any import
// sends it. The owed row holds the whole message as decided (server, sender, recipient,
// subject, text), so whoever sends it sends the same mail. A mail is named by its import,
// its job and its file: a repeat is that one mail, and a stop after the send and before
// its mark may send it twice, never lose it. A send the server refuses is logged, not tried
// again, as before.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "services/mail/mail_message.h"
#include "services/settings/owed_effects.h"

namespace vok::db {
class Work;
}

namespace vok::integration {

inline constexpr std::string_view kJobMailEffect = "JOBMAIL";

struct JobMail {
  std::string server;
  std::uint16_t port = 25;
  std::string from, to, subject, text;
};

// Told of each mail tried, with what the server answered (for the import's own log).
using JobMailTried = std::function<void(const JobMail&, const mail::SendResult&)>;

// Owes `jobMail` in `work` for job `jobNo` of the file with content hash `fileHash`,
// booked by `service`; sent after the commit. False when the row could not be written
// (the work has stopped).
bool oweJobMail(db::Work& work, std::string_view service, std::uint32_t jobNo, std::string_view fileHash,
                const JobMail& jobMail, JobMailTried tried);

// Sends the job mails still owed (each import's cycle, which includes its start).
services::OwedPass settleJobMails(const JobMailTried& tried);

}  // namespace vok::integration
