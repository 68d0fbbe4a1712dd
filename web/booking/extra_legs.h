#pragma once
// The extra legs of the job being booked: their list (BrowseINV_FOJ), embedded in the
// booking form's tab or on a page of its own, and the form of one leg (UpdateINV_FOJ)
// that the list opens in a dialog. Only legs of the session's job are listed, opened,
// changed or deleted, and only for a login with the extra-legs permission.
#include <memory>

#include "platform/web/form_engine.h"
#include "platform/web/list_engine.h"

namespace vok::booking {

std::shared_ptr<const web::ListDecl> extraLegList();  // BrowseINV_FOJ
std::shared_ptr<const web::FormDecl> extraLegForm();  // UpdateINV_FOJ

}  // namespace vok::booking
