// The confirmation of a booking (ConfirmJob): the session's job read back as stored, with
// its charge (the fuel surcharge included), GST and total. A job of another account is
// not found; a job that could not be priced says so and shows no figures.
#include <string>

#include "dictionary/reads/inv.h"
#include "dictionary/reads/inv_foj.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_foj.h"
#include "platform/base/money_text.h"
#include "platform/table/row_query.h"
#include "platform/web/html.h"
#include "web/booking/booking_job_form.h"
#include "web/booking/booking_job_numbers.h"
#include "web/portal/portal_values.h"

namespace vok::booking {

namespace {

void confirmRow(web::RequestContext& ctx, const char* field, const char* prompt, const std::string& value,
                const char* comment = "") {
  const std::string id = web::lowerAscii("confirmjob_" + web::FormEngine::noColon(field));
  ctx.raw("<tr><td><div id=\"" + id + "_prompt_div\" class=\"nt-form-div nt-prompt\">");
  ctx.text(prompt);
  ctx.raw("</div></td><td><div id=\"" + id +
          "_value_div\" class=\"nt-form-div\"><input type=\"text\" name=\"" + web::escapeHtml(field) +
          "\" id=\"" + id + "\" class=\"FormEntry formreadonly\" readonly autocomplete=\"off\" value=\"");
  ctx.text(value);
  ctx.raw("\" size=\"13\" /></div></td><td><div id=\"" + id + "_comment_div\" class=\"FormComments\">");
  ctx.text(comment);
  ctx.raw("</div></td></tr>\r\n");
}

// The legs of the job in INV that its pricing left at 0.00 (no rate for them), in words:
// "SYDNEY to NORTH SYDNEY, NORTH SYDNEY to CHATSWOOD"; empty when every leg is charged.
std::string unchargedLegs() {
  std::string from = INV.TO_LOC.clip();
  std::string listed;
  const auto add = [&](const std::string& a, const std::string& b) {
    listed += (listed.empty() ? "" : ", ") + a + " to " + b;
  };
  if (INV.LEG_CHG.value() == Decimal(0)) add(INV.FR_LOC.clip(), from);
  table::Rows<dict::INV_FOJ_Record> legs;
  legs.where(table::eq(&dict::INV_FOJ_Record::JOB_NO, INV.JOB_NO)).orderBy(&dict::INV_FOJ_Record::POSITION);
  dict::INV_FOJ_Record leg;
  while (legs.next(leg)) {
    const std::string to = leg.TO_LOC.clip();
    if (leg.LEG_CHG.value() == Decimal(0)) add(from, to);
    from = to;
  }
  return listed;
}

std::string dollars(const Decimal& amount) {
  MoneyStyle style;
  style.width = 13;
  style.dollarSign = true;
  style.trimmed = true;
  return moneyText(amount, style);
}

}  // namespace

void writeJobConfirmation(web::RequestContext& ctx) {
  if (!ctx.loggedIn()) return;
  const std::uint32_t job = jobNumberOf(ctx.sessionValue(kSessionJob));
  const std::string account = portal::currentAccount(ctx);
  // Read afresh on every page: the figures are the row's as it stands.
  const bool found =
      job != 0 && !account.empty() && dict::readRow(INV, job).found && INV.CLIENT_CODE.clip() == account;
  ctx.raw("<div id=\"confirmjob_div\" class=\"adiv\">\r\n<div class=\"MainHeading\">");
  ctx.text("Job Confirmation");
  ctx.raw("</div>\r\n");
  if (!found) {
    ctx.raw("<div class=\"alert\">");
    ctx.text("Record not found");
    ctx.raw("</div>\r\n");
  } else {
    const bool priced = INV.INV_CHG.value() != Decimal(0);
    const std::string notice = ctx.sessionValue("ConfirmJob:Notice");
    if (!notice.empty()) {
      ctx.raw("<div class=\"alert\" id=\"confirmjob_notice\">");
      ctx.text(notice);
      ctx.raw("</div>\r\n");
    }
    if (!priced) {
      ctx.raw("<div class=\"alert\" id=\"confirmjob_unpriced\">");
      ctx.text("This job could not be priced. Its charge will be confirmed by our office.");
      ctx.raw("</div>\r\n");
    } else if (const std::string legs = unchargedLegs(); !legs.empty()) {
      // A total that leaves a leg out says so.
      ctx.raw("<div class=\"alert\" id=\"confirmjob_unpriced_legs\">");
      const bool several = legs.find(", ") != std::string::npos;
      ctx.text("No price was found for " + legs + ". The charge below leaves " + (several ? "them" : "it") +
               " out; our office will confirm the charge of the job.");
      ctx.raw("</div>\r\n");
    }
    ctx.raw(
        "<form action=\"BrowseINV\" method=\"get\" name=\"ConfirmJob_frm\" id=\"ConfirmJob_frm\">\r\n"
        "<div id=\"tab_confirmjob_div\"><div id=\"tab_confirmjob0_div\" class=\"nt-tab-inner nt-rounded\">"
        "<table class=\"FormTable nt-form-table\">\r\n");
    const auto shown = [&](const Decimal& amount) { return priced ? dollars(amount) : std::string(); };
    const std::string kind = INV.STATUS.clip() == "Q" ? "Quote Number:" : "Job Number:";
    confirmRow(ctx, "INV:JOB_NO", kind.c_str(), std::to_string(INV.JOB_NO));
    confirmRow(ctx, "l:InvoiceCharge", "Charge (ex. GST)", shown(INV.INV_CHG.value()));
    confirmRow(ctx, "l:FuelSurcharge", "Fuel Surcharge", shown(INV.FUEL_SURCHARGE_AMT.value()),
               "included in the charge");
    confirmRow(ctx, "l:InvoiceGST", "GST Amount", shown(INV.GST_AMT.value()));
    confirmRow(ctx, "l:InvoiceTotal", "Total Job", shown(INV.INV_CHG.value() + INV.GST_AMT.value()));
    ctx.raw("</table></div></div>\r\n");
    ctx.raw(
        "<div id=\"ConfirmJob_saveset\"><button type=\"submit\" name=\"close_btn\" value=\"1\" "
        "class=\"MainButton\" title=\"Click here to Close this form\">Close</button></div>\r\n</form>\r\n");
  }
  ctx.raw("</div>\r\n");
  ctx.deleteSessionValue("ConfirmJob:Notice");
}

}  // namespace vok::booking
