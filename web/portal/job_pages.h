#pragma once
// The client portal's job and address pages: the job form, the job enquiry and the job
// list, the address book and the look-up lists of services, suburbs and addresses.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "dictionary/tables/inv.h"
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

// The request value by which a job form tells the lists drawn inside it (in the same
// request) the job it shows: the row its instance opened, never a session value.
inline constexpr const char* kShownJob = "_shownjob";

// Who the session is as a job's owner (its account, or its agent); empty: nobody.
using SessionOwner = std::function<std::string(const web::RequestContext&)>;

// The job's field that names its owner (`&INV_Record::CLIENT_CODE`, `&INV_Record::AGENT_CODE`).
using JobOwnerField = decltype(&dict::INV_Record::CLIENT_CODE);

// Whether job `job` exists with `owner` as its `field` (a failed read: no).
bool jobOwnedBy(std::uint32_t job, JobOwnerField field, std::string_view owner);

// The job's shipment lines (BrowseINV_DETAIL) inside a job form: the lines of the job
// the form shows (`kShownJob`), only while that job's `ownerField` is the session's
// `owner`.
std::shared_ptr<const web::ListDecl> shipmentLinesList(JobOwnerField ownerField, SessionOwner owner);

// The range of job dates an enquiry asks for, from the dates as typed, into the session
// values the job lists read ("FromDate_SQL", "ToDate_SQL", "FromDate", "ToDate").
void storeJobRange(web::RequestContext& ctx, std::string_view fromDate, std::string_view toDate);

// The date range of an enquiry form.
inline constexpr web::OwnField kFromDate{"FROM_DATE"};
inline constexpr web::OwnField kToDate{"TO_DATE"};

// An enquiry's typed dates (kFromDate, kToDate): one that is not a day (31/02/2026, a
// word) fails with its own message, never taken as today.
void checkEnquiryDates(web::RequestContext& ctx, web::FormCall& call);

}  // namespace vok::portal
