#pragma once
// The booking portal's home page and page header.
#include "platform/web/request_context.h"

namespace vok::booking {

void bookingIndexPage(web::RequestContext& ctx);   // IndexPage
void bookingPageHeader(web::RequestContext& ctx);  // PageHeaderTag

}  // namespace vok::booking
