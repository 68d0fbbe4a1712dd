// The client's job form (UpdateINV): a new job booked with its addresses from the
// address book, its suburbs and service from the look-up lists, numbered, stamped,
// priced and inserted in one transaction; an existing job of the account viewed, or
// copied into a new job booked the same way.
#include <memory>
#include <optional>
#include <string>

#include "dictionary/tables/inv.h"
#include "dictionary/tables/pudeladdr.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/db/work.h"
#include "platform/web/form_engine.h"
#include "platform/web/html.h"
#include "platform/web/list_engine.h"
#include "services/settings/counters.h"
#include "web/portal/job_pages.h"
#include "web/portal/portal_values.h"
#include "web/portal/web_pricing.h"

namespace vok::portal {

using web::FieldKind;
using web::FormCall;
using web::FormField;
using web::RequestContext;

namespace {

constexpr const char* kJobTypes[] = {"LCL", "FCL", "LTL", "FTL", "LD", "OTH"};

// A booking field: typed for a new job, read-only on a job that exists.
FormField field(const char* name, const char* prompt, int width, const char* comment = "") {
  FormField f;
  f.name = name;
  f.prompt = prompt;
  f.width = width;
  f.comment = comment;
  f.readOnlyOnChange = true;
  return f;
}

// A proof-of-delivery field: typed only on a job that exists (a new job has none).
FormField pod(const char* name, const char* prompt, int width, const char* comment = "") {
  FormField f;
  f.name = name;
  f.prompt = prompt;
  f.width = width;
  f.comment = comment;
  f.readOnlyOnInsert = true;
  return f;
}

FormField shown(const char* name, const char* prompt, int width) {
  FormField f = field(name, prompt, width);
  f.readOnly = true;
  return f;
}

FormField beside(FormField f) {
  f.sameRow = true;
  return f;
}

std::string amount(const Decimal& d) { return d.rescaled(2).toString(); }

// The job's fields as the form shows them.
void jobToFields(FormCall& call) {
  auto& f = call.fields;
  f.set("INV:JOB_NO", std::to_string(INV.JOB_NO));
  f.set("INV:JOB_DATE", showDate(INV.JOB_DATE));
  f.set("INV:JOB_CLASS", INV.JOB_CLASS.clip());
  f.set("INV:TIME_READY", showTime(INV.TIME_READY));
  f.set("INV:JOB_TYPE", INV.JOB_TYPE.clip());
  f.set("INV:SERVICE", INV.SERVICE.clip());
  f.set("INV:REFERENCE", INV.REFERENCE.clip());
  f.set("INV:SERVICE_TYPE", INV.SERVICE_TYPE.clip());
  f.set("INV:XREF_JOB_NO", INV.XREF_JOB_NO.clip());
  f.set("INV:CUSTOMS_FORMALITY", INV.CUSTOMS_FORMALITY.clip());
  f.set("INV:FR_DET1", INV.FR_DET1.clip());
  f.set("INV:FR_DET2", INV.FR_DET2.clip());
  f.set("INV:FR_DET3", INV.FR_DET3.clip());
  f.set("INV:FR_DET4", INV.FR_DET4.clip());
  f.set("INV:FR_LOC", INV.FR_LOC.clip());
  f.set("INV:TO_DET1", INV.TO_DET1.clip());
  f.set("INV:TO_DET2", INV.TO_DET2.clip());
  f.set("INV:TO_DET3", INV.TO_DET3.clip());
  f.set("INV:TO_DET4", INV.TO_DET4.clip());
  f.set("INV:TO_LOC", INV.TO_LOC.clip());
  f.set("INV:ITEMS", std::to_string(INV.ITEMS));
  f.set("INV:WEIGHT", INV.WEIGHT.value().rescaled(1).toString());
  f.set("INV:CUBIC", INV.CUBIC.value().rescaled(3).toString());
  f.set("INV:DRIVER_INSTR", INV.DRIVER_INSTR.clip());
  f.set("INV:DATE_DELIVERED", showDate(INV.DATE_DELIVERED));
  f.set("INV:CUSTOM_CLEARED_DATE", showDate(INV.CUSTOM_CLEARED_DATE));
  f.set("INV:TIME_DELIVERED", showTime(INV.TIME_DELIVERED));
  f.set("INV:CUSTOM_CLEARED_TIME", showTime(INV.CUSTOM_CLEARED_TIME));
  f.set("INV:POD_NAME", INV.POD_NAME.clip());
  f.set("INV:INV_CHG", amount(INV.INV_CHG));
  f.set("INV:FUEL_SURCHARGE_AMT", amount(INV.FUEL_SURCHARGE_AMT));
  f.set("INV:GST_AMT", amount(INV.GST_AMT));
}

// Reads the job into INV when it is the session's account's; false otherwise.
bool readOwnJob(const RequestContext& ctx, std::string_view key) {
  const std::string account = currentAccount(ctx);
  if (account.empty() || key.empty() || key.size() > 10 || key.find_first_not_of("0123456789") != key.npos)
    return false;
  return ACCESS_INV.sendSql("SELECT * FROM inv WHERE JOB_NO = ? AND CLIENT_CODE = ?",
                            {std::stoull(std::string(key)), account}) == 0 &&
         ACCESS_INV.nextRow() == 0;
}

// The cubic conversion of a service offered on the web; none when it is not offered.
std::optional<std::int16_t> offeredServiceCubicFactor(std::string_view code) {
  if (code.empty()) return std::nullopt;
  auto& st = db::threadStatement("SELECT CUB_CONV FROM service WHERE SERVICE = ? AND DISPLAY_ON_WEB = 'Y'");
  std::optional<std::int16_t> factor;
  if (st.execute({std::string(code)}) && st.fetch())
    factor = static_cast<std::int16_t>(st.integer(1).value_or(0));
  st.closeCursor();
  return factor;
}

bool serviceOffered(std::string_view code) { return offeredServiceCubicFactor(code).has_value(); }

// The service a new job's check found offered, with its cubic conversion: the save of
// the same request prices with it instead of reading the service again. Set by the
// check and taken (cleared) by the save; one request runs on one thread from its check
// to its save.
struct CheckedService {
  std::string code;
  std::int16_t cubicFactor = 0;
};
thread_local std::optional<CheckedService> checkedService;

std::optional<std::int16_t> takeCheckedCubicFactor(std::string_view service) {
  std::optional<std::int16_t> factor;
  if (checkedService && checkedService->code == service) factor = checkedService->cubicFactor;
  checkedService.reset();
  return factor;
}

// The address book's row, copied into one side's company, first two address lines and
// suburb (the third line stays as typed); only a row of the session's own account.
bool copyAddress(RequestContext& ctx, FormCall& call, std::string_view key, const char* side) {
  const std::string account = currentAccount(ctx);
  if (account.empty() || key.empty() || key.size() > 10 || key.find_first_not_of("0123456789") != key.npos)
    return false;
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
bool takeSuburb(FormCall& call, std::string_view key, const char* fieldName) {
  if (key.empty() || key.size() > 10 || key.find_first_not_of("0123456789") != key.npos) return false;
  db::Statement st;
  if (!st.run("SELECT LOC FROM locfile WHERE ID = ?", {std::stoull(std::string(key))}) || !st.fetch())
    return false;
  call.fields.set(fieldName, std::string(web::clipRight(st.text(1).value_or(""))));
  return true;
}

// The opened job's shipment lines (BrowseINV_DETAIL), listed inside the form; only
// lines of a job of the session's account.
std::shared_ptr<const web::ListDecl> shipmentLines() {
  auto l = std::make_shared<web::ListDecl>();
  l->procedure = "BrowseINV_DETAIL";
  l->table = "inv_detail";
  l->keyField = "IDET:POSITION";
  l->keyColumn = "POSITION";
  l->uniqueColumns = {"JOB_NO", "POSITION"};
  auto column = [](const char* caption, const char* field, const char* sqlColumn, bool right = false,
                   int places = -1) {
    web::ListColumn c;
    c.caption = caption;
    c.field = field;
    c.column = sqlColumn;
    c.rightJustify = right;
    if (places >= 0) c.format = [places](std::string_view v) { return showNumber(v, places, true); };
    return c;
  };
  l->columns = {column("Description", "IDET:DESCRIPTION", "DESCRIPTION"),
                column("Equipment Type", "IDET:CONT_TYPE", "CONT_TYPE"),
                column("Container No.", "IDET:CONTAINER_NO", "CONTAINER_NO"),
                column("Bill Of Lading", "IDET:BILL_OF_LADING", "BILL_OF_LADING"),
                column("Items", "IDET:ITEMS", "ITEMS", true, 0),
                column("Weight", "IDET:WEIGHT", "WEIGHT", true, 1),
                column("Cubic Metres", "IDET:CUBIC", "CUBIC", true, 3),
                column("Truck Registration", "IDET:TRUCK_REG", "TRUCK_REG")};
  l->defaultOrder = "JOB_NO, POSITION";
  l->emptyText = "No Shipment Lines found";
  l->filter = [](RequestContext& ctx) -> std::optional<web::ListFilter> {
    const std::string account = currentAccount(ctx);
    const std::string job = ctx.sessionValue("UpdateINV_Key");
    if (account.empty() || job.empty() || job.size() > 10 || job.find_first_not_of("0123456789") != job.npos)
      return std::nullopt;
    return web::ListFilter{
        "JOB_NO = ? AND EXISTS (SELECT 1 FROM inv WHERE inv.JOB_NO = ? AND CLIENT_CODE = ?)",
        {std::stoull(job), std::stoull(job), account}};
  };
  return l;
}

std::vector<FormField> generalFields() {
  FormField type = field("INV:JOB_TYPE", "Job Type:", 3);
  type.kind = FieldKind::Select;
  type.choices = [](RequestContext&) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const char* t : kJobTypes) out.emplace_back(t, t);
    return out;
  };
  FormField service = field("INV:SERVICE", "Service", 10, "Choose from the list");
  service.required = true;
  service.lookup = "SelectSERVICE";
  service.takeLookup = takeService;
  FormField xref = field("INV:XREF_JOB_NO", "XRef Job No.:", 10);
  return {shown("INV:JOB_NO", "Job No.", 10),
          field("INV:JOB_DATE", "Job Date", 10, "dd/mm/yyyy"),
          field("INV:JOB_CLASS", "Job Class", 12),
          field("INV:TIME_READY", "Time Ready", 5, "hh:mm"),
          type,
          service,
          field("INV:REFERENCE", "Reference", 20),
          field("INV:SERVICE_TYPE", "Service Type:", 30),
          xref,
          field("INV:CUSTOMS_FORMALITY", "Customs Formalities:", 30)};
}

std::vector<FormField> addressFields() {
  auto company = [](const char* name, const char* prompt, const char* side) {
    FormField f = field(name, prompt, 30, "or choose from the address book");
    f.lookup = "SelectPUDELADDR";
    f.takeLookup = [side](RequestContext& ctx, FormCall& call, std::string_view key) {
      return copyAddress(ctx, call, key, side);
    };
    return f;
  };
  auto suburb = [](const char* name) {
    FormField f = field(name, "City/Town", 30);
    f.required = true;
    f.lookup = "SelectLOCFILE";
    f.takeLookup = [name](RequestContext&, FormCall& call, std::string_view key) {
      return takeSuburb(call, key, name);
    };
    return f;
  };
  return {company("INV:FR_DET1", "From Company", "FR"),
          beside(company("INV:TO_DET1", "To Company", "TO")),
          field("INV:FR_DET2", "From Address", 30),
          beside(field("INV:TO_DET2", "To Address", 30)),
          field("INV:FR_DET3", "", 30),
          beside(field("INV:TO_DET3", "", 30)),
          field("INV:FR_DET4", "", 30),
          beside(field("INV:TO_DET4", "", 30)),
          suburb("INV:FR_LOC"),
          beside(suburb("INV:TO_LOC"))};
}

std::optional<Decimal> readAmount(std::string_view text, int digits, int places) {
  auto n = Decimal::parse(std::string(web::clipRight(text)));
  if (!n || *n < Decimal(0)) return std::nullopt;
  const Decimal r = n->rescaled(places);
  const Int128 limit = [&] {
    Int128 l = 1;
    for (int i = 0; i < digits; ++i) l *= 10;
    return l;
  }();
  if (r.units() >= limit) return std::nullopt;
  return r;
}

// The record check of a new job; it also stamps the date and time the job takes.
// The proof of delivery typed on a job that exists: dates and times that are ones.
void checkDelivery(FormCall& call) {
  for (const char* name : {"INV:DATE_DELIVERED", "INV:CUSTOM_CLEARED_DATE"}) {
    const std::string typed = call.field(name);
    if (!web::clipRight(typed).empty() && !readDate(typed)) call.fail(name, "Not a date (dd/mm/yyyy)");
  }
  for (const char* name : {"INV:TIME_DELIVERED", "INV:CUSTOM_CLEARED_TIME"}) {
    const std::string typed = call.field(name);
    if (!web::clipRight(typed).empty() && !readTime(typed)) call.fail(name, "Not a time of day (hh:mm)");
  }
}

void checkNewJob(RequestContext& ctx, FormCall& call) {
  if (call.action == 2) checkDelivery(call);
  if (!call.adding()) return;
  if (currentAccount(ctx).empty()) call.fail("INV:JOB_NO", "No account is chosen");
  const std::string typed = call.field("INV:JOB_TYPE");
  bool known = false;
  for (const char* t : kJobTypes) known = known || typed == t;
  if (!known) call.fail("INV:JOB_TYPE", "Job Type: Must be one of  LCL, FCL, LTL, FTL, LD, OTH");
  checkedService.reset();
  const std::string service(web::clipRight(call.field("INV:SERVICE")));
  if (const auto factor = offeredServiceCubicFactor(service))
    checkedService = CheckedService{service, *factor};
  else
    call.fail("INV:SERVICE", "Service: choose a service from the list");
  const std::string date = call.field("INV:JOB_DATE");
  if (!web::clipRight(date).empty() && !readDate(date))
    call.fail("INV:JOB_DATE", "Job Date: not a date (dd/mm/yyyy)");
  const std::string time = call.field("INV:TIME_READY");
  if (!web::clipRight(time).empty() && !readTime(time))
    call.fail("INV:TIME_READY", "Time Ready: not a time of day (hh:mm)");
  const std::string items = std::string(web::clipRight(call.field("INV:ITEMS")));
  if (!items.empty() && (items.size() > 4 || items.find_first_not_of("0123456789") != std::string::npos))
    call.fail("INV:ITEMS", "Total Items: a whole number up to 9999");
  if (!web::clipRight(call.field("INV:WEIGHT")).empty() && !readAmount(call.field("INV:WEIGHT"), 7, 1))
    call.fail("INV:WEIGHT", "Total Weight: a number up to 999999.9");
  if (!web::clipRight(call.field("INV:CUBIC")).empty() && !readAmount(call.field("INV:CUBIC"), 7, 3))
    call.fail("INV:CUBIC", "Total Cubic Metres: a number up to 9999.999");
  if (call.failed()) return;
  // The ready date and time: today and now unless the client asked for later.
  Date jobDate = readDate(date).value_or(Date());
  if (jobDate < Date::today()) jobDate = Date::today();
  Time ready = readTime(time).value_or(Time());
  if (ready.empty() || (ready < Time::now() && jobDate == Date::today())) ready = Time::now();
  ctx.setSessionValue("JOB_DATE_STR", showDate(jobDate));
  ctx.setSessionValue("TIME_READY_STR", showTime(ready));
}

// The new job from the form's fields, stamped for the session's account and user.
void fieldsToNewJob(const RequestContext& ctx, const FormCall& call) {
  (void)ACCESS_INV.tryPrimeRecord();  // defaults only: nothing is numbered here
  INV.CLIENT_CODE = currentAccount(ctx);
  INV.JOB_DATE = readDate(ctx.sessionValue("JOB_DATE_STR")).value_or(Date::today());
  INV.TIME_READY = readTime(ctx.sessionValue("TIME_READY_STR")).value_or(Time::now());
  INV.JOB_CLASS = call.field("INV:JOB_CLASS");
  INV.JOB_TYPE = call.field("INV:JOB_TYPE");
  INV.SERVICE = web::clipRight(call.field("INV:SERVICE"));
  INV.REFERENCE = call.field("INV:REFERENCE");
  INV.SERVICE_TYPE = call.field("INV:SERVICE_TYPE");
  INV.XREF_JOB_NO = call.field("INV:XREF_JOB_NO");
  INV.CUSTOMS_FORMALITY = call.field("INV:CUSTOMS_FORMALITY");
  INV.FR_DET1 = call.field("INV:FR_DET1");
  INV.FR_DET2 = call.field("INV:FR_DET2");
  INV.FR_DET3 = call.field("INV:FR_DET3");
  INV.FR_DET4 = call.field("INV:FR_DET4");
  INV.FR_LOC = call.field("INV:FR_LOC");
  INV.TO_DET1 = call.field("INV:TO_DET1");
  INV.TO_DET2 = call.field("INV:TO_DET2");
  INV.TO_DET3 = call.field("INV:TO_DET3");
  INV.TO_DET4 = call.field("INV:TO_DET4");
  INV.TO_LOC = call.field("INV:TO_LOC");
  const std::string items = std::string(web::clipRight(call.field("INV:ITEMS")));
  INV.ITEMS = static_cast<std::int16_t>(items.empty() ? 0 : std::stoi(items));
  INV.WEIGHT = readAmount(call.field("INV:WEIGHT"), 7, 1).value_or(Decimal());
  INV.CUBIC = readAmount(call.field("INV:CUBIC"), 7, 3).value_or(Decimal());
  INV.DRIVER_INSTR = call.field("INV:DRIVER_INSTR");
  // The request's own login, never the program's.
  INV.CONTACT = ctx.login().LOGIN_NAME.clip();
  INV.BOOKED_BY = ctx.login().LOGIN_ID.clip();
  INV.BOOKED_VIA = "W";
  INV.STATUS.clear();
  INV.QUOTED_JOB.clear();
  INV.CHANNEL_NUM = 0;
  INV.JOB_SOURCE = "Local";
  INV.TO_ACTION = "D";
  INV.DATE_CREATED = Date::today();
  INV.TIME_CREATED = Time::now();
}

// Writes the proof of delivery of the job the form opened, only a job of the account;
// nothing else of it (its price least of all) changes.
void saveDelivery(RequestContext& ctx, FormCall& call) {
  const std::string key = ctx.sessionValue("UpdateINV_Key");
  const std::string account = currentAccount(ctx);
  auto dateParam = [&](const char* name) -> db::Param {
    auto d = readDate(call.field(name));
    return d ? db::Param(d->toSql()) : db::Param(nullptr);
  };
  auto timeParam = [&](const char* name) -> db::Param {
    auto t = readTime(call.field(name));
    return t ? db::Param(t->toSql()) : db::Param(nullptr);
  };
  db::Statement st;
  if (account.empty() || key.empty() || key.size() > 10 || key.find_first_not_of("0123456789") != key.npos ||
      !st.run("UPDATE inv SET DATE_DELIVERED = ?, TIME_DELIVERED = ?, CUSTOM_CLEARED_DATE = ?, "
              "CUSTOM_CLEARED_TIME = ?, POD_NAME = ? WHERE JOB_NO = ? AND CLIENT_CODE = ?",
              {dateParam("INV:DATE_DELIVERED"), timeParam("INV:TIME_DELIVERED"),
               dateParam("INV:CUSTOM_CLEARED_DATE"), timeParam("INV:CUSTOM_CLEARED_TIME"),
               std::string(web::clipRight(call.field("INV:POD_NAME"))), std::stoull(key), account})) {
    call.fail("INV:POD_NAME", "The job could not be saved. Please try again.");
    return;
  }
  call.nextPage = "UpdateINV";
  call.nextQuery = {{"View_btn", "View"}, {"INV:JOB_NO", key}};
}

}  // namespace

