#pragma once
// The booking portal's lists: the account's jobs and quotes, and the location and
// address look-ups of the booking form.
#include <memory>

#include "platform/base/date.h"
#include "platform/web/list_engine.h"

namespace vok::booking {

std::shared_ptr<const web::ListDecl> bookingJobList();         // BrowseINV
std::shared_ptr<const web::ListDecl> bookingQuoteList();       // BrowseINVquotes
std::shared_ptr<const web::ListDecl> bookingLocationLookup();  // SelectLOCFILE
std::shared_ptr<const web::ListDecl> bookingAddressLookup();   // SelectPUDELADDR

// The first day of the quote list: 91 days before `today`.
Date quoteWindowStart(Date today);

}  // namespace vok::booking
