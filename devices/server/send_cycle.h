#pragma once
// The send side of a server: withdrawals that meet a job never sent, the sending of the
// waiting out-queue rows oldest first, and the purge of the sent rows of completed jobs.
#include <functional>
#include <string>

#include "devices/messages/outgoing_messages.h"
#include "platform/db/work.h"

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

// Sends one claimed row (in the MDTXOUT buffer) inside the caller's `work`: builds,
// delivers, marks. False when nothing was sent (the transaction is then rolled back by
// the caller); `failed` is set when the database or the link refused. A server whose
// messages leave the database (`DeviceServer::deliversOutside`, the fleet link) marks the
// row inside the work and sends once the work committed (see send_cycle.cpp); `afterSent`,
// when given, is called with the text once it was delivered.
bool sendClaimedRow(DeviceServer& server, db::Work& work, const QueueRow& row, const DriverInfo& driver,
                    bool& failed, std::function<void(const std::string&)> afterSent = {});

}  // namespace vok::devices
