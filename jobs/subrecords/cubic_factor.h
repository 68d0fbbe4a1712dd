#pragma once
// The cubic conversion factor (kilograms per cubic metre) of a client and service: the
// client's own factor from `CUSTCUBCONV` when it has a row for the service with a
// factor other than 0, else the service's `SER.CUB_CONV`, else 0. Read through the
// thread's `CUSTCUBCONV` and `SERVICE` buffers, which are left holding what was read
// (cleared where there was no row).
// Errors of either look-up are not reported: they count as "no factor there".
#include <string_view>

namespace vok::jobs {

int cubicConversionFactor(std::string_view clientCode, std::string_view service);

}  // namespace vok::jobs
