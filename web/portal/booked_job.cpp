/*
 * Writes the panel that confirms a saved job or quote, working from the stored row and not from
 * the posted form. The row is read into the shared INV record, replacing whatever that held. A
 * heading comes first, then either a notice that there is no price or a table of dollar amounts.
 */
#include "web/portal/booked_job.h"

#include "dictionary/reads/inv.h"
#include "dictionary/tables/inv.h"
#include "platform/base/money_text.h"
#include "platform/web/html.h"

namespace vok::portal {

std::string dollars(const Decimal& amount) {
  MoneyStyle style;
  style.width = 13;
  style.dollarSign = true;
  style.trimmed = true;
  return moneyText(amount, style);
}

namespace {

void figure(web::RequestContext& ctx, const char* id, const char* label, const std::string& amount,
            const char* note = "") {
  ctx.raw(std::string("<tr><th scope=\"row\">"));
  ctx.text(label);
  ctx.raw(std::string("</th><td class=\"RightJustify\" id=\"bookedjob_") + id + "\">");
  ctx.text(amount);
  ctx.raw("</td><td class=\"FormComments\">");
  ctx.text(note);
  ctx.raw("</td></tr>\r\n");
}

}  // namespace

bool writeBookedJob(web::RequestContext& ctx, std::uint32_t job, const std::string& account) {
  // The empty account is refused before the read, since a row with a blank client code would
  // otherwise match it.
  if (job == 0 || account.empty() || !dict::readRow(INV, job).found || INV.CLIENT_CODE.clip() != account)
    return false;
  const bool quote = INV.STATUS.clip() == "Q";
  ctx.raw("<div id=\"bookedjob_div\" class=\"vok-booked\" role=\"status\">\r\n<div class=\"MainHeading\">");
  ctx.text((quote ? "Quote " : "Job ") + std::to_string(job) + (quote ? " saved" : " booked"));
  ctx.raw("</div>\r\n");
  // A zero charge counts as unpriced; this branch returns early, so it closes both open divs
  // itself.
  if (INV.INV_CHG.value() == Decimal(0)) {
    ctx.raw("<div class=\"alert\" id=\"bookedjob_unpriced\">");
    ctx.text("This job could not be priced. Its charge will be confirmed by our office.");
    ctx.raw("</div>\r\n</div>\r\n");
    return true;
  }
  ctx.raw("<table class=\"vok-figures\">\r\n");
  figure(ctx, "charge", "Charge (ex. GST)", dollars(INV.INV_CHG.value()));
  figure(ctx, "fuel", "Fuel Surcharge", dollars(INV.FUEL_SURCHARGE_AMT.value()), "included in the charge");
  figure(ctx, "gst", "GST Amount", dollars(INV.GST_AMT.value()));
  // Fuel is not added again: a charge of 110.00 with 10.00 fuel in it and 11.00 GST totals 121.00.
  figure(ctx, "total", "Total Job", dollars(INV.INV_CHG.value() + INV.GST_AMT.value()));
  ctx.raw("</table>\r\n</div>\r\n");
  return true;
}

}  // namespace vok::portal
