#pragma once
// Client charge rates with their weight breaks, driver cost rates and a client's
// leg-specific rates: the lists and their record forms.
#include <cstdint>

// The client charge rates of one rate date ("Client Charge Rates File").
void BrowseRATES();
void BROWSERATES();
// One client charge rate, with the list of its weight breaks; rights "UpdateRATES".
void UpdateRATES();
// One weight break of the rate whose id is `rateId`.
void UpdateRATES_WBREAK(std::uint32_t rateId);

// The driver cost rates of one rate date ("Driver Rates File").
void BrowseDRIVRATES();
void BROWSEDRIVRATES();
// One driver cost rate; rights "UpdateDRIVRATES".
void UpdateDRIVRATES();

// The leg-specific rates of the client in the thread's CUSTFILE buffer.
void BrowseCUSTRATES();
// One leg-specific rate.
void UpdateCUSTRATES();

namespace vok::maintenance {

// Runs UpdateRATES with the request the caller left in GLOBALREQUEST; returns the id of
// the rate it inserted, 0 when it inserted none.
std::uint32_t runRateForm();

// Gives the rate `toRate` a copy of every weight break of `fromRate`, all or none in
// one transaction; false (and nothing added) when any of them could not be added.
bool copyWeightBreaks(std::uint32_t fromRate, std::uint32_t toRate);

}  // namespace vok::maintenance
