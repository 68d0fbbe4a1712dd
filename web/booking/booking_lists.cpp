// The booking portal's job and quote lists and its location and address look-ups.
// Every criterion reaches SQL as a bound value, a typed "%" or "_" as itself.
#include "web/booking/booking_lists.h"

#include "dictionary/tables/locfile.h"
#include "platform/base/date.h"
#include "platform/table/row_read.h"
#include "platform/web/html.h"
#include "web/booking/booking_pages.h"
#include "web/portal/portal_values.h"

namespace vok::booking {

using web::ListColumn;
using web::RequestContext;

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
  return {
      located(
          web::onPhone(web::sortedColumn("Job Number", "INV:JOB_NO", "JOB_NO", 5, "JOB_NO", "JOB_NO", true)),
          "@n_10"),
      located(web::onPhone(web::sortedColumn("Job Date", "INV:JOB_DATE", "JOB_DATE", 2, "JOB_DATE",
                                             "JOB_DATE", true, portal::showSqlDate)),
              "@D6"),
      located(web::sortedColumn("Service", "INV:SERVICE", "SERVICE", 3, "UPPER(SERVICE)", "SERVICE"), "@s10"),
      located(
          web::sortedColumn("Reference", "INV:REFERENCE", "REFERENCE", 6, "UPPER(REFERENCE)", "REFERENCE"),
          "@s20"),
      located(web::sortedColumn("Cost Centre", "INV:COST_CENTRE", "COST_CENTRE", 17, "UPPER(COST_CENTRE)",
                                "COST CENTRE"),
              "@s20"),
      located(
          web::sortedColumn("Con.Note/Docket", "INV:CON_NOTE", "CON_NOTE", 7, "UPPER(CON_NOTE)", "CON_NOTE"),
          "@s8"),
      located(
          web::sortedColumn("Items", "INV:ITEMS", "ITEMS", 8, "ITEMS", "ITEMS", true, shownNumber(0, true)),
          "@n_4B"),
      located(web::sortedColumn("Weight", "INV:WEIGHT", "WEIGHT", 9, "WEIGHT", "WEIGHT", true,
                                shownNumber(1, true)),
              "@n7.1B"),
      located(web::sortedColumn("Cubic Metres", "INV:CUBIC", "CUBIC", 10, "CUBIC", "CUBIC", true,
                                shownNumber(3, true)),
              "@n_7.3B"),
      located(web::sortedColumn("From", "INV:FR_LOC", "FR_LOC", 11, "UPPER(FR_LOC)", "FR_LOC"), "@s30"),
      located(web::onPhone(web::sortedColumn("To", "INV:TO_LOC", "TO_LOC", 12, "UPPER(TO_LOC)", "TO_LOC")),
              "@s30"),
      located(web::onPhone(web::sortedColumn("Charge (ex.GST)", "INV:INV_CHG", "INV_CHG", 13, "INV_CHG",
                                             "INV_CHG", true, shownNumber(2, false))),
              "@n9.2"),
      located(web::sortedColumn("GST Amt", "INV:GST_AMT", "GST_AMT", 14, "GST_AMT", "GST AMT", true,
                                shownNumber(2, false)),
              "@n9.2"),
      located(web::sortedColumn("Delivery Date", "INV:DATE_DELIVERED", "DATE_DELIVERED", 19, "DATE_DELIVERED",
                                "DATE DELIVERED", false, portal::showSqlDate),
              "@d6B"),
      located(web::sortedColumn("Delivery Time", "INV:TIME_DELIVERED", "TIME_DELIVERED", 20, "TIME_DELIVERED",
                                "TIME DELIVERED", false, shownTime),
              "@T1B"),
      located(web::sortedColumn("POD Name", "INV:POD_NAME", "POD_NAME", 21, "UPPER(POD_NAME)", "POD NAME"),
              "@s20"),
      located(web::sortedColumn("Account", "INV:CLIENT_CODE", "CLIENT_CODE", 16, "UPPER(CLIENT_CODE)",
                                "CLIENT_CODE"),
              "@s10")};
}

std::shared_ptr<web::ListDecl> jobs(const char* procedure) {
  auto l = std::make_shared<web::ListDecl>();
  l->procedure = procedure;
  l->table = "inv";
  l->keyField = "INV:JOB_NO";
  l->keyColumn = "JOB_NO";
  l->uniqueColumns = {"JOB_NO"};
  l->columns = jobColumns();
  l->defaultOrder = "UPPER(CLIENT_CODE), JOB_DATE, JOB_NO";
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
    web::ListFilter f{"CLIENT_CODE = ? AND JOB_DATE >= ? AND JOB_DATE <= ? AND COALESCE(STATUS, '') <> 'Q'",
                      {portal::currentAccount(ctx), from.toSql(), to.toSql()}};
    const auto like = [&](const char* session, const char* sqlColumn, const char* before) {
      const std::string typed = sessionText(ctx, session);
      if (typed.empty()) return;
      f.sql += std::string(" AND ") + sqlColumn + " LIKE ? ESCAPE '\\\\'";
      f.params.emplace_back(portal::likePattern(typed, before, "%"));
    };
    like("FR_LOC", "FR_LOC", "");
    like("TO_LOC", "TO_LOC", "");
    like("REFERENCE", "REFERENCE", "%");
    return f;
  };
  return l;
}

