#pragma once
// The loader's steps, each writing one part of the demonstration company through the
// system's own code. A step returns false at its first refusal, with the reason in
// `problem`.
#include <cstddef>
#include <string>

#include "platform/base/clock_time.h"
#include "platform/base/date.h"
#include "platform/base/decimal.h"

namespace vok::table {
class FileAccess;
}

namespace vok::demo {

// The dates the demonstration company lives by, worked out from the day it is loaded.
struct DemoDates {
  Date today;
  Time now;          // the time of day the load runs
  Date rates;        // the company's current rate date: the last 1 July
  Date fuelSwitch;   // the fuel levy's change date, before every demonstration job
  Date weekEnding;   // the coming Sunday (weekly billing, the drivers' pay period)
  Date monthEnding;  // the last day of this month
};
DemoDates demoDates(Date today, Time now);

// A decimal written as an operator types it ("12.50").
Decimal amount(const char* text);

// Adds the row in `access`'s buffer with the table's field rules checked; false (with
// the table's own message in `problem`) when it is refused.
bool addRow(table::FileAccess& access, const char* what, std::string& problem);

bool writeCompany(const DemoDates& dates,
                  std::string& problem);  // control record, branch, time zone, counters
bool writePlaces(std::string& problem);   // states, country, suburbs, kilometre grid
bool writeServicesAndRates(const DemoDates& dates,
                           std::string& problem);  // services, rate date, rates, weight breaks, driver rates
bool writeClients(const DemoDates& dates, std::string& problem);
bool writeContainerTypes(std::string& problem);
bool writeDrivers(const DemoDates& dates, std::string& problem);
bool writeWebUsers(std::string& problem);  // the booking portal's login, port and document folders

// Books, despatches, delivers and moves to accounts the demonstration jobs; returns the
// number booked, -1 after a failure.
int writeJobs(const DemoDates& dates, std::string& problem);

// Payments and a credit note, posted to their clients.
bool writeReceipts(const DemoDates& dates, std::string& problem);

// The warehouse: the Warehouse menu on, a warehouse with its locations, a warehouse
// client's products and stock received into it.
bool writeWarehouse(const DemoDates& dates, std::string& problem);

// The partner carrier's login on the agent portal (its jobs are handed to it as they are
// booked).
bool writeAgentLogin(std::string& problem);

}  // namespace vok::demo

namespace vok::demo {

// The messages the system showed while the load ran (each answered with its default
// button): none is expected, so a step that shows one has refused.
std::size_t messagesShown();
std::string messagesSince(std::size_t from);

}  // namespace vok::demo
