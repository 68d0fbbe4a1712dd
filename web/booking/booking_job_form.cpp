// The booking portal's job form (UpdateINV), a record page over INV. A new booking takes
// its number when it opens (its legs and containers are written under it before the job
// row); the save checks the booking, stamps it for the session's account and login and
// prices it in its own transaction; Cancel gives an unsaved booking's number back. Every
// row it opens is one of the session's account's (RecordPage's ownership check), and the
// job number it works under comes from its own instance, never from a request.
#include "web/booking/booking_job_form.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dictionary/reads/control.h"
#include "dictionary/reads/inv.h"
#include "dictionary/reads/inv_cont.h"
#include "dictionary/reads/inv_foj.h"
#include "dictionary/reads/inv_packid.h"
#include "dictionary/reads/locfile.h"
#include "dictionary/reads/pudeladdr.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_cont.h"
#include "dictionary/tables/inv_foj.h"
#include "dictionary/tables/locfile.h"
#include "dictionary/tables/pudeladdr.h"
#include "dictionary/tables/service.h"
#include "jobs/rules/job_cancellation.h"
#include "jobs/rules/job_roads.h"
#include "platform/base/decimal.h"
#include "platform/db/work.h"
#include "platform/table/row_changes.h"
#include "platform/table/row_query.h"
#include "platform/table/row_read.h"
#include "platform/web/form_instance.h"
#include "platform/web/html.h"
#include "platform/web/record_page.h"
#include "web/booking/booking_document_download.h"
#include "web/booking/booking_documents.h"
#include "web/booking/booking_job_numbers.h"
#include "web/booking/booking_login.h"
#include "web/booking/booking_pages.h"
#include "web/booking/job_lines.h"
#include "web/portal/booked_job.h"
#include "web/portal/job_form_takeovers.h"
#include "web/portal/portal_values.h"
#include "web/portal/web_job_stamp.h"
#include "web/portal/web_pricing.h"

