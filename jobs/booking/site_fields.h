#pragma once
// The site edition's job form fields that need no window: its client checks (no branch
// copied, no cash-on-delivery warning; the client's class and site address on a new
// job), address codes filling all five lines, the shipment totals from the lines and
// pack IDs, the delivered date from the delivered time and the requested trucks line.
// Each works on the thread's INV and CUSTFILE buffers and shows its own messages.
#include <cstdint>
#include <string>

#include "jobs/booking/job_form_state.h"

namespace vok::booking {

// Client code accepted after its look-up (CUSTFILE holds the client). False when the
// client is on stop credit: the code has been blanked and the focus goes back.
bool siteClientAccepted();
// Every later event of the client entry: an inactive client is refused (blanked on a
// new job, the opening code put back on a change); a new job takes the client's class,
// default service and, with the company option, its site as pickup address.
bool siteClientEvent(const JobFormState& form);
// An address code: the client's own address first, else the common one; all five lines.
bool fillAddressFromCode(const std::string& code, bool pickup);
// Items, weight and cubic := the sums over the job's shipment lines and pack IDs
// (nothing for a billed job). False when a read failed (the sums so far stand).
bool recountShipmentTotals();
// Delivered time without a delivered date: the job date, or the next day when the
// pickup time is not before the delivered time.
void siteTimeDeliveredAccepted();
// "Requested Number of Trucks: " and the partner file's value, or blank.
std::string requestedTrucksLine(std::uint32_t jobNo);
// The next shipment line's position: one above the highest, 1 for the first.
std::uint8_t nextShipmentLinePosition(std::uint32_t jobNo);

}  // namespace vok::booking
