// The booking portal's job and quote lists and its location and address look-ups.
// Every criterion reaches SQL as a bound value, a typed "%" or "_" as itself.
#include "web/booking/booking_lists.h"

#include "dictionary/reads/inv.h"
#include "dictionary/reads/locfile.h"
#include "dictionary/reads/pudeladdr.h"
#include "platform/base/date.h"
#include "platform/table/row_read.h"
#include "platform/web/html.h"
#include "web/booking/booking_pages.h"
#include "web/portal/portal_values.h"

namespace vok::booking {

using dict::INV_Record;
using dict::LOCFILE_Record;
using dict::PUDELADDR_Record;
using web::ListColumn;
using web::RequestContext;
using web::sortedColumn;

namespace {

constexpr int kQuoteWindowDays = 91;

// The column's picture as the list's locator field (kept while the list is sorted by it).
ListColumn located(ListColumn c, const char* picture) {
  c.locatorPicture = picture;
  return c;
}

std::function<std::string(std::string_view)> shownNumber(int places, bool blankZero) {
  return [places, blankZero](std::string_view v) { return portal::showNumber(v, places, blankZero); };
}

std::string shownTime(std::string_view sqlTime) {
  // "hh:mm:ss" as the database writes it; hh:mm is shown.
  return sqlTime.size() >= 5 ? std::string(sqlTime.substr(0, 5)) : std::string();
}

std::string leadingCut(std::string_view text, std::size_t n) {
  return std::string(text.substr(0, std::min(n, text.size())));
}

// The columns of both job lists, after their View button.
std::vector<ListColumn> jobColumns() {
  const auto right = true;
  return {
      located(web::onPhone(sortedColumn("Job Number", &INV_Record::JOB_NO, 5, "JOB_NO", right)), "@n_10"),
      located(web::onPhone(
                  sortedColumn("Job Date", &INV_Record::JOB_DATE, 2, "JOB_DATE", right, portal::showSqlDate)),
              "@D6"),
      located(sortedColumn("Service", &INV_Record::SERVICE, 3, "SERVICE"), "@s10"),
      located(sortedColumn("Reference", &INV_Record::REFERENCE, 6, "REFERENCE"), "@s20"),
      located(sortedColumn("Cost Centre", &INV_Record::COST_CENTRE, 17, "COST CENTRE"), "@s20"),
      located(sortedColumn("Con.Note/Docket", &INV_Record::CON_NOTE, 7, "CON_NOTE"), "@s8"),
      located(sortedColumn("Items", &INV_Record::ITEMS, 8, "ITEMS", right, shownNumber(0, true)), "@n_4B"),
      located(sortedColumn("Weight", &INV_Record::WEIGHT, 9, "WEIGHT", right, shownNumber(1, true)),
              "@n7.1B"),
      located(sortedColumn("Cubic Metres", &INV_Record::CUBIC, 10, "CUBIC", right, shownNumber(3, true)),
              "@n_7.3B"),
      located(sortedColumn("From", &INV_Record::FR_LOC, 11, "FR_LOC"), "@s30"),
      located(web::onPhone(sortedColumn("To", &INV_Record::TO_LOC, 12, "TO_LOC")), "@s30"),
      located(web::onPhone(sortedColumn("Charge (ex.GST)", &INV_Record::INV_CHG, 13, "INV_CHG", right,
                                        shownNumber(2, false))),
              "@n9.2"),
      located(sortedColumn("GST Amt", &INV_Record::GST_AMT, 14, "GST AMT", right, shownNumber(2, false)),
              "@n9.2"),
      located(sortedColumn("Delivery Date", &INV_Record::DATE_DELIVERED, 19, "DATE DELIVERED", false,
                           portal::showSqlDate),
              "@d6B"),
      located(
          sortedColumn("Delivery Time", &INV_Record::TIME_DELIVERED, 20, "TIME DELIVERED", false, shownTime),
          "@T1B"),
      located(sortedColumn("POD Name", &INV_Record::POD_NAME, 21, "POD NAME"), "@s20"),
      located(sortedColumn("Account", &INV_Record::CLIENT_CODE, 16, "CLIENT_CODE"), "@s10")};
}

std::shared_ptr<web::ListDecl> jobs(const char* procedure) {
  auto l = std::make_shared<web::ListDecl>();
  l->procedure = procedure;
  l->keyedBy(&INV_Record::JOB_NO);
  l->columns = jobColumns();
  l->orderedBy(&INV_Record::CLIENT_CODE, &INV_Record::JOB_DATE, &INV_Record::JOB_NO);
  l->emptyRow = false;
  l->formPage = "UpdateINV";
  l->rowViewText = "View";
  return l;
}

// A location name exactly as typed exists.
bool exactLocation(const std::string& name) {
  return table::rowExists(ACCESS_LOCFILE, dict::LOCFILE_Record::LOC_KEY, {name}).found;
}

std::string sessionText(const RequestContext& ctx, const char* name) {
  return std::string(web::clipRight(ctx.sessionValue(name)));
}

}  // namespace

Date quoteWindowStart(Date today) { return today - kQuoteWindowDays; }

std::shared_ptr<const web::ListDecl> bookingJobList() {
  auto l = jobs("BrowseINV");
  l->insertText = "New Job";
  l->upperButtons = true;  // "New Job" above the jobs too, when there are any
  l->formAsPage = true;    // a booking goes on to its confirmation page
  l->headingOf = [](RequestContext& ctx) {
    return "Jobs from " + ctx.sessionValue("FromDate") + " to " + ctx.sessionValue("ToDate");
  };
  // The account's jobs in the enquiry's range (today's without an enquiry), quotes left
  // out; places from their start, the reference anywhere.
  l->filter = [](RequestContext& ctx) -> std::optional<web::ListFilter> {
    if (ctx.sessionValue("FromDate_SQL").empty()) {
      ctx.setSessionValue("FromDate_SQL", Date::today().toSql());
      ctx.setSessionValue("ToDate_SQL", Date::today().toSql());
    }
    const Date from = Date::fromSql(ctx.sessionValue("FromDate_SQL"));
    const Date to = Date::fromSql(ctx.sessionValue("ToDate_SQL"));
    if (from.empty() || to.empty()) return std::nullopt;
    auto rows = table::eq(&INV_Record::CLIENT_CODE, portal::currentAccount(ctx)) &&
                table::ge(&INV_Record::JOB_DATE, from) && table::le(&INV_Record::JOB_DATE, to) &&
                table::ne(&INV_Record::STATUS, "Q");
    if (const std::string typed = sessionText(ctx, "FR_LOC"); !typed.empty())
      rows = rows && table::startsWith(&INV_Record::FR_LOC, typed);
    if (const std::string typed = sessionText(ctx, "TO_LOC"); !typed.empty())
      rows = rows && table::startsWith(&INV_Record::TO_LOC, typed);
    if (const std::string typed = sessionText(ctx, "REFERENCE"); !typed.empty())
      rows = rows && table::like(&INV_Record::REFERENCE, portal::likePattern(typed, "%", "%"));
    return rows;
  };
  return l;
}

std::shared_ptr<const web::ListDecl> bookingQuoteList() {
  auto l = jobs("BrowseINVquotes");
  l->heading = "Quotes from the last 3 months";
  l->allowed = [](RequestContext& ctx) { return permitted(ctx, Permission::Quotes); };
  // The account's quotes from 91 days back, those dated later than today included.
  l->filter = [](RequestContext& ctx) -> std::optional<web::ListFilter> {
    return table::eq(&INV_Record::CLIENT_CODE, portal::currentAccount(ctx)) &&
           table::ge(&INV_Record::JOB_DATE, quoteWindowStart(Date::today())) &&
           table::eq(&INV_Record::STATUS, "Q");
  };
  return l;
}

std::shared_ptr<const web::ListDecl> bookingLocationLookup() {
  auto l = std::make_shared<web::ListDecl>();
  l->procedure = "SelectLOCFILE";
  l->heading = "Select Location";
  // Rows are told apart by the location's id; the form that called takes its name.
  l->keyedBy(&LOCFILE_Record::ID);
  l->columns = {located(sortedColumn("Suburb/Town", &LOCFILE_Record::LOC, 1, "LOC"), "@s30")};
  l->orderedBy(&LOCFILE_Record::LOC);
  l->lookupFile = "LOCFILE";
  l->lookupKey = "LOC:ID_KEY";  // rows are found by the location's id
  // The first of the forms' place fields that is not a place's exact name narrows the
  // list to the names it begins; none such: every place.
  l->filter = [](RequestContext& ctx) -> std::optional<web::ListFilter> {
    for (const char* name : {"INV:FR_LOC", "INV:TO_LOC", "FOJ:TO_LOC"}) {
      const std::string typed = sessionText(ctx, name);
      if (typed.empty() || exactLocation(typed)) continue;
      return table::startsWith(&LOCFILE_Record::LOC, typed);
    }
    return web::ListFilter{};
  };
  return l;
}

std::shared_ptr<const web::ListDecl> bookingAddressLookup() {
  auto l = std::make_shared<web::ListDecl>();
  l->procedure = "SelectPUDELADDR";
  l->heading = "Pickup/Delivery Addresses";
  l->keyedBy(&PUDELADDR_Record::REC_ID);
  const auto cut = [](std::size_t n) { return [n](std::string_view v) { return leadingCut(v, n); }; };
  l->columns = {
      located(web::onPhone(sortedColumn("Address Code", &PUDELADDR_Record::CODE, 2, "PUD Code")), "@s10"),
      located(web::onPhone(sortedColumn("Suburb/Town", &PUDELADDR_Record::LOC, 3, "FR_LOC", false, cut(15))),
              "@s15"),
      located(web::onPhone(sortedColumn("Company Name", &PUDELADDR_Record::DET1, 4, "DET 1", false, cut(25))),
              "@s25"),
      located(sortedColumn("Address 1", &PUDELADDR_Record::DET2, 5, "DET 2", false, cut(25)), "@s25"),
      located(sortedColumn("Address 2", &PUDELADDR_Record::DET3, 6, "DET 3", false, cut(25)), "@s25"),
      located(sortedColumn("Client Code", &PUDELADDR_Record::CLIENT_CODE, 1, "CLIENT CODE"), "@s10"),
      located(sortedColumn("Rec.ID", &PUDELADDR_Record::REC_ID, 7, "REC ID"), "@n_10")};
  l->orderedBy(&PUDELADDR_Record::CLIENT_CODE, &PUDELADDR_Record::CODE);
  l->lookupFile = "PUDELADDR";
  l->lookupKey = "PUD:REC_ID_KEY";
  // The addresses of the account the booking form was opened under (else the session's)
  // and the general ones (blank client), whatever the request names; a code the booking
  // form last took narrows it once.
  l->filter = [](RequestContext& ctx) -> std::optional<web::ListFilter> {
    auto rows = table::in(&PUDELADDR_Record::CLIENT_CODE, {portal::lookupAccount(ctx), std::string()});
    std::string code = sessionText(ctx, "PU_ADDR_CODE").substr(0, 10);
    if (code.empty()) code = sessionText(ctx, "DEL_ADDR_CODE").substr(0, 10);
    if (!code.empty())
      rows = rows && table::like(&PUDELADDR_Record::CODE, portal::likePattern(code, "%", "%"));
    ctx.setSessionValue("PU_ADDR_CODE", "");
    ctx.setSessionValue("DEL_ADDR_CODE", "");
    return rows;
  };
  return l;
}

}  // namespace vok::booking
