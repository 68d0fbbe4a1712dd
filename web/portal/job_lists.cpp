// The client's job enquiry (JobSelection) and job list (BrowseINV): the enquiry turns
// its criteria into session values, the list shows the account's jobs that match them.
#include <memory>

#include "dictionary/reads/inv.h"
#include "platform/web/html.h"
#include "web/portal/job_pages.h"
#include "web/portal/portal_values.h"

namespace vok::portal {

using web::FormCall;
using web::FormField;
using web::RequestContext;

namespace {

// The enquiry's narrowing criteria, kept in the session under their names for the list.
constexpr web::OwnField kCriteria[] = {{"FR_LOC"}, {"TO_LOC"}, {"REFERENCE"}};

constexpr int kLongestRange = 365;  // days after the first day

FormField criterion(std::string_view name, const char* prompt, int width, const char* comment = "") {
  FormField f;
  f.name = std::string(name);
  f.prompt = prompt;
  f.width = width;
  f.comment = comment;
  return f;
}

FormField dated(FormField f) {
  f.datePicker = true;
  return f;
}

// The range the list is to show, from the dates as typed (checked before): an empty side takes the other's
// date, both empty give today; a last day before the first becomes the first; a range is at most 366 days.
void setRange(RequestContext& ctx, const FormCall& call) {
  storeJobRange(ctx, call.text(kFromDate), call.text(kToDate));
  for (const web::OwnField name : kCriteria) ctx.setSessionValue(name.name, call.text(name));
}

std::function<std::string(std::string_view)> number(int places, bool blankZero) {
  return [places, blankZero](std::string_view v) { return showNumber(v, places, blankZero); };
}

}  // namespace

void checkEnquiryDates(RequestContext&, FormCall& call) {
  for (const auto& [name, prompt] : {std::pair{kFromDate, "From Date"}, std::pair{kToDate, "To Date"}}) {
    const std::string typed(web::clipRight(call.text(name)));
    if (typed.find_first_not_of(' ') != std::string::npos && !readDate(typed))
      call.fail(name, std::string(prompt) + " \"" + typed +
                          "\" is not a date: type it as dd/mm/yyyy or choose it from the calendar.");
  }
}

void storeJobRange(RequestContext& ctx, std::string_view fromDate, std::string_view toDate) {
  auto from = readDate(fromDate);
  auto to = readDate(toDate);
  if (!from && !to) from = to = Date::today();
  if (!to) to = from;
  if (!from) from = to;
  if (*to < *from) to = from;
  if (*to - *from > kLongestRange) to = *from + kLongestRange;
  ctx.setSessionValue("FromDate_SQL", from->toSql());
  ctx.setSessionValue("ToDate_SQL", to->toSql());
  ctx.setSessionValue("FromDate", showDate(*from));
  ctx.setSessionValue("ToDate", showDate(*to));
}

std::shared_ptr<const web::FormDecl> jobSelectionForm() {
  auto f = std::make_shared<web::FormDecl>();
  f->procedure = "JobSelection";
  f->loginRequired = true;
  f->tabs = {{"Date Range",
              {dated(criterion(kFromDate.name, "From Date", 10, "Use calendar icon to select starting date")),
               dated(criterion(kToDate.name, "To Date", 10, "Use calendar to select ending date"))}},
             {"Optional Search Parameters",
              {criterion(kCriteria[0].name, "Pickup is from Suburb/Town starting with", 20),
               criterion(kCriteria[1].name, "Delivery to Suburb/Town starting with", 20),
               criterion(kCriteria[2].name, "Reference contains", 20)}}};
  f->saveText = "Get Jobs";
  f->nextPage = "BrowseINV";
  f->beforeForm = [](RequestContext& ctx, FormCall&) {
    ctx.raw("<h3>");
    ctx.text("Leave dates empty to select all jobs for today.");
    ctx.raw("</h3>\r\n");
  };
  f->validate = checkEnquiryDates;
  f->saved = setRange;
  return f;
}

std::shared_ptr<const web::ListDecl> jobList() {
  auto l = std::make_shared<web::ListDecl>();
  l->procedure = "BrowseINV";
  using dict::INV_Record;
  using web::onPhone;
  using web::sortedColumn;
  const bool right = true;
  l->keyedBy(&INV_Record::JOB_NO);
  l->columns = {
      onPhone(sortedColumn("Job Number", &INV_Record::JOB_NO, 5, "JOB_NO", right)),
      onPhone(sortedColumn("Job Date", &INV_Record::JOB_DATE, 2, "JOB_DATE", right, showSqlDate)),
      sortedColumn("Service", &INV_Record::SERVICE, 3, "SERVICE"),
      sortedColumn("Reference", &INV_Record::REFERENCE, 6, "REFERENCE"),
      sortedColumn("Cost Centre", &INV_Record::COST_CENTRE, 17, "COST CENTRE"),
      sortedColumn("Con.Note/Docket", &INV_Record::CON_NOTE, 7, "CON_NOTE"),
      sortedColumn("Items", &INV_Record::ITEMS, 8, "ITEMS", right, number(0, true)),
      sortedColumn("Weight", &INV_Record::WEIGHT, 9, "WEIGHT", right, number(1, true)),
      sortedColumn("Cubic Metres", &INV_Record::CUBIC, 10, "CUBIC", right, number(3, true)),
      sortedColumn("From", &INV_Record::FR_LOC, 11, "FR_LOC"),
      onPhone(sortedColumn("To", &INV_Record::TO_LOC, 12, "TO_LOC")),
      onPhone(sortedColumn("Charge (ex.GST)", &INV_Record::INV_CHG, 13, "INV_CHG", right, number(2, false))),
      sortedColumn("GST Amt", &INV_Record::GST_AMT, 14, "GST AMT", right, number(2, false)),
      sortedColumn("POD Name", &INV_Record::POD_NAME, 15, "POD NAME"),
      sortedColumn("Account", &INV_Record::CLIENT_CODE, 16, "CLIENT_CODE")};
  l->orderedBy(&INV_Record::CLIENT_CODE, &INV_Record::JOB_DATE, &INV_Record::JOB_NO);
  l->emptyRow = false;
  l->formPage = "UpdateINV";
  l->insertText = "New Job";
  // A job opened for change takes its proof of delivery (the form's only typing on a
  // job that exists); the list shows the POD name it writes.
  l->changeText = "Change Job";
  l->viewText = "View Job";
  l->copyText = "Copy";
  l->headingOf = [](RequestContext& ctx) {
    return "Jobs from " + ctx.sessionValue("FromDate") + " to " + ctx.sessionValue("ToDate");
  };
  // The account's jobs in the enquiry's range; the texts are matched as typed (a
  // wildcard in them is an ordinary character), suburbs from their start.
  l->filter = [](RequestContext& ctx) -> std::optional<web::ListFilter> {
    const std::string account = currentAccount(ctx);
    if (account.empty()) return std::nullopt;
    const Date from = Date::fromSql(ctx.sessionValue("FromDate_SQL"));
    const Date to = Date::fromSql(ctx.sessionValue("ToDate_SQL"));
    if (from.empty() || to.empty()) return std::nullopt;  // no enquiry yet: no jobs
    // A quote is no job: it stays off the list.
    auto rows = table::eq(&INV_Record::CLIENT_CODE, account) && table::ge(&INV_Record::JOB_DATE, from) &&
                table::le(&INV_Record::JOB_DATE, to) && table::ne(&INV_Record::STATUS, "Q");
    const auto typed = [&](const char* session) {
      return std::string(web::clipRight(ctx.sessionValue(session)));
    };
    if (const std::string place = typed("FR_LOC"); !place.empty())
      rows = rows && table::startsWith(&INV_Record::FR_LOC, place);
    if (const std::string place = typed("TO_LOC"); !place.empty())
      rows = rows && table::startsWith(&INV_Record::TO_LOC, place);
    if (const std::string ref = typed("REFERENCE"); !ref.empty())
      rows = rows && table::like(&INV_Record::REFERENCE, likePattern(ref, "%", "%"));
    return rows;
  };
  return l;
}

}  // namespace vok::portal
