#pragma once
// ChooseJobChannel: the device channel of the job in INV, from the client's default,
// the service's weight bands (the job's and its heavier legs') or the pickup location.
#include <cstdint>

namespace vok::booking {

std::uint8_t chooseJobChannel();

}  // namespace vok::booking
