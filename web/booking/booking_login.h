#pragma once
// The booking portal's login page and account choice.
#include <memory>
#include <string>

#include "dictionary/reads/control.h"
#include "platform/web/form_engine.h"
#include "web/booking/booking_pages.h"

namespace vok::booking {

std::shared_ptr<const web::FormDecl> bookingLoginForm();    // LoginForm
std::shared_ptr<const web::FormDecl> bookingAccountForm();  // GetAccount

// The session value that holds a company default the login read for the booking form
// ("CON:DEFAULT_ITEMS_FLAG"), named after its column.
template <typename T>
std::string companyDefaultName(T dict::CONTROL_Record::*member) {
  return web::FieldName(member).text();
}

}  // namespace vok::booking
