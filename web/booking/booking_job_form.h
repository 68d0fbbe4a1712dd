#pragma once
// The booking portal's job form (UpdateINV) and its confirmation page (ConfirmJob).
#include <cstdint>
#include <memory>
#include <string>

#include "platform/web/form_engine.h"
#include "platform/web/routes.h"

namespace vok::booking {

// The job form: a record page over INV whose tabs follow the session's permissions; a new
// booking is numbered when it opens and priced in its save's transaction.
std::shared_ptr<const web::FormDecl> bookingJobForm();

// The confirmation page: the session's job as stored, with its charge, fuel surcharge,
// GST and total (or that it could not be priced).
void writeJobConfirmation(web::RequestContext& ctx);

// The value request of the form's document list: its division drawn again from the
// session job's folder (the list is never typed into).
void refreshDocumentList(web::RequestContext& ctx);

// Prices the job `job` again as it stands (its legs included) and writes the amounts,
// while it is not despatched; inside the caller's transaction when one is open. False
// when the job is not there or could not be written; also when it cannot be priced,
// `refusal` (when given) then saying why in words for the user.
bool repriceBooking(std::uint32_t job, std::string* refusal = nullptr);

}  // namespace vok::booking