// Books the job in INV. Everything that needs no number (the price, the field rules)
// is done first; then one transaction advances the web job counter and inserts the
// priced row with that number (LAST_INSERT_ID() as the server left it), so the
// counter's row lock is held for the insert and the commit alone, and no job is ever
// stored unpriced or twice numbered.
std::uint32_t bookWebJob(std::string& problem) {
  INV.JOB_NO = 0;
  priceWebJob(takeCheckedCubicFactor(INV.SERVICE.clip()));
  if (!ACCESS_INV.tryValidateRecord().done()) {
    problem = "The job could not be saved. Please try again.";
    return 0;
  }
  // A transaction the server picked to give way in a lock conflict is tried once more.
  std::string refusal;
  const db::Outcome booked = db::runWork(
      [&refusal](db::Work& work) {
        INV.JOB_NO = 0;
        if (!AdvanceCounterForNextStatement("INV")) {
          if (work.connection().lastError().kind != db::ErrorKind::Deadlock)
            refusal = "Failed to obtain next record number. Please try again.";
          work.step(false);
          return;
        }
        work.step(ACCESS_INV.tryAddWithServerValue("JOB_NO", "LAST_INSERT_ID()").done());
      },
      2);
  if (booked) return INV.JOB_NO;
  INV.JOB_NO = 0;
  problem = refusal.empty() ? "The job could not be saved. Please try again." : refusal;
  return 0;
}

