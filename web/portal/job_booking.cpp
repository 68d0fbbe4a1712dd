// The client's job form (UpdateINV), a record page over INV: a new job booked with its
// addresses from the address book, its suburbs and service from the look-up lists,
// stamped, priced, numbered and inserted in the save's one transaction; a job of the
// account viewed, copied into a new job booked the same way, given or corrected its proof
// of delivery until it is billed, or deleted while no driver line holds it, no pick-up or
// delivery is recorded (an agent's included) and it is not in accounts or billed.
#include <memory>
#include <optional>
#include <string>

#include "dictionary/reads/inv.h"
#include "dictionary/reads/inv_cont.h"
#include "dictionary/reads/inv_packid.h"
#include "dictionary/reads/locfile.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/pudeladdr.h"
#include "jobs/rules/job_cancellation.h"
#include "jobs/rules/job_events.h"
#include "jobs/rules/job_roads.h"
#include "platform/base/money_text.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "platform/table/field_value.h"
#include "platform/table/row_query.h"
#include "platform/table/row_read.h"
#include "platform/web/form_engine.h"
#include "platform/web/html.h"
#include "platform/web/list_engine.h"
#include "platform/web/record_page.h"
#include "services/settings/counters.h"
#include "web/portal/booked_job.h"
#include "web/portal/job_form_takeovers.h"
#include "web/portal/job_pages.h"
#include "web/portal/portal_values.h"
#include "web/portal/web_job_stamp.h"
#include "web/portal/web_pricing.h"

