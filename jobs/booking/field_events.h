#pragma once
// The job form's field events that need no window: the client checks, address codes,
// moving the pickup address, airfreight weight, waiting times, delivery date, the job
// date guard and the quote switch. Each works on the thread's INV and CUSTFILE buffers
// and shows its own messages.
#include <string>

#include "jobs/booking/job_form_state.h"

namespace vok::booking {

// Client code accepted after its look-up (CUSTFILE holds the client). False when the
// client is refused (stop credit): the code has been blanked, focus goes back.
bool clientAccepted(const JobFormState& form);

// Every later event of the client entry: inactive clients are refused (blanked on a new
// job, the opening code put back on a change); a new job takes the client's defaults.
bool clientEvent(const JobFormState& form);

// Reads the pick-up or delivery address of `code` into PUDELADDR: the job's client's own
// first, then the common one (blank client code); false when the code is empty, or
// (PUDELADDR cleared) when neither is there.
bool findAddress(const std::string& code);

// Reads the client by code into CUSTFILE; false, with CUSTFILE empty, when there is none
// (or the code is empty).
bool fetchClient(const std::string& code);

// The ready time of a new job: now, shifted by the client's branch time zone.
void setReadyTime(const JobFormState& form);

// Address codes: the client's own address wins over the common one. True when found.
bool fillPickupFromCode(const std::string& code);
bool fillDeliveryFromCode(const std::string& code);

// "Move Pickup address to Delivery address" (blank or 'A' status only); false when not
// allowed.
bool movePickupToDelivery();

void airfreightAccepted();
void recomputeWaitingTime(const JobFormState& form);
void totalWaitingTyped(const JobFormState& form);
void timeDeliveredAccepted();

// Job date accepted outside insert mode: put back when the job has a driver line.
void jobDateAccepted(const JobFormState& form);

// The quote button; returns the button's new caption.
std::string switchQuote();
std::string quoteCaption(const dict::INV_Record& job);

// The current time shifted by `minutes`, wrapped into one day.
Time offsetCurrentTime(int minutes, Time now = Time::now());

}  // namespace vok::booking
