#pragma once
// The send side of a server: withdrawals that meet a job never sent, the sending of the
// waiting out-queue rows oldest first, and the purge of the sent rows of completed jobs.
#include <string>

#include "devices/messages/outgoing_messages.h"

namespace vok::devices {

class DeviceServer;

// SendPendingMessages: resolves withdrawals, then claims each waiting row (held FOR
// UPDATE, rows another copy holds skipped), builds its message, delivers it and marks
// the row, all in one transaction per row.
void sendPendingMessages(DeviceServer& server);

// PurgeSentMessages: sent job rows of delivered jobs and the check rows of complete jobs go.
void purgeSentMessages(DeviceServer& server);

// The row in the MDTXOUT buffer as the builders read it.
QueueRow queueRowFromBuffer();
// The driver's current record (none: found false, device type blank).
DriverInfo readDriverInfo(std::int16_t driver);

// Sends one claimed row (in the MDTXOUT buffer) inside the caller's transaction: builds,
// delivers, marks. False when nothing was sent (the transaction is then rolled back by
// the caller); `failed` is set when the database or the link refused. `sent`, when
// given, receives the text delivered.
bool sendClaimedRow(DeviceServer& server, const QueueRow& row, const DriverInfo& driver, bool& failed,
                    std::string* sent = nullptr);

}  // namespace vok::devices
