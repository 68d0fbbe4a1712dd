#pragma once
// The booking portal's login page and account choice.
#include <memory>

#include "platform/web/form_engine.h"
#include "web/booking/booking_pages.h"

namespace vok::booking {

std::shared_ptr<const web::FormDecl> bookingLoginForm();    // LoginForm
std::shared_ptr<const web::FormDecl> bookingAccountForm();  // GetAccount

}  // namespace vok::booking
