#pragma once
// The client portal's job and address pages: the job form, the job enquiry and the job
// list, the address book and the look-up lists of services, suburbs and addresses.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/web/form_engine.h"
#include "platform/web/list_engine.h"

namespace vok::portal {

std::shared_ptr<const web::FormDecl> jobForm();           // UpdateINV
std::shared_ptr<const web::FormDecl> jobSelectionForm();  // JobSelection
std::shared_ptr<const web::ListDecl> jobList();           // BrowseINV
std::shared_ptr<const web::ListDecl> addressList();       // BrowsePUDELADDR
std::shared_ptr<const web::FormDecl> addressForm();       // UpdatePUDELADDR
std::shared_ptr<const web::ListDecl> serviceLookup();     // SelectSERVICE
std::shared_ptr<const web::ListDecl> suburbLookup();      // SelectLOCFILE
std::shared_ptr<const web::ListDecl> addressLookup();     // SelectPUDELADDR

}  // namespace vok::portal
