#pragma once
// The device queue monitor (the out-queue of messages to drivers' devices), its record
// form, and the window that queues a job's removal from a driver's device.

void BROWSEMDTXOUT();
void UpdateMDTXOUT();

namespace vok::addons {
// The monitor, reloading and watching the heartbeat every `timerHundredths` (every 15
// seconds from the menu).
void runDeviceQueueMonitor(int timerHundredths);

// "Remove Job from MDT only": a typed driver and job; queues the device's "UNALLOCATE"
// row and changes nothing else.
void RemoveJobFromMDTonly();
}  // namespace vok::addons
