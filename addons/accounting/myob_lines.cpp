/*
 * Splits an invoice's amounts over the posting accounts and formats each part as a comma-separated
 * line. Charges with an account of their own are taken off the invoice line and written
 * separately, so these lines together still add up to the statement. Payments and credits follow
 * as further lines.
 */
#include "addons/accounting/myob_lines.h"

#include <cstdio>
#include <utility>

#include "platform/base/money_text.h"
#include "platform/base/text_util.h"

namespace vok::addons {

namespace {

Decimal cents(const Decimal& d) { return d.rescaled(2); }

// GST of an amount that excludes it.
Decimal gstOf(const Decimal& amount, const Decimal& percent) {
  // 50.00 at 10 percent gives 5.00.
  return cents((amount * percent).divide(Decimal(100), 2));
}

// The part of an amount including GST that excludes it.
Decimal exGstPart(const Decimal& amount, const Decimal& percent) {
  // 110.00 at 10 percent is 11000 divided by 110, which gives 100.00.
  return cents((amount * Decimal(100)).divide(Decimal(100) + percent, 2));
}

bool set(const std::string& account) { return !clip(account).empty(); }

}  // namespace

Decimal MyobGstRates::percentOn(Date d) const {
  // The start day itself already has the rate, and an empty start date switches its rate off.
  if (!start2.empty() && d >= start2) return percent2;
  if (!start1.empty() && d >= start1) return percent1;
  return Decimal();
}

std::string myobMoney(const Decimal& amount) { return "$" + plainMoney(amount); }

std::string myobField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  return quoteCsv(text);
}

std::vector<std::string> myobInvoiceLines(const MyobInvoice& inv, const MyobAccounts& a,
                                          const Decimal& gstPercent) {
  char number[16];
  // Number 1234 becomes 00001234; the buffer also holds the ten digits of the largest 32-bit
  // number.
  std::snprintf(number, sizeof number, "%08u", static_cast<unsigned>(inv.number));
  // Only the month is padded: 5/03/2024.
  const std::string date = std::to_string(inv.date.day()) + "/" + (inv.date.month() < 10 ? "0" : "") +
                           std::to_string(inv.date.month()) + "/" + std::to_string(inv.date.year());
  const std::string lead = myobField(clip(inv.cardId)) + "," + number + "," + date + ",";
  auto line = [&](const std::string& account, const Decimal& amount, const Decimal& incTax,
                  const std::string& gst) {
    return lead + myobField(clip(account)) + "," + myobMoney(amount) + "," + myobMoney(incTax) + ",GST," +
           gst;
  };

  // With total 110.00, GST 10.00 and fuel 20.00 at 10 percent, the invoice line keeps 80.00 plus
  // 8.00 GST and the fuel line takes 20.00 plus 2.00, together 110.00 again.
  Decimal invEx = cents(inv.total) - cents(inv.gst);
  Decimal invGst = cents(inv.gst);
  // A charge posted on its own line leaves the invoice line.
  for (const auto& [account, amount] :
       {std::pair{&a.fuel, &inv.fuel}, std::pair{&a.warehouse, &inv.warehouse},
        std::pair{&a.adminFee, &inv.admin}, std::pair{&a.ccSurcharge, &inv.ccCharge}}) {
    // Without an account the charge stays inside the invoice line.
    if (!set(*account)) continue;
    invEx = invEx - cents(*amount);
    invGst = invGst - gstOf(*amount, gstPercent);
  }

  std::vector<std::string> lines;
  lines.push_back(line(a.invoice, invEx, invEx + invGst, myobMoney(invGst)));
  auto charge = [&](const std::string& account, const Decimal& amount, bool evenWhenZero) {
    if (!set(account) || (!evenWhenZero && amount.isZero())) return;
    const Decimal gst = gstOf(amount, gstPercent);
    lines.push_back(line(account, cents(amount), cents(amount) + gst, myobMoney(gst)));
  };
  // Fuel is written even at zero once it has an account; the other charges are not.
  charge(a.fuel, inv.fuel, true);
  charge(a.adminFee, inv.admin, false);
  charge(a.ccSurcharge, inv.ccCharge, false);
  charge(a.warehouse, inv.warehouse, false);
  if (set(a.payments) && !inv.payments.isZero())
    lines.push_back(line(a.payments, cents(inv.payments), cents(inv.payments), "$0.00"));
  // These amounts already include GST, so the tax is taken as the difference and both parts add up
  // to the cent.
  auto included = [&](const std::string& account, const Decimal& amount) {
    if (!set(account) || amount.isZero()) return;
    const Decimal ex = exGstPart(amount, gstPercent);
    lines.push_back(line(account, ex, cents(amount), myobMoney(cents(amount) - ex)));
  };
  included(a.creditNotes, inv.creditNotes);
  included(a.creditJournals, inv.creditJournals);
  return lines;
}

}  // namespace vok::addons
