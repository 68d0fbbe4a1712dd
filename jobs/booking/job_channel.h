#pragma once
// ChooseJobChannel: the device channel of the job in INV, from the client's default,
// the service's weight bands (the job's and its heavier legs') or the pickup location.
#include <cstdint>

namespace vok::booking {

std::uint8_t chooseJobChannel();

// The channel of the job in INV when `given` (a permanent job's own channel) is 0 or
// one the job's channel rule refuses (a template stored under a wider rule): the
// channel rule's; otherwise `given`.
std::uint8_t jobChannelOr(std::uint8_t given);

}  // namespace vok::booking
