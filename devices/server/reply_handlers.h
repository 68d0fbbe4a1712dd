#pragma once
// The replies of the devices: the reader of WS_MESSAGE_IN (table variants), the
// dispatch by message type, and the handlers: job progress (accepted, picked up,
// delivered), log-on and log-off, driver messages, information messages, device
// version, time requests and delivery reports on out-queue rows.
//
// Every value from a device reaches SQL as a bound parameter; ids are taken only when
// they are plain digits, dates and times only when they are real ones. A reply with
// values that fail those checks is refused: logged and removed, nothing else changed.
#include <cstdint>
#include <optional>
#include <string>

#include "devices/messages/device_message.h"
#include "devices/server/device_server.h"
#include "platform/db/work.h"

namespace vok::devices {

// ReadDeviceMessages: the waiting replies in arrival order (by id), each handled and
// deleted in one transaction. A reply whose handler failed stays, with every later one,
// for the next cycle (so the replies of a job are never applied out of order), up to
// `replyTries` cycles; then it is set aside (a "REPLY" row of the out-queue, shown on the
// queue monitor and the server's display, the reply itself kept) and the later ones go on.
void readDeviceMessages(DeviceServer& server);

// Sets aside a reply that failed `tries` times, inside the caller's transaction: the
// "REPLY" row of the out-queue naming it (`replyId`, the WS_MESSAGE_IN row, which is
// kept; 0 for a fleet packet, whose first characters the row then holds alone) and the
// notice on the display and in the log. False when the database refused.
bool setReplyAside(DeviceServer& server, long long replyId, const std::string& text, int tries);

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

// The current driver whose device is `unit` (its device id); nullopt when no driver has
// it, or when the read failed (the work then keeps the failure).
std::optional<std::int16_t> driverOfUnit(db::Work& work, const std::string& unit);

// A delivery report on out-queue row `recId`: "INSERVER", "INPDA", "UNREACHABLE" or
// another word (msglane shows it).
Outcome deliveryReport(DeviceServer& server, db::Work& work, std::uint32_t recId, const std::string& word);

// A job given back to the despatcher because its driver's device could not be reached
// (too many unreachable reports, or tarnCon's retries used up): its queue row `recId`
// deleted, no despatch or acceptance, the driver kept only as its pre-allocated driver,
// class "Unreachable", and that driver's job-driver row removed, so the boards offer the
// job for allocation again. Steps of the caller's work; false when a statement failed
// (the work keeps it).
bool giveJobBackUnreachable(DeviceServer& server, db::Work& work, std::uint32_t recId, std::uint32_t jobNo,
                            std::int16_t driver);

}  // namespace vok::devices