namespace vok::booking {

using dict::INV_Record;
using web::FieldKind;
using web::FormCall;
using web::FormField;
using web::RequestContext;

namespace {

// A booking without the session's account (its client code), as the job's check words it.
constexpr const char* kNoAccount = "INV:CLIENT_CODE Must not be Zero or Blank";

using BookingPage = web::RecordPage<INV_Record>;

constexpr const char* kDatePicture = "@D6";  // dd/mm/yyyy
constexpr const char* kTimePicture = "@T1";  // hh:mm
constexpr const char* kNoNumber = "Failed to obtain next record number. Please cancel and try again.";
// The form's fields that are no columns of INV: a choice the save reads, the common
// address codes typed for each side (spent once they fill it), the files sent with it.
constexpr web::OwnField kQuoteBox{"CREATE_QUOTE"};
constexpr web::OwnField kPickupCode{"PU_ADDR_CODE"};
constexpr web::OwnField kDeliveryCode{"DEL_ADDR_CODE"};
constexpr web::OwnField kFirstFile{"FILE_NAME"};
// Common addresses: the account's own and the ones every client may use, all four lines.
constexpr portal::AddressTakeOver kCommonAddresses{.sharedAddresses = true, .lastLine = true};

using portal::beside;
using portal::JobSide;

FormField datePicked(FormField f) {
  f.datePicker = true;
  return f;
}

bool sessionFlag(const RequestContext& ctx, Permission permission) {
  return ctx.sessionValue(permissionFlagName(permission)) == "Y";
}

// A company default the login kept in the session (booking_login.cpp).
template <typename T>
std::string companyDefault(const RequestContext& ctx, T dict::CONTROL_Record::*member) {
  return ctx.sessionValue(companyDefaultName(member));
}

std::string upperText(std::string_view text) {
  std::string out(web::clipRight(text));
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string typedText(const FormCall& call, const web::FieldName& name) {
  const std::string value = call.text(name);
  std::string_view t = web::clipRight(value);
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  return std::string(t);
}

// The services a client may book on the web, by code.
std::vector<std::pair<std::string, std::string>> webServices(RequestContext&) {
  std::vector<std::pair<std::string, std::string>> out{{"", "--Service--"}};
  ACCESS_SERVICE.set(dict::SERVICE_Record::BY_SERVICE);
  while (ACCESS_SERVICE.tryNext().done()) {
    if (web::clipRight(SERVICE.DISPLAY_ON_WEB.clip()).empty()) continue;
    const std::string code(web::clipRight(SERVICE.SERVICE.clip()));
    out.emplace_back(code, code);
  }
  return out;
}

web::OwnField codeOf(JobSide side) { return side == JobSide::Pickup ? kPickupCode : kDeliveryCode; }

// A common address (its record id, or its code when `byCode`) of the form's account
// or one every client may use, into one side of the booking; the code is then spent.
bool takeAddress(RequestContext& ctx, FormCall& call, std::string_view key, JobSide side, bool byCode) {
  const bool taken = byCode ? portal::takeAddressByCode(ctx, call, key, side, kCommonAddresses)
                            : portal::takeAddress(ctx, call, key, side, kCommonAddresses);
  if (taken) call.set(codeOf(side), "");
  return taken;
}

std::vector<FormField> generalFields(const BookingPage& page) {
  FormField service = page.field(&INV_Record::SERVICE, "Service Code");
  service.kind = FieldKind::Select;
  service.choices = webServices;
  service.required = true;
  FormField con =
      page.field(&INV_Record::CON_NOTE, "Cons. Number", "", "Leave blank to default to \"Job Number\"");
  return {page.shown(&INV_Record::JOB_NO, "Job Number"),
          beside(con),
          datePicked(page.field(&INV_Record::JOB_DATE, "Job Date", kDatePicture, "dd/mm/yyyy")),
          beside(page.field(&INV_Record::TIME_READY, "Time Ready", kTimePicture, "hh:mm")),
          service,
          beside(page.field(&INV_Record::REFERENCE, "Reference")),
          page.field(&INV_Record::ORDER_NO, "Order Number")};
}

// Number entries, each range told as soon as a value is typed: 1 to 9999 items, a weight
// of at least 0.1 kg, cubic metres of at least 0 (a negative volume would be priced and
// shown to the office); the column holds the rest.
std::vector<FormField> quantityFields(const BookingPage& page) {
  FormField items = page.field(&INV_Record::ITEMS, "Total Items");
  items.required = true;
  items.number = FormField::NumberEntry{.min = Decimal(1), .max = Decimal(9999)};
  FormField weight = page.field(&INV_Record::WEIGHT, "Total Weight (in Kgs)");
  weight.required = true;
  weight.number = FormField::NumberEntry{.min = Decimal::fromUnits(1, 1)};
  FormField cubic = page.field(&INV_Record::CUBIC, "Total Cubic Metres");
  cubic.number = FormField::NumberEntry{.min = Decimal(0)};
  return {items, beside(weight), beside(cubic)};
}

// A common address code as typed: its address fills the side's five fields (the code is
// then spent); a code of no address is refused with the field's message.
bool takeTypedCode(RequestContext& ctx, FormCall& call, JobSide side) {
  const std::string code = upperText(typedText(call, codeOf(side)));
  if (code.empty()) return false;
  if (takeAddress(ctx, call, code, side, true)) return true;
  call.fail(codeOf(side), std::string(side == JobSide::Pickup ? "Pickup" : "Delivery") +
                              " Address Code not found: " + code);
  return false;
}

std::vector<FormField> addressFields(const BookingPage& page) {
  auto code = [](JobSide side, const char* prompt) {
    FormField f{std::string(codeOf(side).name), prompt, "", FieldKind::Text, 10};
    f.lookup = "SelectPUDELADDR";
    // Typed or chosen in the list, the code fills its side at once; the code input comes
    // back empty with the code used as its placeholder and comment, and the page goes on
    // to the next field.
    const auto spent = [side](FormCall& call, const std::string& used) {
      const std::string name(codeOf(side).name);
      call.placeholders[name] = used;
      call.comments[name] = web::clipRight(PUDELADDR.CODE.clip());
      call.focusNext = side == JobSide::Pickup ? std::string(kDeliveryCode.name)
                                               : web::FieldName(&INV_Record::FR_DET1).text();
    };
    f.takeLookup = [side, spent](RequestContext& ctx, FormCall& call, std::string_view key) {
      if (!takeAddress(ctx, call, key, side, false)) return false;
      spent(call, std::string(web::clipRight(PUDELADDR.CODE.clip())));
      return true;
    };
    f.onValue = [side, spent](RequestContext& ctx, FormCall& call) {
      const std::string used = upperText(typedText(call, codeOf(side)));
      std::vector<std::string> filled;
      if (!takeTypedCode(ctx, call, side)) return filled;
      spent(call, used);
      for (const auto& n : portal::addressFields(side, kCommonAddresses)) filled.push_back(n.text());
      return filled;
    };
    return f;
  };
  auto required = [&](auto member, const char* prompt) {
    FormField f = page.field(member, prompt);
    f.required = true;
    return f;
  };
  auto suburb = [&](auto member, const char* prompt) {
    FormField f = required(member, prompt);
    f.lookup = "SelectLOCFILE";
    // A suburb chosen in the list: the pickup side goes on to the delivery suburb, the
    // delivery side to no field.
    f.takeLookup = [member](RequestContext&, FormCall& call, std::string_view key) {
      if (!portal::takeSuburb(call, key, member)) return false;
      call.focusNext =
          member == &INV_Record::FR_LOC ? web::FieldName(&INV_Record::TO_LOC).text() : std::string();
      return true;
    };
    return f;
  };
  return {code(JobSide::Pickup, "Pickup Address Code"),
          beside(code(JobSide::Delivery, "Delivery Address Code")),
          required(&INV_Record::FR_DET1, "From Company"),
          beside(required(&INV_Record::TO_DET1, "To Company")),
          page.field(&INV_Record::FR_DET2, "From Address"),
          beside(page.field(&INV_Record::TO_DET2, "To Address")),
          page.field(&INV_Record::FR_DET3, ""),
          beside(page.field(&INV_Record::TO_DET3, "")),
          page.field(&INV_Record::FR_DET4, ""),
          beside(page.field(&INV_Record::TO_DET4, "")),
          suburb(&INV_Record::FR_LOC, "Pickup Suburb"),
          beside(suburb(&INV_Record::TO_LOC, "Delivery Suburb"))};
}

// An embedded list of another page (the job's legs or containers) by its tag; the list
// works on the job of this form's instance, which it carries into its requests.
std::function<void(RequestContext&, FormCall&)> embeddedList(std::string list) {
  return [list](RequestContext& ctx, FormCall& call) {
    const std::string names[] = {list + ":NoForm", list + ":FormName", list + ":parentIs", "_parentProc",
                                 kLinesOfForm};
    const std::string values[] = {"1", "UpdateINV_frm", "Form", "UpdateINV", call.formId};
    for (int i = 0; i < 5; ++i) ctx.setValue(names[i], values[i]);
    ctx.raw("<div id=\"updateinv_" + web::lowerAscii(list) + "_embedded_div\">");
    ctx.write("<!-- Net:" + web::lowerAscii(list) + " -->");
    ctx.raw("</div>\r\n");
    for (const auto& n : names) ctx.values.remove(n);
  };
}

// The job's documents in its account's folder: the list as the folder holds it now, and
// a link that downloads each through the form instance `formId` it is shown in. Nothing
// of a request changes it.
void writeDocumentList(RequestContext& ctx, std::uint32_t job, const std::string& formId) {
  const auto folder = sessionDocumentFolder(ctx);
  std::vector<std::string> names;
  if (folder && job != 0) names = jobDocuments(*folder, job);
  std::string list;
  for (const auto& name : names) list += (list.empty() ? "" : "\r\n") + name;
  ctx.raw(
      "<div id=\"updateinv_doclist_value_div\" class=\"nt-form-div\"><textarea name=\"DOC_LIST\" "
      "class=\"FormEntry formreadonly\" rows=\"6\" cols=\"60\" readonly>");
  ctx.text(list);
  ctx.raw("</textarea>");
  if (!names.empty()) {
    ctx.raw("<ul class=\"vok-doclinks\">");
    for (const auto& name : names) {
      ctx.raw("<li><a href=\"");
      ctx.text(jobDocumentLink(formId, name));
      ctx.raw("\" download>");
      ctx.text(name);
      ctx.raw("</a></li>");
    }
    ctx.raw("</ul>");
  }
  ctx.raw("</div>");
}

// The job number the form shows (a new booking's is its instance's, taken when it opened).
std::uint32_t formJobNumber(const FormCall& call) { return jobNumberOf(call.text(&INV_Record::JOB_NO)); }

// The documents of the job of this form instance, never of a job another tab opened.
void documentList(RequestContext& ctx, FormCall& call) {
  writeDocumentList(ctx, formJob(ctx, call.formId).value_or(0), call.formId);
}

// What the files sent with the form came to, for the page after the save (a value of the
// request, which the checks clear first: no post sets it).
constexpr const char* kUploadNotice = "_uploadNotice_";

// The files sent with a booking, stored before its save is tried: a document changes no
// field of the job, so it stays whether or not the save goes through. They go under the
// job of this form's instance only (a new booking's number while it is still the one
// open, a saved job of the account while its stage takes documents); a form whose job is
// neither stores nothing (its save says why). A file that cannot be stored is told at
// the file fields, and the save waits for it.
void storeBookingUploads(RequestContext& ctx, FormCall& call) {
  if (ctx.uploads.empty() && ctx.refusedUploads.empty()) return;
  const auto job = formJob(ctx, call.formId);
  if (!job) return;
  if (!call.adding()) {
    auto stored = std::make_unique<INV_Record>();
    const table::RowRead read = dict::readRow(*stored, *job);
    const jobrules::Verdict verdict = jobrules::check(jobrules::Road::BookingPortal, jobrules::Action::Upload,
                                                      jobrules::standingOf(read, *stored));
    if (!verdict) {
      call.fail(kFirstFile, verdict.message);
      return;
    }
  }
  if (std::string problem = uploadProblem(ctx, *job); !problem.empty()) {
    call.fail(kFirstFile, problem);
    return;
  }
  if (std::string notice = storeUploads(ctx, *job); !notice.empty()) ctx.setValue(kUploadNotice, notice);
}

// The checks of a booking beyond each field's own: the quantities' ranges, the account,
// the files sent with it (stored there and then); then, when all of those passed, the
// suburbs, the service, the companies, the weight and the items against the tables, told
// together.
void checkBooking(RequestContext& ctx, FormCall& call) {
  ctx.values.remove(kUploadNotice);
  if (!call.adding() && !call.changing()) return;
  ctx.deleteSessionValue("UpdateINV_ChainTo");
  if (!call.failed() && call.scope.empty()) call.fail(&INV_Record::JOB_NO, kNoAccount);
  storeBookingUploads(ctx, call);
  // A copy keeps what its job was booked with; a failed field is told first, alone.
  if (call.action == web::FormAction::Copy || call.failed()) return;
  // Against the tables, all together; the first field named is where the form opens.
  std::string message;
  std::optional<web::FieldName> at;
  const auto add = [&](const web::FieldName& field, const std::string& text) {
    message += (message.empty() ? "" : "; ") + text;
    if (!at) at = field;
  };
  const std::string from = upperText(typedText(call, &INV_Record::FR_LOC));
  const std::string to = upperText(typedText(call, &INV_Record::TO_LOC));
  const std::string service = upperText(typedText(call, &INV_Record::SERVICE));
  call.set(&INV_Record::FR_LOC, from);
  call.set(&INV_Record::TO_LOC, to);
  call.set(&INV_Record::SERVICE, service);
  if (!table::rowExists(ACCESS_LOCFILE, dict::LOCFILE_Record::LOC_KEY, {from}).found)
    add(&INV_Record::FR_LOC, "Pickup Suburb not valid: " + from);
  if (!table::rowExists(ACCESS_LOCFILE, dict::LOCFILE_Record::LOC_KEY, {to}).found)
    add(&INV_Record::TO_LOC, "Delivery Suburb not valid: " + to);
  if (!table::rowExists(ACCESS_SERVICE, dict::SERVICE_Record::BY_SERVICE, {service}).found)
    add(&INV_Record::SERVICE, "Service Code not valid: " + service);
  if (typedText(call, &INV_Record::FR_DET1).empty())
    add(&INV_Record::FR_DET1, "Pickup company name required");
  if (typedText(call, &INV_Record::TO_DET1).empty())
    add(&INV_Record::TO_DET1, "Delivery company name required");
  const auto weight = call.typed(&INV_Record::WEIGHT);
  if (!weight || weight->value().isZero()) add(&INV_Record::WEIGHT, "Weight is required");
  const auto items = call.typed(&INV_Record::ITEMS);
  if (!items || *items == 0) add(&INV_Record::ITEMS, "Items is required");
  if (message.empty()) {
    ctx.deleteSessionValue("ErrorMessage");
    return;
  }
  message = message.substr(0, 200);
  ctx.setSessionValue("ErrorMessage", message);
  call.fail(*at, message);
}

// A typed common address code fills its side before the checks (the code is then spent).
void takeTypedCodes(RequestContext& ctx, FormCall& call) {
  if (!call.adding() && !call.changing()) return;
  for (const JobSide side : {JobSide::Pickup, JobSide::Delivery})
    if (!call.failed()) takeTypedCode(ctx, call, side);
}

// A quote when the box is ticked and the login may book quotes (asked of its user row now).
void markQuote(RequestContext& ctx, const FormCall& call, INV_Record& job) {
  if (call.text(kQuoteBox) == "Y" && permitted(ctx, Permission::Quotes)) job.STATUS = "Q";
}

// The new booking in INV (the typed fields on the primed row): its number and account
// are its instance's, taken when it opened; its login the session's.
void stampBooking(RequestContext& ctx, FormCall& call, INV_Record& row) {
  const std::string& account = call.scope;
  if (account.empty()) {
    call.fail(&INV_Record::JOB_NO, kNoAccount);
    return;
  }
  if (std::string why = portal::accountCannotBook(account); !why.empty()) {
    call.fail(&INV_Record::JOB_NO, why);
    return;
  }
  const std::uint32_t job = formJobNumber(call);
  if (job == 0) {
    call.fail(&INV_Record::JOB_NO, kNoNumber);
    return;
  }
  if (jobNumberOf(ctx.sessionValue(kPendingJob)) != job || ctx.sessionValue(kPendingForm) != call.formId) {
    call.fail(
        &INV_Record::JOB_NO,
        "This booking was closed when another new booking was opened. Please cancel it and book again.");
    return;
  }
  row.JOB_NO = job;
  row.CLIENT_CODE = account;
  portal::stampWebJob(ctx);
  row.JOB_TYPE = "OTH";
  const std::string jobToCon = companyDefault(ctx, &dict::CONTROL_Record::DEFAULT_JOB_TO_CON);
  if (web::clipRight(row.CON_NOTE.clip()).empty() && jobToCon != "0" && !jobToCon.empty())
    row.CON_NOTE = std::to_string(job).substr(0, 8);
  markQuote(ctx, call, row);
}

// Prices the new booking (its legs written under its number included) and inserts it,
// in the save's transaction: no booking is stored unpriced.
web::WriteResult insertBooking(RequestContext&, FormCall& call, INV_Record& row) {
  // The legs under a new booking's number are the client's own, added through the leg
  // form before the booking had a service: they go on the service it is saved with.
  using Leg = dict::INV_FOJ_Record;
  if (const table::Changed legs = table::updateWhere<Leg>(
          {table::set(&Leg::SERVICE, std::string(row.SERVICE.clip()))},
          table::eq(&Leg::JOB_NO, row.JOB_NO) && table::eq(&Leg::SERVICE, std::string()));
      !legs) {
    if (legs.error.kind == db::ErrorKind::Deadlock) return web::WriteResult::TryAgain;
    call.fail(&INV_Record::JOB_NO, "The job could not be saved. Please try again.");
    return web::WriteResult::Failed;
  }
  if (const std::string refusal = portal::priceWebJob(); !refusal.empty()) {
    call.fail(&INV_Record::JOB_NO, refusal);
    return web::WriteResult::Failed;
  }
  if (!ACCESS_INV.tryInsert().done()) {
    if (ACCESS_INV.dbError().kind == db::ErrorKind::Deadlock) return web::WriteResult::TryAgain;
    call.fail(&INV_Record::JOB_NO,
              ACCESS_INV.errorCode() == table::errcode::DuplicateKey
                  ? "Creates Duplicate Record on JOB_NO_KEY --> Job Number = " + std::to_string(row.JOB_NO)
                  : std::string("The job could not be saved. Please try again."));
    return web::WriteResult::Failed;
  }
  return web::WriteResult::Done;
}

// The job rules' answer for what the booking portal does to the stored job; false with
// the call failed at the job number when refused.
bool bookingMay(FormCall& call, jobrules::Action action, const INV_Record& stored) {
  const jobrules::Verdict verdict = jobrules::check(jobrules::Road::BookingPortal, action, stored);
  if (!verdict) call.fail(&INV_Record::JOB_NO, verdict.message);
  return static_cast<bool>(verdict);
}

// A change: what the clerk changed is written while the job's stage takes a change (asked
// on the row as stored, locked by the save), and the job is priced again from what it now
// is (the files sent with it were stored before). A save that changes nothing of the job
// writes nothing of it, nor prices it again.
void checkChange(RequestContext& ctx, FormCall& call, const BookingPage::Change& change) {
  const INV_Record& stored = change.stored;
  INV_Record& row = change.row;
  if (stored.CLIENT_CODE.clip() != call.scope) {
    call.fail(&INV_Record::JOB_NO, "Record not found");
    return;
  }
  markQuote(ctx, call, row);
  const bool changed = !table::changedFields(dict::INV_meta, &change.opened, &row).empty();
  if (changed && !bookingMay(call, jobrules::Action::Change, stored)) return;
  if (!changed) return;
  row.SERVICE = upperText(row.SERVICE.clip());
  row.FR_LOC = upperText(row.FR_LOC.clip());
  row.TO_LOC = upperText(row.TO_LOC.clip());
  if (const std::string refusal = portal::priceWebJob(); !refusal.empty())
    call.fail(&INV_Record::JOB_NO, refusal);
}

// A deleted job leaves nothing under its number: its legs, containers, pack IDs and the
// other rows a cancellation removes go in the same transaction (its cancellation record
// was written before the delete).
void removeDeletedJobsLines(RequestContext&, FormCall& call, const INV_Record& deleted) {
  if (!jobrules::removeCancelledJobsRows(deleted.JOB_NO))
    call.fail(&INV_Record::JOB_NO, "The record could not be deleted.");
}

// Once the delete is committed the session's job is no longer this one, and the job list
// follows. Nothing else is done: the job's documents stay in the account's folder.
void leaveDeletedJob(RequestContext& ctx, FormCall& call, const INV_Record& deleted) {
  if (jobNumberOf(ctx.sessionValue(kSessionJob)) == deleted.JOB_NO) ctx.deleteSessionValue(kSessionJob);
  call.nextPage = "BrowseINV";
}

// Why a job deleted here is in the cancelled jobs.
constexpr const char* kDeletedHere = "Deleted by the client on the booking portal";

// A quote the account saved stays a quote here: our office books it as a job.
constexpr const char* kQuoteStays =
    "A quote is booked as a job by our office: clearing the quote box keeps it a quote.";

bool storedQuote(const FormCall& call) { return !call.adding() && call.text(kQuoteBox) == "Y"; }

void quoteNote(RequestContext& ctx, FormCall& call) {
  if (!storedQuote(call)) return;
  ctx.raw("<div class=\"FormComments\" id=\"updateinv_quote_note\">");
  ctx.text(kQuoteStays);
  ctx.raw("</div>");
}

// A job opened from the lists: its number and price above the form, as booked.
void bookedFigures(RequestContext& ctx, FormCall& call) {
  if (call.adding() || call.rowKey.empty()) return;
  (void)portal::writeBookedJob(ctx, jobNumberOf(call.rowKey), portal::currentAccount(ctx));
}

// A new booking: its number, today, the company's defaults.
void primeBooking(RequestContext& ctx, FormCall& call) {
  const std::uint32_t job = openNewBooking(ctx);
  if (job == 0) ctx.alert(kNoNumber);
  call.set(&INV_Record::JOB_NO, job == 0 ? "" : std::to_string(job));
  call.show(&INV_Record::JOB_DATE, Date::today());
  call.show(&INV_Record::TIME_READY, Time::now());
  call.set(&INV_Record::ITEMS,
           companyDefault(ctx, &dict::CONTROL_Record::DEFAULT_ITEMS_FLAG) == "Y" ? "1" : "");
  call.set(&INV_Record::WEIGHT,
           companyDefault(ctx, &dict::CONTROL_Record::DEFAULT_WEIGHT_FLAG) == "Y" ? "1.0" : "");
  call.set(&INV_Record::CUBIC, "");
  call.set(&INV_Record::DATE_DELIVERED, "");
  call.set(&INV_Record::TIME_DELIVERED, "");
  call.set(&INV_Record::POD_NAME, "");
}

}  // namespace

std::shared_ptr<const web::FormDecl> bookingJobForm() {
  auto f = std::make_shared<web::FormDecl>();
  f->procedure = "UpdateINV";
  f->heading = "Job Booking";
  f->cancelButton = true;
  f->nextPage = "ConfirmJob";
  // Booking, changing and deleting jobs need the login's booking right (read from its
  // user row at every request); without it a job of the account is only looked at.
  f->allowed = [](RequestContext& ctx) {
    if (permitted(ctx, Permission::JobBooking)) return true;
    return (ctx.hasValue("View_btn") && !ctx.hasValue("Delete_btn")) || ctx.hasValue("close_btn") ||
           ctx.hasValue("cancel_btn");
  };
  f->cancelPage = "BrowseINV";  // Cancel, and Close on a job viewed, lead to the job list
  // A booking is saved under the account it was opened for, and only while the session
  // still works for it.
  f->scope = portal::currentAccount;
  f->scopeChanged = portal::accountChangedText;
  BookingPage page(*f, ACCESS_INV, INV);
  page.key(&INV_Record::JOB_NO, INV_Record::JOB_NO_KEY);
  page.owned([](RequestContext& ctx, const INV_Record& job) {
    const std::string account = portal::currentAccount(ctx);
    return !account.empty() && job.CLIENT_CODE.clip() == account;
  });
  FormField instructions = page.field(&INV_Record::DRIVER_INSTR, "Driver Instructions");
  instructions.kind = FieldKind::TextArea;
  auto upload = [](std::string name, const char* prompt) {
    FormField u{std::move(name), prompt, "", FieldKind::File, 250};
    return u;
  };
  FormField quote{std::string(kQuoteBox.name), "Tick to create a Quote record instead of a Job record", "",
                  FieldKind::Select, 1};
  quote.choices = [](RequestContext&) {
    return std::vector<std::pair<std::string, std::string>>{{"", "No"}, {"Y", "Yes"}};
  };
  const auto flag = [](Permission permission) {
    return [permission](RequestContext& ctx, const FormCall&) { return sessionFlag(ctx, permission); };
  };
  f->tabs = {{"General Job Details", generalFields(page)},
             {"Total Quantities", quantityFields(page)},
             {"Pickup Details and  Delivery Details",
              addressFields(page),
              {},
              {},
              {"Pickup Details", "Delivery Details"}},
             {"Extra Job Legs", {}, embeddedList("BrowseINV_FOJ"), flag(Permission::ExtraJobLegs)},
             {"Containers", {}, embeddedList("BrowseINV_CONT"), flag(Permission::Containers)},
             {"Other Details", {instructions}},
             {"POD details",
              {page.shown(&INV_Record::DATE_DELIVERED, "Date Delivered", kDatePicture),
               page.shown(&INV_Record::TIME_DELIVERED, "Time Delivered", kTimePicture),
               page.shown(&INV_Record::POD_NAME, "POD Name")},
              {},
              [](RequestContext&, const FormCall& call) {
                return !web::clipRight(call.text(&INV_Record::DATE_DELIVERED)).empty();
              }},
             {"Upload Documents",
              {upload(std::string(kFirstFile.name), "Upload file 1"), upload("FILE_NAME2", "Upload file 2"),
               upload("FILE_NAME3", "Upload file 3"), upload("FILE_NAME4", "Upload file 4")},
              documentList,
              [](RequestContext& ctx, const FormCall&) { return sessionDocumentFolder(ctx).has_value(); }},
             {"Create a Quote", {quote}, quoteNote, flag(Permission::Quotes)}};
  f->prime = primeBooking;
  // A copy is a new booking with a number of its own; what was booked stays, what was
  // done with the job does not.
  f->copy = [](RequestContext& ctx, FormCall& call) {
    primeBooking(ctx, call);
    call.set(kQuoteBox, "");
  };
  f->opened = [](RequestContext& ctx, FormCall& call) {
    if (call.adding()) {
      // The number just taken is this form's: only it saves or gives it back.
      if (formJobNumber(call) != 0) ctx.setSessionValue(kPendingForm, call.formId);
      return;
    }
    // The session's job, as the pages without a form instance read it (the confirmation):
    // the row just read, of the session's own account. The form's lines and documents
    // take their job from the form's own instance.
    ctx.setSessionValue(kSessionJob, call.rowKey);
    if (INV.STATUS.clip() == "Q") call.set(kQuoteBox, "Y");
  };
  f->taken = takeTypedCodes;
  f->validate = checkBooking;
  f->cancelled = [](RequestContext& ctx, FormCall& call) {
    if (call.adding() && ctx.sessionValue(kPendingForm) == call.formId)
      giveBookingBack(ctx, formJobNumber(call));
  };
  page.beforeInsert(stampBooking);
  page.insert(insertBooking);
  page.beforeUpdate(checkChange);
  // Deleted while the job's stage allows (asked on the row as stored, locked by the
  // delete before anything else of it is read): a job with a driver line stays, at any
  // stage, and so does one picked up or delivered (an agent's has no line), in accounts
  // or billed.
  page.beforeDelete([](RequestContext& ctx, FormCall& call, const INV_Record& job) {
    ctx.deleteSessionValue("UpdateINV_ChainTo");
    if (!bookingMay(call, jobrules::Action::Delete, job)) return;
    if (const std::string why = portal::recordWebCancellation(ctx, job, kDeletedHere); !why.empty())
      call.fail(&INV_Record::JOB_NO, why);
  });
  page.afterDelete(removeDeletedJobsLines);
  page.deleted(leaveDeletedJob);
  f->saved = [](RequestContext& ctx, FormCall& call) {
    const std::uint32_t job = jobNumberOf(call.rowKey);
    if (call.adding()) bookingSaved(ctx, job);
    ctx.deleteSessionValue("ConfirmJob:Notice");
    std::string notice = ctx.value(kUploadNotice);
    // The box of a quote cleared: the row stays a quote, and the page says why.
    if (call.changing() && call.text(kQuoteBox) != "Y" && dict::readRow(INV, job).found &&
        INV.STATUS.clip() == "Q")
      notice += (notice.empty() ? "" : " ") + std::string(kQuoteStays);
    if (!notice.empty()) ctx.setSessionValue("ConfirmJob:Notice", notice);
  };
  f->beforeForm = bookedFigures;
  return f;
}

void refreshDocumentList(RequestContext& ctx) {
  // The job of the form instance the page carries (its own account's); the list is read
  // again, never taken from the request.
  const std::string formId = ctx.value(web::kFormStateName);
  const auto job = formJob(ctx, formId);
  if (!job) return;
  writeDocumentList(ctx, *job, formId);
}

bool repriceBooking(std::uint32_t job, std::string* refusal) {
  const db::Outcome done = db::runWork([&](db::Work& work) {
    if (!dict::readRow(INV, job, table::ReadLock::ForUpdate).found) {
      work.refuse("Job", "Record not found");
      return;
    }
    // Its price stands once its stage takes no change (despatched and later).
    if (!jobrules::check(jobrules::Road::BookingPortal, jobrules::Action::Change, INV)) return;
    if (std::string why = portal::priceWebJob(); !why.empty()) {
      work.refuse("Job", why);
      if (refusal) *refusal = std::move(why);
      return;
    }
    work.step(ACCESS_INV.tryUpdate().done());
  });
  return static_cast<bool>(done);
}

}  // namespace vok::booking
