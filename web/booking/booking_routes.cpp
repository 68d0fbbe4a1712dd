// The booking portal's route and tag tables. The job enquiry, the address book and the
// service look-up are the client portal's pages, served here unchanged.
#include "platform/web/form_engine.h"
#include "platform/web/list_engine.h"
#include "web/booking/booking_document_download.h"
#include "web/booking/booking_header.h"
#include "web/booking/booking_job_form.h"
#include "web/booking/booking_job_numbers.h"
#include "web/booking/booking_lists.h"
#include "web/booking/booking_login.h"
#include "web/booking/booking_pages.h"
#include "web/booking/containers.h"
#include "web/booking/extra_legs.h"
#include "web/portal/job_pages.h"
#include "web/portal/portal_pages.h"
#include "web/portal/portal_values.h"
#include "web/portal/web_login.h"

namespace vok::booking {

web::Routes bookingRoutes() {
  web::Routes r;
  r.setTableAllowList(bookingTable);
  // A login whose user, or whose account line for the chosen account, has been taken
  // away ends at its next request.
  r.setLoginCheck(
      [](web::RequestContext& ctx) { return portal::loginStandingOf(ctx, portal::LoginType::Client); });
  // A booking left open when its session ends gives its number back.
  r.setSessionEnd(giveEndedSessionBooking);
  web::PageRoute home;
  home.procedure = "IndexPage";
  home.names = {"indexpage", "index.htm"};
  home.wholePage = bookingIndexPage;
  r.addPage(home);
  r.addTag("PageHeaderTag", bookingPageHeader);
  r.addTag("PageFooterTag", portal::writeFooter);
  r.addTag("DisplayLoginMessage", portal::displayLoginMessage);
  r.addTag("PopupLoginMessage", portal::popupLoginMessage);
  web::ListEngine::add(r, portal::addressList(), {"browsepudeladdr"}, "Pickup/Delivery Addresses");
  web::ListEngine::add(r, bookingJobList(), {"browseinv", "jobbrowsing"}, "Job Browsing");
  web::FormEngine::add(r, portal::addressForm(), {"updatepudeladdr"}, "Update Address");
  web::FormEngine::add(r, bookingLoginForm(), {"loginform"});
  web::ListEngine::add(r, portal::accountList(), {"selectaccount"}, "Select Account");
  web::FormEngine::add(r, bookingAccountForm(), {"getaccount"});
  web::FormEngine::add(r, portal::jobSelectionForm(), {"jobselection"}, "Job Enquiry");
  web::ListEngine::add(r, portal::serviceLookup(), {"selectservice"}, "Select Service Code");
  web::ListEngine::add(r, bookingLocationLookup(), {"selectlocfile"}, "Select Location");
  web::ListEngine::add(r, bookingAddressLookup(), {"selectpudeladdr"}, "Pickup/Delivery Addresses");
  // A job's shipment lines, as the client portal lists them: only the session account's.
  web::ListEngine::add(r, portal::shipmentLinesList(&dict::INV_Record::CLIENT_CODE, portal::currentAccount),
                       {"browseinv_detail"});
  web::ListEngine::add(r, bookingQuoteList(), {"browseinvquotes", "quoyebrowsing"}, "Quote Browsing");
  web::FormEngine::add(r, bookingJobForm(), {"updateinv"}, "Job Booking");
  web::PageRoute confirm;
  confirm.procedure = "ConfirmJob";
  confirm.names = {"confirmjob"};
  confirm.loginRequired = true;
  confirm.title = "Job Confirmation";
  r.addPage(confirm);
  r.addTag("ConfirmJob", writeJobConfirmation);
  // The document list's value request (the form's other fields are the form's own parts).
  web::PageRoute docList;
  docList.procedure = "UpdateINV_DocList";
  docList.names = {"updateinv_doclist_value"};
  docList.loginRequired = true;
  docList.post = refreshDocumentList;
  docList.wholePage = refreshDocumentList;
  r.addPage(docList);
  // A document of the session's job, sent to be saved.
  web::PageRoute document;
  document.procedure = kDocumentPage;
  document.names = {"jobdocument"};
  document.loginRequired = true;
  document.wholePage = sendJobDocument;
  r.addPage(document);
  // The job's extra legs and containers: lists the booking form embeds, forms in their dialogs.
  web::ListEngine::add(r, extraLegList(), {"browseinv_foj"});
  web::FormEngine::add(r, extraLegForm(), {"updateinv_foj"}, "Update Extra Job Legs");
  web::ListEngine::add(r, containerList(), {"browseinv_cont"});
  web::FormEngine::add(r, containerForm(), {"updateinv_cont"}, "Update Container");
  return r;
}

}  // namespace vok::booking
