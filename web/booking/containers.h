#pragma once
// The containers of the job being booked: their list (BrowseINV_CONT), embedded in the
// booking form's tab or on a page of its own, and the form of one container
// (UpdateINV_CONT) that the list opens in a dialog. Only containers of the session's job
// are listed, opened, changed or deleted, and only for a login with the containers
// permission.
#include <memory>

#include "platform/web/form_engine.h"
#include "platform/web/list_engine.h"

namespace vok::booking {

std::shared_ptr<const web::ListDecl> containerList();  // BrowseINV_CONT
std::shared_ptr<const web::FormDecl> containerForm();  // UpdateINV_CONT

}  // namespace vok::booking
