// The client's job enquiry (JobSelection) and job list (BrowseINV): the enquiry turns
// its criteria into session values, the list shows the account's jobs that match them.
#include <memory>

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
  l->table = "inv";
  l->keyField = "INV:JOB_NO";
  l->keyColumn = "JOB_NO";
  l->uniqueColumns = {"JOB_NO"};
  l->columns = {
      web::onPhone(web::sortedColumn("Job Number", "INV:JOB_NO", "JOB_NO", 5, "JOB_NO", "JOB_NO", true)),
      web::onPhone(web::sortedColumn("Job Date", "INV:JOB_DATE", "JOB_DATE", 2, "JOB_DATE", "JOB_DATE", true,
                                     showSqlDate)),
      web::sortedColumn("Service", "INV:SERVICE", "SERVICE", 3, "UPPER(SERVICE)", "SERVICE"),
      web::sortedColumn("Reference", "INV:REFERENCE", "REFERENCE", 6, "UPPER(REFERENCE)", "REFERENCE"),
      web::sortedColumn("Cost Centre", "INV:COST_CENTRE", "COST_CENTRE", 17, "UPPER(COST_CENTRE)",
                        "COST CENTRE"),
      web::sortedColumn("Con.Note/Docket", "INV:CON_NOTE", "CON_NOTE", 7, "UPPER(CON_NOTE)", "CON_NOTE"),
      web::sortedColumn("Items", "INV:ITEMS", "ITEMS", 8, "ITEMS", "ITEMS", true, number(0, true)),
      web::sortedColumn("Weight", "INV:WEIGHT", "WEIGHT", 9, "WEIGHT", "WEIGHT", true, number(1, true)),
      web::sortedColumn("Cubic Metres", "INV:CUBIC", "CUBIC", 10, "CUBIC", "CUBIC", true, number(3, true)),
      web::sortedColumn("From", "INV:FR_LOC", "FR_LOC", 11, "UPPER(FR_LOC)", "FR_LOC"),
      web::onPhone(web::sortedColumn("To", "INV:TO_LOC", "TO_LOC", 12, "UPPER(TO_LOC)", "TO_LOC")),
      web::onPhone(web::sortedColumn("Charge (ex.GST)", "INV:INV_CHG", "INV_CHG", 13, "INV_CHG", "INV_CHG",
                                     true, number(2, false))),
      web::sortedColumn("GST Amt", "INV:GST_AMT", "GST_AMT", 14, "GST_AMT", "GST AMT", true,
                        number(2, false)),
      web::sortedColumn("POD Name", "INV:POD_NAME", "POD_NAME", 15, "UPPER(POD_NAME)", "POD NAME"),
      web::sortedColumn("Account", "INV:CLIENT_CODE", "CLIENT_CODE", 16, "UPPER(CLIENT_CODE)",
                        "CLIENT_CODE")};
  l->defaultOrder = "UPPER(CLIENT_CODE), JOB_DATE, JOB_NO";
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
    web::ListFilter f{"CLIENT_CODE = ? AND JOB_DATE >= ? AND JOB_DATE <= ? AND COALESCE(STATUS, '') <> 'Q'",
                      {account, from.toSql(), to.toSql()}};
    const auto like = [&](const char* session, const char* sqlColumn, const char* before) {
      const std::string typed(web::clipRight(ctx.sessionValue(session)));
      if (typed.empty()) return;
      f.sql += std::string(" AND ") + sqlColumn + " LIKE ? ESCAPE '\\\\'";
      f.params.emplace_back(likePattern(typed, before, "%"));
    };
    like("FR_LOC", "FR_LOC", "");
    like("TO_LOC", "TO_LOC", "");
    like("REFERENCE", "REFERENCE", "%");
    return f;
  };
  return l;
}

}  // namespace vok::portal
