// The client's job form (UpdateINV), a record page over INV: a new job booked with its
// addresses from the address book, its suburbs and service from the look-up lists,
// stamped, priced, numbered and inserted in the save's one transaction; a job of the
// account viewed, copied into a new job booked the same way, given its proof of delivery
// while none is recorded, or deleted while nothing has been done with it.
#include <memory>
#include <optional>
#include <string>

#include "dictionary/reads/inv_cont.h"
#include "dictionary/reads/inv_packid.h"
#include "dictionary/reads/locfile.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_driv.h"
#include "dictionary/tables/pudeladdr.h"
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

FormField beside(FormField f) {
  f.sameRow = true;
  return f;
}

bool digitsKey(std::string_view key) {
  return !key.empty() && key.size() <= 10 && key.find_first_not_of("0123456789") == std::string_view::npos;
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
bool copyAddress(RequestContext& ctx, FormCall& call, std::string_view key, const char* side) {
  const std::string account = currentAccount(ctx);
  if (account.empty() || !digitsKey(key)) return false;
  if (ACCESS_PUDELADDR.sendSql("SELECT * FROM pudeladdr WHERE REC_ID = ? AND CLIENT_CODE = ?",
                               {std::stoull(std::string(key)), account}) != 0 ||
      ACCESS_PUDELADDR.nextRow() != 0)
    return false;
  const std::string p = std::string("INV:") + side;
  call.fields.set(p + "_DET1", PUDELADDR.DET1.clip());
  call.fields.set(p + "_DET2", PUDELADDR.DET2.clip());
  call.fields.set(p + "_DET3", PUDELADDR.DET3.clip());
  call.fields.set(p + "_LOC", PUDELADDR.LOC.clip());
  return true;
}

bool takeService(RequestContext&, FormCall& call, std::string_view key) {
  if (!serviceOffered(key)) return false;
  call.fields.set("INV:SERVICE", std::string(web::clipRight(key)));
  return true;
}

// A suburb of the suburb list (its record id) into the field.
bool takeSuburb(FormCall& call, std::string_view key, const std::string& fieldName) {
  if (!digitsKey(key)) return false;
  const unsigned long long id = std::stoull(std::string(key));
  dict::LOCFILE_Record suburb;
  if (id > 0xFFFFFFFFULL || !dict::readRow(suburb, static_cast<std::uint32_t>(id)).found) return false;
  call.fields.set(fieldName, std::string(web::clipRight(suburb.LOC.view())));
  return true;
}

std::vector<FormField> generalFields(const JobPage& page) {
  FormField type = booking(page, &INV_Record::JOB_TYPE, "Job Type:");
  type.kind = FieldKind::Select;
  type.choices = [](RequestContext&) {
    std::vector<std::pair<std::string, std::string>> out;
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
  auto company = [&](auto member, const char* prompt, const char* side) {
    FormField f = booking(page, member, prompt, "", "or choose from the address book");
    f.lookup = "SelectPUDELADDR";
    f.takeLookup = [side](RequestContext& ctx, FormCall& call, std::string_view key) {
      return copyAddress(ctx, call, key, side);
    };
    return f;
  };
  auto suburb = [&](auto member) {
    FormField f = booking(page, member, "City/Town");
    f.required = true;
    f.lookup = "SelectLOCFILE";
    f.takeLookup = [name = f.name](RequestContext&, FormCall& call, std::string_view key) {
      return takeSuburb(call, key, name);
    };
    return f;
  };
  return {company(&INV_Record::FR_DET1, "From Company", "FR"),
          beside(company(&INV_Record::TO_DET1, "To Company", "TO")),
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
void checkNewJob(RequestContext& ctx, FormCall& call) {
  if (!call.adding()) return;
  if (currentAccount(ctx).empty()) call.fail("INV:JOB_NO", "No account is chosen");
  const std::string typed = call.field("INV:JOB_TYPE");
  bool known = false;
  for (const char* t : kJobTypes) known = known || typed == t;
  if (!known) call.fail("INV:JOB_TYPE", "Job Type: Must be one of  LCL, FCL, LTL, FTL, LD, OTH");
  const std::string service = call.field("INV:SERVICE");
  if (!serviceOffered(web::clipRight(service)))
    call.fail("INV:SERVICE", "Service: choose a service from the list");
  for (const auto& t : call.form.tabs)
    for (const auto& field : t.fields)
      if (field.name == "INV:ITEMS" || field.name == "INV:WEIGHT" || field.name == "INV:CUBIC") {
        const std::string value = call.field(field.name);
        std::string_view typed = web::clipRight(value);
        while (!typed.empty() && typed.front() == ' ') typed.remove_prefix(1);
        if (!typed.empty() && typed.front() == '-')
          call.fail(field.name, field.prompt + " must not be negative.");
      }
}

// A new job in INV (the typed fields on the primed row), stamped for the session's
// account and web user; the ready date and time are today and now unless later ones
// were typed.
void stampNewJob(RequestContext& ctx, FormCall& call) {
  const std::string account = currentAccount(ctx);
  if (std::string why = accountCannotBook(account); !why.empty()) {
    call.fail("INV:JOB_NO", why);
    return;
  }
  INV.JOB_NO = 0;
  INV.CLIENT_CODE = account;
  if (INV.JOB_DATE < Date::today()) INV.JOB_DATE = Date::today();
  if (INV.TIME_READY.empty() || (INV.TIME_READY < Time::now() && INV.JOB_DATE == Date::today()))
    INV.TIME_READY = Time::now();
  INV.SERVICE = web::clipRight(INV.SERVICE.clip());
  stampWebJob(ctx);
}

// Prices the new job in INV, then advances the web job counter and inserts the priced
// row with that number (LAST_INSERT_ID() as the server left it), inside the save's
// transaction: the counter's row lock is held for the insert and the commit alone, and
// no job is ever stored unpriced or twice numbered.
web::WriteResult insertWebJob(RequestContext&, FormCall& call) {
  const auto factor = offeredServiceCubicFactor(INV.SERVICE.clip());
  if (!factor) {
    call.fail("INV:SERVICE", "Service: choose a service from the list");
    return web::WriteResult::Failed;
  }
  INV.JOB_NO = 0;
  if (const std::string refusal = priceWebJob(); !refusal.empty()) {
    call.fail("INV:JOB_NO", refusal);
    return web::WriteResult::Failed;
  }
  if (!ACCESS_INV.tryValidateRecord().done()) {
    call.fail("INV:JOB_NO", "The job could not be saved. Please try again.");
    return web::WriteResult::Failed;
  }
  auto& connection = db::Connection::forThread();
  if (!AdvanceCounterForNextStatement("INV")) {
    if (connection.lastError().kind == db::ErrorKind::Deadlock) return web::WriteResult::TryAgain;
    call.fail("INV:JOB_NO", "Failed to obtain next record number. Please try again.");
    return web::WriteResult::Failed;
  }
  if (!ACCESS_INV.tryAddWithServerValue("JOB_NO", "LAST_INSERT_ID()").done()) {
    if (ACCESS_INV.dbError().kind == db::ErrorKind::Deadlock) return web::WriteResult::TryAgain;
    call.fail("INV:JOB_NO", "The job could not be saved. Please try again.");
    return web::WriteResult::Failed;
  }
  return web::WriteResult::Done;
}

// The job rules' answer for what the client does to the stored job; false with the call
// failed at `field` when refused.
bool clientMay(FormCall& call, jobrules::Action action, const INV_Record& stored, const char* field) {
  const jobrules::Verdict verdict = jobrules::check(jobrules::Road::ClientPortal, action, stored);
  if (!verdict) call.fail(field, verdict.message);
  return static_cast<bool>(verdict);
}

// A proof of delivery is recorded (a delivery, a POD name or a customs clearance).
bool deliveryRecorded(const INV_Record& job) {
  return !job.DATE_DELIVERED.empty() || !job.TIME_DELIVERED.empty() ||
         !web::clipRight(job.POD_NAME.clip()).empty() || !job.CUSTOM_CLEARED_DATE.empty() ||
         !job.CUSTOM_CLEARED_TIME.empty();
}

// The proof of delivery a client types: only on its own job while its stage takes one
// (asked on the row as stored, locked by the save), and never over a delivery the office,
// a device or an agent has recorded.
void checkDelivery(RequestContext& ctx, FormCall& call, const void* storedRow) {
  const auto& stored = *static_cast<const INV_Record*>(storedRow);
  const std::string account = currentAccount(ctx);
  if (account.empty() || stored.CLIENT_CODE.clip() != account) {
    call.fail("INV:POD_NAME", "Record not found");
    return;
  }
  if (!clientMay(call, jobrules::Action::Deliver, stored, "INV:POD_NAME")) return;
  if (deliveryRecorded(stored)) {
    call.fail("INV:POD_NAME",
              "The delivery of this job has been recorded already and cannot be changed here.");
  }
}

// The job's audit row of each delivery field the client changed, in the save's transaction.
void auditDelivery(RequestContext& ctx, FormCall& call, const void* storedRow) {
  if (!jobrules::auditDelivery(*static_cast<const INV_Record*>(storedRow), INV, ctx.login().LOGIN_ID.clip()))
    call.fail("INV:POD_NAME", "The job could not be saved. Please try again.");
}

// A deleted job leaves nothing under its number: its containers and pack IDs go in the
// delete's transaction (its legs and shipment lines go with it through the table's relations).
void removeDeletedJobsLines(RequestContext&, FormCall& call) {
  const std::uint32_t job = INV.JOB_NO;
  const db::Outcome done = db::runWork([&](db::Work& work) {
    (void)(work.step(table::deleteWhere(table::eq(&dict::INV_CONT_Record::JOB_NO, job))) &&
           work.step(table::deleteWhere(table::eq(&dict::INV_PACKID_Record::JOB_NO, job))));
  });
  if (!done) call.fail("INV:JOB_NO", "The record could not be deleted.");
}

}  // namespace

std::shared_ptr<const web::FormDecl> jobForm() {
  auto f = std::make_shared<web::FormDecl>();
  f->procedure = "UpdateINV";
  f->heading = "Job Booking";
  f->cancelButton = true;
  JobPage page(*f, ACCESS_INV, INV);
  page.key(&INV_Record::JOB_NO, INV_Record::JOB_NO_KEY);
  page.owned([](RequestContext& ctx) {
    const std::string account = currentAccount(ctx);
    return !account.empty() && INV.CLIENT_CODE.clip() == account;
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
              {booking(page, &INV_Record::ITEMS, "Total Items"),
               beside(booking(page, &INV_Record::WEIGHT, "Total Weight (in Kgs)")),
               beside(booking(page, &INV_Record::CUBIC, "Total Cubic Metres"))}},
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
    call.fields.set("INV:JOB_NO", "");
    call.fields.set("INV:ITEMS", "1");
    call.fields.set("INV:JOB_TYPE", kJobTypes[0]);
    call.fields.set("INV:JOB_DATE", showDate(Date::today()));
    // Nothing weighed or measured yet: blank, not nought.
    call.fields.set("INV:WEIGHT", "");
    call.fields.set("INV:CUBIC", "");
  };
  // A copy keeps what was booked (service, addresses, quantities, instructions) and
  // starts as a new job does: one item, today, no number, delivery or price.
  f->copy = [](RequestContext&, FormCall& call) {
    for (const char* name :
         {"INV:TIME_READY", "INV:DATE_DELIVERED", "INV:CUSTOM_CLEARED_DATE", "INV:TIME_DELIVERED",
          "INV:CUSTOM_CLEARED_TIME", "INV:POD_NAME", "INV:INV_CHG", "INV:FUEL_SURCHARGE_AMT", "INV:GST_AMT"})
      call.fields.set(name, "");
    call.fields.set("INV:ITEMS", "1");
    call.fields.set("INV:JOB_DATE", showDate(Date::today()));
  };
  f->validate = checkNewJob;
  // The job just booked is shown once with word of its booking and its price.
  f->beforeForm = [](RequestContext& ctx, FormCall& call) {
    if (call.action != 5 || call.rowKey.empty() || ctx.sessionValue(kJustBooked) != call.rowKey) return;
    ctx.deleteSessionValue(kJustBooked);
    writeBookedJob(ctx, static_cast<std::uint32_t>(std::stoul(call.rowKey)), currentAccount(ctx));
  };
  web::RecordSource& source = page.source();
  source.beforeInsert = stampNewJob;
  source.insert = insertWebJob;
  source.beforeUpdate = checkDelivery;
  source.afterUpdate = auditDelivery;
  // A client deletes only its own job while its stage allows (asked on the row as stored,
  // locked by the delete), and none a driver has been given.
  source.beforeDelete = [](RequestContext&, FormCall& call) {
    if (!clientMay(call, jobrules::Action::Delete, INV, "INV:JOB_NO")) return;
    const table::RowRead driverLine =
        table::rowExists(ACCESS_INV_DRIV, dict::INV_DRIV_Record::JOB_NO_KEY, {INV.JOB_NO});
    if (driverLine.failed || driverLine.found)
      call.fail("INV:JOB_NO", "This job has been allocated to a driver. It cannot be deleted.");
  };
  source.afterDelete = removeDeletedJobsLines;
  f->saved = [](RequestContext& ctx, FormCall& call) {
    if (call.adding()) {
      ctx.setSessionValue("SAVE_JOB_NO", call.rowKey);
      ctx.setSessionValue("INV:JOB_NO", call.rowKey);  // the job list's chosen row
      ctx.setSessionValue(kJustBooked, call.rowKey);
    }
    // The job is shown as saved, with its number and price.
    call.nextPage = "UpdateINV";
    call.nextQuery = {{"View_btn", "View"}, {"INV:JOB_NO", call.rowKey}};
  };
  return f;
}

}  // namespace vok::portal