std::shared_ptr<const web::ListDecl> bookingQuoteList() {
  auto l = jobs("BrowseINVquotes");
  l->heading = "Quotes from the last 3 months";
  l->allowed = [](RequestContext& ctx) { return permitted(ctx, Permission::Quotes); };
  // The account's quotes from 91 days back, those dated later than today included.
  l->filter = [](RequestContext& ctx) -> std::optional<web::ListFilter> {
    return web::ListFilter{"CLIENT_CODE = ? AND JOB_DATE >= ? AND STATUS = 'Q'",
                           {portal::currentAccount(ctx), quoteWindowStart(Date::today()).toSql()}};
  };
  return l;
}

std::shared_ptr<const web::ListDecl> bookingLocationLookup() {
  auto l = std::make_shared<web::ListDecl>();
  l->procedure = "SelectLOCFILE";
  l->heading = "Select Location";
  l->table = "locfile";
  // Rows are told apart by the location's id; the form that called takes its name.
  l->keyField = "LOC:ID";
  l->keyColumn = "ID";
  l->uniqueColumns = {"ID"};
  l->columns = {located(web::sortedColumn("Suburb/Town", "LOC:LOC", "LOC", 1, "UPPER(LOC)", "LOC"), "@s30")};
  l->defaultOrder = "UPPER(LOC)";
  l->lookupFile = "LOCFILE";
  l->lookupKey = "LOC:ID_KEY";  // rows are found by the location's id
  // The first of the forms' place fields that is not a place's exact name narrows the
  // list to the names it begins; none such: every place.
  l->filter = [](RequestContext& ctx) -> std::optional<web::ListFilter> {
    for (const char* name : {"INV:FR_LOC", "INV:TO_LOC", "FOJ:TO_LOC"}) {
      const std::string typed = sessionText(ctx, name);
      if (typed.empty() || exactLocation(typed)) continue;
      return web::ListFilter{"LOC LIKE ? ESCAPE '\\\\'", {portal::likePattern(typed, "", "%")}};
    }
    return web::ListFilter{};
  };
  return l;
}

std::shared_ptr<const web::ListDecl> bookingAddressLookup() {
  auto l = std::make_shared<web::ListDecl>();
  l->procedure = "SelectPUDELADDR";
  l->heading = "Pickup/Delivery Addresses";
  l->table = "pudeladdr";
  l->keyField = "PUD:REC_ID";
  l->keyColumn = "REC_ID";
  l->uniqueColumns = {"REC_ID"};
  const auto cut = [](std::size_t n) { return [n](std::string_view v) { return leadingCut(v, n); }; };
  l->columns = {
      located(
          web::onPhone(web::sortedColumn("Address Code", "PUD:CODE", "CODE", 2, "UPPER(CODE)", "PUD Code")),
          "@s10"),
      located(web::onPhone(web::sortedColumn("Suburb/Town", "PUD:LOC", "LOC", 3, "UPPER(LOC)", "FR_LOC",
                                             false, cut(15))),
              "@s15"),
      located(web::onPhone(web::sortedColumn("Company Name", "PUD:DET1", "DET1", 4, "UPPER(DET1)", "DET 1",
                                             false, cut(25))),
              "@s25"),
      located(web::sortedColumn("Address 1", "PUD:DET2", "DET2", 5, "UPPER(DET2)", "DET 2", false, cut(25)),
              "@s25"),
      located(web::sortedColumn("Address 2", "PUD:DET3", "DET3", 6, "UPPER(DET3)", "DET 3", false, cut(25)),
              "@s25"),
      located(web::sortedColumn("Client Code", "PUD:CLIENT_CODE", "CLIENT_CODE", 1, "UPPER(CLIENT_CODE)",
                                "CLIENT CODE"),
              "@s10"),
      located(web::sortedColumn("Rec.ID", "PUD:REC_ID", "REC_ID", 7, "REC_ID", "REC ID"), "@n_10")};
  l->defaultOrder = "UPPER(CLIENT_CODE), UPPER(CODE)";
  l->lookupFile = "PUDELADDR";
  l->lookupKey = "PUD:REC_ID_KEY";
  // The session account's addresses and the general ones (blank client), whatever the
  // request names; a code the booking form last took narrows it once.
  l->filter = [](RequestContext& ctx) -> std::optional<web::ListFilter> {
    web::ListFilter f{"(CLIENT_CODE = ? OR CLIENT_CODE = '')", {portal::currentAccount(ctx)}};
    std::string code = sessionText(ctx, "PU_ADDR_CODE").substr(0, 10);
    if (code.empty()) code = sessionText(ctx, "DEL_ADDR_CODE").substr(0, 10);
    if (!code.empty()) {
      f.sql += " AND CODE LIKE ? ESCAPE '\\\\'";
      f.params.emplace_back(portal::likePattern(code, "%", "%"));
    }
    ctx.setSessionValue("PU_ADDR_CODE", "");
    ctx.setSessionValue("DEL_ADDR_CODE", "");
    return f;
  };
  return l;
}

}  // namespace vok::booking