std::shared_ptr<const web::FormDecl> jobForm() {
  auto f = std::make_shared<web::FormDecl>();
  f->procedure = "UpdateINV";
  f->heading = "Job Booking";
  f->loginRequired = true;
  f->cancelButton = true;
  f->keyField = "INV:JOB_NO";
  f->tabs = {{"General Job Details", generalFields()},
             {"Pickup Details and  Delivery Details", addressFields()},
             {"Shipment Lines",
              {},
              [lines = shipmentLines()](RequestContext& ctx, FormCall& call) {
                // A new job (a copy too) has no lines yet.
                if (!call.adding()) web::ListEngine::draw(ctx, *lines);
              }},
             {"Total Quantities",
              {field("INV:ITEMS", "Total Items", 4), beside(field("INV:WEIGHT", "Total Weight (in Kgs)", 9)),
               beside(field("INV:CUBIC", "Total Cubic Metres", 9))}},
             {"Other Details", {[] {
                FormField d = field("INV:DRIVER_INSTR", "Driver Instructions", 255);
                d.kind = FieldKind::TextArea;
                return d;
              }()}},
             {"POD Details",
              {pod("INV:DATE_DELIVERED", "Date Delivered", 10, "dd/mm/yyyy"),
               beside(pod("INV:CUSTOM_CLEARED_DATE", "Date Customs cleared", 10, "dd/mm/yyyy")),
               pod("INV:TIME_DELIVERED", "Time Delivered:", 5),
               beside(pod("INV:CUSTOM_CLEARED_TIME", "Time Customs cleared", 5)),
               pod("INV:POD_NAME", "POD Name", 20)}},
             {"Charges",
              {shown("INV:INV_CHG", "Charge (ex.GST)", 12),
               beside(shown("INV:FUEL_SURCHARGE_AMT", "Fuel Surcharge", 12)),
               beside(shown("INV:GST_AMT", "GST Amt", 12))}}};
  f->prime = [](RequestContext&, FormCall& call) {
    call.fields.set("INV:ITEMS", "1");
    call.fields.set("INV:JOB_TYPE", kJobTypes[0]);
    call.fields.set("INV:JOB_DATE", showDate(Date::today()));
  };
  f->load = [](RequestContext& ctx, FormCall& call, std::string_view key) {
    if (!readOwnJob(ctx, key)) return false;
    jobToFields(call);
    return true;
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
  f->remove = [](RequestContext& ctx, FormCall& call, std::string_view key) {
    // Only a job of the account, and only while no driver is on it.
    db::Transaction tx;
    if (!tx.ok() || !readOwnJob(ctx, key)) {
      call.fail("INV:JOB_NO", "The job could not be deleted.");
      return;
    }
    db::Statement st;
    if (!st.run("SELECT 1 FROM inv_driv WHERE JOB_NO = ? LIMIT 1 FOR UPDATE", {INV.JOB_NO}) || st.fetch()) {
      call.fail("INV:JOB_NO", "Unable to Delete, Child records exist in table INV_DRIV");
      return;
    }
    st.closeCursor();
    if (!RELATE_INV.deleteRecord().done() || !tx.commit())
      call.fail("INV:JOB_NO", "The job could not be deleted.");
  };
  f->validate = checkNewJob;
  f->saved = [](RequestContext& ctx, FormCall& call) {
    if (call.action == 2) {
      saveDelivery(ctx, call);
      return;
    }
    if (!call.adding()) return;  // a copy is booked as a new job
    fieldsToNewJob(ctx, call);
    std::string problem;
    const std::uint32_t number = bookWebJob(problem);
    if (number == 0) {
      call.fail("INV:JOB_NO", problem);
      return;
    }
    ctx.setSessionValue("SAVE_JOB_NO", std::to_string(number));
    ctx.setSessionValue("INV:JOB_NO", std::to_string(number));  // the job list's chosen row
    ctx.setSessionValue("JOB_DATE_STR", "");
    ctx.setSessionValue("TIME_READY_STR", "");
    // The booked job is shown with its number and price.
    call.nextPage = "UpdateINV";
    call.nextQuery = {{"View_btn", "View"}, {"INV:JOB_NO", std::to_string(number)}};
  };
  return f;
}

}  // namespace vok::portal
