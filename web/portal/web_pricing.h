#pragma once
#include <cstdint>
#include <optional>

// Pricing of a job booked on the web, on the calling thread's buffers: the job in INV.
// The legs are priced as the company prices them (the kilometre grid, the client's rate
// in sixteen look-ups, the weight and item bands, the client's discounts and fixed leg
// rates, the round-up); a web booking carries no toll, extra charges or branch rates.
namespace vok::portal {

// Prices the job in INV: loads the control record and the job's client into their
// buffers, sets INV.LEG_CHG, LEG_KM, KM and INV_CHG (rounded up), and writes each extra
// leg's charge and kilometres (only for a job that has a number). `serviceCubicFactor`:
// the cubic conversion of the job's own service when the caller read it in this request
// (so it is not read again); the extra legs' services are read.
void CalculateWebJobCharge(std::optional<std::int16_t> serviceCubicFactor = std::nullopt);

// The whole price of a new web job in INV: the legs, then the fuel surcharge by the
// client's flag and the job date, GST on the charge with its surcharge, and the cost.
void priceWebJob(std::optional<std::int16_t> serviceCubicFactor = std::nullopt);

}  // namespace vok::portal
