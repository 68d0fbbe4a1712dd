#pragma once
// Rows of the device message out-queue (MDTXOUT): everything the office wants a driver's
// handheld device to receive. The device message servers send the unsent rows in the
// order of their creation date and time and mark them sent; the office only adds rows.
#include <cstdint>
#include <string_view>

namespace vok::jobs {

// Message types the office writes.
inline constexpr std::string_view kDeviceVersionRequest = "PDAVERSION";

// Clears the thread's MDTXOUT buffer and sets what every new row carries: unsent ('N'),
// blank status, created today at the current clock, for `driver`, of `type`, sent by
// the operator (GLO.LOGIN_ID). The database numbers REC_ID when the row is added.
void primeDeviceRow(std::int16_t driver, std::string_view type);

// Adds the buffer as it stands (a plain add, without the table's field rules); false
// when the database refused it.
bool addDeviceRow();

// Queues a request that `driver`'s device report its software version: a cleared row
// with no device id, job 0, no data and blank status text. False when it was not added.
bool queueDeviceVersionRequest(std::int16_t driver);

}  // namespace vok::jobs