namespace vok::portal {

using dict::INV_Record;
using web::FieldKind;
using web::FormCall;
using web::FormField;
using web::RequestContext;

namespace {

constexpr const char* kJobTypes[] = {"LCL", "FCL", "LTL", "FTL", "LD", "OTH"};
constexpr const char* kDatePicture = "@D6";              // dd/mm/yyyy
constexpr const char* kTimePicture = "@T1";              // hh:mm
constexpr const char* kJustBooked = "UpdateINV:Booked";  // the job the last save booked

using JobPage = web::RecordPage<INV_Record>;

// A booking field: typed for a new job, read-only on a job that exists.
template <typename T>
FormField booking(const JobPage& page, T INV_Record::*member, const char* prompt, const char* picture = "",
                  const char* comment = "") {
  FormField f = page.field(member, prompt, picture, comment);
  f.readOnlyOnChange = true;
  return f;
}

// A proof-of-delivery field: typed only on a job that exists (a new job has none).
template <typename T>
FormField pod(const JobPage& page, T INV_Record::*member, const char* prompt, const char* picture = "",
              const char* comment = "") {
  FormField f = page.field(member, prompt, picture, comment);
  f.readOnlyOnInsert = true;
  return f;
}

// A quantity: counted, weighed or measured, never below nought (the column holds the rest).
FormField counted(FormField f) {
  f.number = FormField::NumberEntry{.min = Decimal(0)};
  return f;
}

// The cubic conversion of a service offered on the web; none when it is not offered.
std::optional<std::int16_t> offeredServiceCubicFactor(std::string_view code) {
  if (code.empty()) return std::nullopt;
  auto& st = db::threadStatement("SELECT CUB_CONV FROM service WHERE SERVICE = ? AND DISPLAY_ON_WEB = 'Y'");
  std::optional<std::int16_t> factor;
  if (st.execute({std::string(code)}) && st.fetch())
    factor = static_cast<std::int16_t>(db::integerOf(st, "CUB_CONV").value_or(0));
  st.closeCursor();
  return factor;
}

bool serviceOffered(std::string_view code) { return offeredServiceCubicFactor(code).has_value(); }

// The address book's row, copied into one side's company, first two address lines and
// suburb (the third line stays as typed); only a row of the session's own account.
constexpr AddressTakeOver kOwnAddresses{.sharedAddresses = false, .lastLine = false};

bool takeService(RequestContext&, FormCall& call, std::string_view key) {
  if (!serviceOffered(key)) return false;
  call.set(&INV_Record::SERVICE, web::clipRight(key));
  return true;
}

std::vector<FormField> generalFields(const JobPage& page) {
  FormField type = booking(page, &INV_Record::JOB_TYPE, "Job Type:");
  type.kind = FieldKind::Select;
  // No type is taken for granted: the list starts on no choice, which the check refuses.
  type.choices = [](RequestContext&) {
    std::vector<std::pair<std::string, std::string>> out{{"", "--Job Type--"}};
    for (const char* t : kJobTypes) out.emplace_back(t, t);
    return out;
  };
  FormField service = booking(page, &INV_Record::SERVICE, "Service", "", "Choose from the list");
  service.required = true;
  service.lookup = "SelectSERVICE";
  service.takeLookup = takeService;
  return {page.shown(&INV_Record::JOB_NO, "Job No."),
          booking(page, &INV_Record::JOB_DATE, "Job Date", kDatePicture, "dd/mm/yyyy"),
          booking(page, &INV_Record::JOB_CLASS, "Job Class"),
          booking(page, &INV_Record::TIME_READY, "Time Ready", kTimePicture, "hh:mm"),
          type,
          service,
          booking(page, &INV_Record::REFERENCE, "Reference"),
          booking(page, &INV_Record::SERVICE_TYPE, "Service Type:"),
          booking(page, &INV_Record::XREF_JOB_NO, "XRef Job No.:"),
          booking(page, &INV_Record::CUSTOMS_FORMALITY, "Customs Formalities:")};
}

std::vector<FormField> addressFields(const JobPage& page) {
  auto company = [&](auto member, const char* prompt, JobSide side) {
    FormField f = booking(page, member, prompt, "", "or choose from the address book");
    f.lookup = "SelectPUDELADDR";
    f.takeLookup = [side](RequestContext& ctx, FormCall& call, std::string_view key) {
      return takeAddress(ctx, call, key, side, kOwnAddresses);
    };
    return f;
  };
  auto suburb = [&](auto member) {
    FormField f = booking(page, member, "City/Town");
    f.required = true;
    f.lookup = "SelectLOCFILE";
    f.takeLookup = [member](RequestContext&, FormCall& call, std::string_view key) {
      return takeSuburb(call, key, member);
    };
    return f;
  };
  return {company(&INV_Record::FR_DET1, "From Company", JobSide::Pickup),
          beside(company(&INV_Record::TO_DET1, "To Company", JobSide::Delivery)),
          booking(page, &INV_Record::FR_DET2, "From Address"),
          beside(booking(page, &INV_Record::TO_DET2, "To Address")),
          booking(page, &INV_Record::FR_DET3, ""),
          beside(booking(page, &INV_Record::TO_DET3, "")),
          booking(page, &INV_Record::FR_DET4, ""),
          beside(booking(page, &INV_Record::TO_DET4, "")),
          suburb(&INV_Record::FR_LOC),
          beside(suburb(&INV_Record::TO_LOC))};
}

// The record check of a new job (what the field rules of the page do not say).
void checkNewJob(RequestContext&, FormCall& call) {
  if (!call.adding()) return;
  if (call.scope.empty()) call.fail(&INV_Record::JOB_NO, "No account is chosen");
  const std::string typed = call.text(&INV_Record::JOB_TYPE);
  bool known = false;
  for (const char* t : kJobTypes) known = known || typed == t;
  if (!known) call.fail(&INV_Record::JOB_TYPE, "Job Type: Must be one of  LCL, FCL, LTL, FTL, LD, OTH");
  const std::string service = call.text(&INV_Record::SERVICE);
  if (!serviceOffered(web::clipRight(service)))
    call.fail(&INV_Record::SERVICE, "Service: choose a service from the list");
}

// A new job in INV (the typed fields on the primed row), stamped for the account its form
// was opened under and the session's web user; the ready date and time are today and now
// unless later ones were typed.
void stampNewJob(RequestContext& ctx, FormCall& call, INV_Record& job) {
  const std::string& account = call.scope;
  if (std::string why = accountCannotBook(account); !why.empty()) {
    call.fail(&INV_Record::JOB_NO, why);
    return;
  }
  job.JOB_NO = 0;
  job.CLIENT_CODE = account;
  if (job.JOB_DATE < Date::today()) job.JOB_DATE = Date::today();
  if (job.TIME_READY.empty() || (job.TIME_READY < Time::now() && job.JOB_DATE == Date::today()))
    job.TIME_READY = Time::now();
  job.SERVICE = web::clipRight(job.SERVICE.clip());
  stampWebJob(ctx);
}

// Prices the new job in INV, then advances the web job counter and inserts the priced
// row with that number (LAST_INSERT_ID() as the server left it), inside the save's
// transaction: the counter's row lock is held for the insert and the commit alone, and
// no job is ever stored unpriced or twice numbered.
web::WriteResult insertWebJob(RequestContext&, FormCall& call, INV_Record& job) {
  const auto factor = offeredServiceCubicFactor(job.SERVICE.clip());
  if (!factor) {
    call.fail(&INV_Record::SERVICE, "Service: choose a service from the list");
    return web::WriteResult::Failed;
  }
  job.JOB_NO = 0;
  if (const std::string refusal = priceWebJob(); !refusal.empty()) {
    call.fail(&INV_Record::JOB_NO, refusal);
    return web::WriteResult::Failed;
  }
  if (!ACCESS_INV.tryValidateRecord().done()) {
    call.fail(&INV_Record::JOB_NO, "The job could not be saved. Please try again.");
    return web::WriteResult::Failed;
  }
  auto& connection = db::Connection::forThread();
  if (!AdvanceCounterForNextStatement("INV")) {
    if (connection.lastError().kind == db::ErrorKind::Deadlock) return web::WriteResult::TryAgain;
    call.fail(&INV_Record::JOB_NO, "Failed to obtain next record number. Please try again.");
    return web::WriteResult::Failed;
  }
  if (!ACCESS_INV.tryAddWithServerValue("JOB_NO", "LAST_INSERT_ID()").done()) {
    if (ACCESS_INV.dbError().kind == db::ErrorKind::Deadlock) return web::WriteResult::TryAgain;
    call.fail(&INV_Record::JOB_NO, "The job could not be saved. Please try again.");
    return web::WriteResult::Failed;
  }
  return web::WriteResult::Done;
}

// The job rules' answer for what the client does to the stored job; false with the call
// failed at `field` when refused.
bool clientMay(FormCall& call, jobrules::Action action, const INV_Record& stored,
               const web::FieldName& field) {
  const jobrules::Verdict verdict = jobrules::check(jobrules::Road::ClientPortal, action, stored);
  if (!verdict) call.fail(field, verdict.message);
  return static_cast<bool>(verdict);
}

// The proof of delivery a client enters or corrects: only on its own job while its stage
// takes one (asked on the row as stored, locked by the save); what it changed is audited.
void checkDelivery(RequestContext&, FormCall& call, const JobPage::Change& change) {
  const INV_Record& stored = change.stored;
  const std::string& account = call.scope;
  if (account.empty() || stored.CLIENT_CODE.clip() != account) {
    call.fail(&INV_Record::POD_NAME, "Record not found");
    return;
  }
  clientMay(call, jobrules::Action::Deliver, stored, &INV_Record::POD_NAME);
}

// Why the job a change form opened takes no save of the client's (its proof of delivery is
// all the client changes), as the job stands now; none while it takes one.
std::optional<jobrules::Verdict> closedToClient(const FormCall& call) {
  dict::INV_Record job;
  const auto no = rowIdOf(call.rowKey);
  if (!call.changing() || !no || !dict::readRow(job, *no).found) return std::nullopt;
  const jobrules::Verdict verdict =
      jobrules::check(jobrules::Road::ClientPortal, jobrules::Action::Deliver, job);
  if (verdict) return std::nullopt;
  return verdict;
}

// The job's audit row of each delivery field the client changed, in the save's transaction.
void auditDelivery(RequestContext& ctx, FormCall& call, const JobPage::Change& change) {
  if (!jobrules::auditDelivery(change.stored, change.row, ctx.login().LOGIN_ID.clip()))
    call.fail(&INV_Record::POD_NAME, "The job could not be saved. Please try again.");
}

// A deleted job is cancelled as the office cancels one (its cancellation record is written
// before the delete) and leaves nothing under its number: its legs, shipment lines,
// containers, pack IDs and the rest go in the delete's transaction.
void removeDeletedJobsLines(RequestContext&, FormCall& call, const INV_Record& deleted) {
  if (!jobrules::removeCancelledJobsRows(deleted.JOB_NO))
    call.fail(&INV_Record::JOB_NO, "The record could not be deleted.");
}

// Why a job deleted here is in the cancelled jobs.
constexpr const char* kDeletedHere = "Deleted by the client on the client portal";

}  // namespace

std::shared_ptr<const web::FormDecl> jobForm() {
  auto f = std::make_shared<web::FormDecl>();
  f->procedure = "UpdateINV";
  f->heading = "Job Booking";
  f->cancelButton = true;
  // A job is saved under the account its form was opened for, and only while the session
  // still works for it.
  f->scope = currentAccount;
  f->scopeChanged = accountChangedText;
  JobPage page(*f, ACCESS_INV, INV);
  page.key(&INV_Record::JOB_NO, INV_Record::JOB_NO_KEY);
  page.owned([](RequestContext& ctx, const INV_Record& job) {
    const std::string account = currentAccount(ctx);
    return !account.empty() && job.CLIENT_CODE.clip() == account;
  });
  FormField instructions = booking(page, &INV_Record::DRIVER_INSTR, "Driver Instructions");
  instructions.kind = FieldKind::TextArea;
  f->tabs = {{"General Job Details", generalFields(page)},
             {"Pickup Details and  Delivery Details",
              addressFields(page),
              {},
              {},
              {"Pickup Details", "Delivery Details"}},
             {"Shipment Lines",
              {},
              [lines = shipmentLinesList(&dict::INV_Record::CLIENT_CODE, currentAccount)](RequestContext& ctx,
                                                                                          FormCall& call) {
                // A new job (a copy too) has no lines yet.
                if (call.adding()) return;
                ctx.setValue(kShownJob, call.rowKey);
                web::ListEngine::draw(ctx, *lines);
              }},
             {"Total Quantities",
              {counted(booking(page, &INV_Record::ITEMS, "Total Items")),
               beside(counted(booking(page, &INV_Record::WEIGHT, "Total Weight (in Kgs)"))),
               beside(counted(booking(page, &INV_Record::CUBIC, "Total Cubic Metres")))}},
             {"Other Details", {instructions}},
             {"POD Details",
              {pod(page, &INV_Record::DATE_DELIVERED, "Date Delivered", kDatePicture, "dd/mm/yyyy"),
               beside(pod(page, &INV_Record::CUSTOM_CLEARED_DATE, "Date Customs cleared", kDatePicture,
                          "dd/mm/yyyy")),
               pod(page, &INV_Record::TIME_DELIVERED, "Time Delivered:", kTimePicture),
               beside(pod(page, &INV_Record::CUSTOM_CLEARED_TIME, "Time Customs cleared", kTimePicture)),
               pod(page, &INV_Record::POD_NAME, "POD Name")}},
             {"Charges",
              {page.shown(&INV_Record::INV_CHG, "Charge (ex.GST)"),
               beside(page.shown(&INV_Record::FUEL_SURCHARGE_AMT, "Fuel Surcharge")),
               beside(page.shown(&INV_Record::GST_AMT, "GST Amt"))}}};
  f->prime = [](RequestContext&, FormCall& call) {
    call.set(&INV_Record::JOB_NO, "");
    call.set(&INV_Record::ITEMS, "1");
    call.set(&INV_Record::JOB_TYPE, "");
    call.show(&INV_Record::JOB_DATE, Date::today());
    // Nothing weighed or measured yet: blank, not nought.
    call.set(&INV_Record::WEIGHT, "");
    call.set(&INV_Record::CUBIC, "");
  };
  // A copy keeps what was booked (service, addresses, quantities, instructions) and
  // starts as a new job does: one item, today, no number, delivery or price.
  f->copy = [](RequestContext&, FormCall& call) {
    const web::FieldName notCopied[] = {
        &INV_Record::TIME_READY,     &INV_Record::DATE_DELIVERED,      &INV_Record::CUSTOM_CLEARED_DATE,
        &INV_Record::TIME_DELIVERED, &INV_Record::CUSTOM_CLEARED_TIME, &INV_Record::POD_NAME,
        &INV_Record::INV_CHG,        &INV_Record::FUEL_SURCHARGE_AMT,  &INV_Record::GST_AMT};
    for (const auto& name : notCopied) call.set(name, "");
    call.set(&INV_Record::ITEMS, "1");
    call.show(&INV_Record::JOB_DATE, Date::today());
  };
  f->validate = checkNewJob;
  // A job the client can no longer save (billed, a quote) opens read-only and says why
  // before anything is typed; the save still asks the same of the row it locks, so a post
  // of such a form is refused all the same.
  f->opened = [](RequestContext&, FormCall& call) {
    if (closedToClient(call)) call.viewOnly = true;
  };
  // The reason takes the focus (there is no field to type in), so the form opens on it;
  // the job just booked is shown once with word of its booking and its price.
  f->beforeForm = [](RequestContext& ctx, FormCall& call) {
    if (call.viewOnly) {
      if (const auto why = closedToClient(call)) {
        ctx.raw(
            "<div class=\"alert\" id=\"updateinv_job_closed\" tabindex=\"-1\" autofocus data-focus=\"1\">");
        ctx.text(why->message);
        ctx.raw("</div>\r\n");
      }
    }
    if (call.action != web::FormAction::View || call.rowKey.empty() ||
        ctx.sessionValue(kJustBooked) != call.rowKey)
      return;
    ctx.deleteSessionValue(kJustBooked);
    if (const auto job = rowIdOf(call.rowKey)) writeBookedJob(ctx, *job, currentAccount(ctx));
  };
  page.beforeInsert(stampNewJob);
  page.insert(insertWebJob);
  page.beforeUpdate(checkDelivery);
  page.afterUpdate(auditDelivery);
  // A client deletes only its own job while its stage allows (asked on the row as stored,
  // locked by the delete): none a driver has been given (a driver line is enough), none
  // whose pick-up or delivery is recorded (an agent's job has no driver line).
  page.beforeDelete([](RequestContext& ctx, FormCall& call, const INV_Record& job) {
    if (!clientMay(call, jobrules::Action::Delete, job, &INV_Record::JOB_NO)) return;
    if (const std::string why = recordWebCancellation(ctx, job, kDeletedHere); !why.empty())
      call.fail(&INV_Record::JOB_NO, why);
  });
  page.afterDelete(removeDeletedJobsLines);
  f->saved = [](RequestContext& ctx, FormCall& call) {
    if (call.adding()) {
      ctx.setSessionValue("SAVE_JOB_NO", call.rowKey);
      ctx.setSessionValue(call.form.keyField, call.rowKey);  // the job list's chosen row
      ctx.setSessionValue(kJustBooked, call.rowKey);
    }
    // The job is shown as saved, with its number and price.
    call.nextPage = "UpdateINV";
    call.nextQuery = {{"View_btn", "View"}, {call.form.keyField, call.rowKey}};
  };
  return f;
}

}  // namespace vok::portal
