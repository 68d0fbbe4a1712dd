#pragma once
// The replies of the devices: the reader of WS_MESSAGE_IN (table variants), the
// dispatch by message type, and the handlers: job progress (accepted, picked up,
// delivered), log-on and log-off, driver messages, information messages, device
// version, time requests and delivery reports on out-queue rows.
//
// Every value from a device reaches SQL as a bound parameter; ids are taken only when
// they are plain digits, dates and times only when they are real ones. A reply with
// values that fail those checks is refused: logged and set aside, nothing else changed.
#include <cstdint>
#include <string>
#include <string_view>

#include "devices/messages/device_message.h"
#include "devices/server/device_server.h"
#include "jobs/rules/device_stamps.h"
#include "platform/db/work.h"

namespace vok::devices {

// ReadDeviceMessages: the waiting replies in arrival order (by id), each handled and
// deleted in one transaction. A reply whose handler failed stays, with every later one,
// for the next cycle (so the replies of a job are never applied out of order), up to
// `replyTries` cycles; then it is set aside (a "REPLY" row of the out-queue, shown on the
// queue monitor and the server's display, the reply itself kept) and the later ones go on.
// A refused reply is set aside at once, with the reason it was refused: what a driver's
// device sent is never lost.
void readDeviceMessages(DeviceServer& server);

// Sets aside a reply, inside the caller's transaction: the "REPLY" row of the out-queue
// naming it (`replyId`, the WS_MESSAGE_IN row, which is kept; 0 for a fleet packet, whose
// first characters the row then holds alone) with `why` (failedWords, refusedWords), and
// the notice on the display and in the log. False when the database refused.
bool setReplyAside(DeviceServer& server, long long replyId, const std::string& text, std::string_view why);
// Why a reply was set aside: "not applied after 5 tries", "refused (<reason>)".
std::string failedWords(int tries);
std::string refusedWords(std::string_view why);
// The database failure a unit of work ended with (the statement with its values), for the
// log; nothing for a refusal.
void reportFailure(DeviceServer& server, const db::Outcome& failure);

// The handler of the message's type, its statements steps of the caller's unit of work
// `work` (the reply's or the chunk's): a failed statement stops the work, keeps the first
// failure and answers Failed; the caller reports it and undoes the work. `refId` is the
// out-queue row a delivery report names (WS_MESSAGE_IN.REF_ID).
Outcome dispatchMessage(DeviceServer& server, db::Work& work, const DeviceValues& values,
                        std::uint32_t refId);

// The first failure of a reply's work, reported once (the statement with its values).
void reportWorkFailure(DeviceServer& server, const db::Work& work);

// The driver reached by a device message, the day's log and the control rows queued at
// a log-on (shared with the fleet system's log-on packets).
Outcome deviceLogOn(DeviceServer& server, db::Work& work, std::int16_t driverCode, const std::string& mdtId);
Outcome deviceLogOff(DeviceServer& server, db::Work& work, std::int16_t driverCode, const std::string& mdtId);

// A delivery report on out-queue row `recId`: "INSERVER", "INPDA", "UNREACHABLE" or
// another word (msglane shows it).
Outcome deliveryReport(DeviceServer& server, db::Work& work, std::uint32_t recId, const std::string& word);

// A job given back to the despatcher because its driver's device could not be reached
// (too many unreachable reports, or tarnCon's retries used up): its queue row `recId`
// deleted, and the job given back as the job rules give it (jobrules::giveBackUnreachable:
// only while that driver still holds it and it is not delivered; his line goes, and when
// another driver holds it the job stays with that driver). When his line went and his device
// may have the job (jobrules::owesWithdrawal), it is sent the withdrawal (its confirmation
// may still come). What was done, or why the job was kept, is logged. A row that a newer row of the driver's
// for the job outdates (his withdrawal, or his job message after he was allocated to it again) gives nothing
// back: it is closed and logged. Steps of the caller's work; Failed when a statement failed
// (the work keeps it).
using jobrules::GiveBack;
GiveBack giveJobBackUnreachable(DeviceServer& server, db::Work& work, std::uint32_t recId,
                                std::uint32_t jobNo, std::int16_t driver);

// A job message tarnCon's retry pass is about to send again: when its driver no longer
// holds the job (jobrules::holdingOf: taken off or handed over from since), or a newer row
// of his for the job outdates it, its queue row `recId` is deleted and the reason logged,
// and nothing else changes: what his device may have stays recorded for his withdrawal
// (jobrules/device_has.h). Stands: it is sent as before (a job with no row too: it builds no
// message). Steps of the caller's work.
enum class RetriedJobRow { Stands, Closed, Failed };
RetriedJobRow closeJobRowNotHeld(DeviceServer& server, db::Work& work, std::uint32_t recId,
                                 std::uint32_t jobNo, std::int16_t driver);
// The same for a withdrawal: closed when a newer job message of
// its driver for the job outdates it (jobrules::deviceRowOutdated), so it never follows
// that job to his device.
RetriedJobRow closeWithdrawalOutdated(DeviceServer& server, db::Work& work, std::uint32_t recId,
                                      std::uint32_t jobNo, std::int16_t driver);

}  // namespace vok::devices
