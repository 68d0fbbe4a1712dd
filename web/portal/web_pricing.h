#pragma once
#include <string>

// Pricing of a job booked on the web, on the calling thread's buffers: the job in INV.
// The legs are priced by the company's own steps (services/pricing) under the web's
// rules: no weight-break rows, the service's cubic factor only, the rates' length bounds
// not read, the job's own waiting time; a web booking carries no toll, extra charges or
// branch rates.
namespace vok::portal {

// Prices the job in INV: loads the control record and the job's client into their
// buffers, sets INV.LEG_CHG, LEG_KM, KM, WAITING_TIME_CHG and INV_CHG (rounded up), and
// writes each extra leg's charge and kilometres (only for a job that has a number).
// Returns why the job cannot be priced (a leg's charge too large for its column), in
// words for the user; empty when it was priced. A refused job is written nowhere and
// its figures in INV are those it had.
std::string CalculateWebJobCharge();

// The whole price of a web job in INV: the legs, then the fuel surcharge by the client's
// flag and the job date, GST on the charge with its surcharge, and the cost. Returns the
// refusal of CalculateWebJobCharge (nothing else is then done).
std::string priceWebJob();

}  // namespace vok::portal
