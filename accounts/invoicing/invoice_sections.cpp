// The sections after the jobs: fuel note, toll line, account fee, the portrait's job
// charges total, payments and credits, settlement discount, summary by reference,
// warehouse charges, credit-card surcharge and the message lines.
#include "accounts/invoicing/invoice_document.h"
#include "accounts/invoicing/invoice_document_rows.h"
#include "dictionary/library/glo.h"
#include "dictionary/tables/pcjfile.h"
#include "dictionary/tables/pcjitems.h"
#include "dictionary/tables/warehouse_charges.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/table/levels.h"

namespace vok::invoicing {

namespace {
// Brings an amount to two decimals. The sections apply it after their arithmetic, so that extra
// places from a percentage or a division do not pass into the next sum.
Decimal sectionCents(const Decimal& d) { return d.rescaled(2); }
// Drops the padding a number picture puts on the left, so "   2.50" becomes "2.50" inside a
// sentence; an all-blank text gives an empty one.
std::string leftAligned(const std::string& text) {
  const std::size_t at = text.find_first_not_of(' ');
  return at == std::string::npos ? std::string() : clip(text.substr(at));
}
}  // namespace

// Only tells the client what the job charges already contain, so no total changes. It borrows the
// band of the settlement discount note, which takes two lines.
void InvoiceDocument::fuelNote() {
  if (!printFuelLine_ || s_.totals.fuel.isZero()) return;
  twoLineRule();
  // The line record is shared by all sections; without the reset, amounts or references of the
  // previous line would be printed again.
  s_.line = InvoiceLine{};
  s_.line.text = "Note: Fuel surcharge of " + money(s_.totals.fuel) + " is included in the job charges.";
  emit("SETTLDISC", 2);
}

void InvoiceDocument::tollLine() {
  if (s_.totals.toll.sign() <= 0) return;
  pageRule();
  s_.line = InvoiceLine{};
  s_.line.text = "TOLL Surcharge of " + money(s_.totals.toll) + " is included in the job charges";
  // The toll is already part of the job charges, so the amount columns show zero and the figure
  // stands in the text alone.
  s_.line.charge = s_.line.gst = s_.line.total = sectionCents(Decimal(0));
  emit("OTHER_CHARGE_DET", 1);
}

// Adds the account fee to the totals and prints it, provided there are transport charges. A new
// document takes the fee from the company (YRB) or the branch; a re-created one takes the stored
// fee, so a later change of the fee does not alter it. The jobs must have been totalled before.
void InvoiceDocument::accountFee() {
  InvoiceTotals& t = s_.totals;
  const bool yrb = req_.layout == LayoutKind::Yrb;
  if (req_.recreate) {
    // Set before the early return because warehouseSection() reads the transport total even when
    // there is no fee.
    t.transport = storedTransport_;
    if (storedAdmin_.sign() <= 0 || t.transport.sign() <= 0) return;
    if (yrb)
      shortRule();
    else
      pageRule();
    t.adminChg = storedAdmin_;
    t.adminGst = gstByDate(t.adminChg);
    // The stored GST replaces the running figure; the fee's GST is not added to it.
    t.gstCharges = storedGst_;
    if (yrb) shortRule();
  } else {
    const Decimal fee = yrb ? conAdminFee_ : s_.branch.adminFee;
    if (!chargeAdmin_ || fee.sign() <= 0 || t.transport.sign() <= 0) return;
    if (yrb)
      shortRule();
    else
      pageRule();
    t.adminGst = gstByDate(fee);
    t.adminChg = sectionCents(fee);
    t.gstCharges = sectionCents(t.gstCharges + t.adminGst);
  }
  // A fee of 10.00 with 1.00 GST raises both the period's amount and the total owed by 11.00.
  const Decimal withGst = sectionCents(t.adminChg + t.adminGst);
  t.currOs = sectionCents(t.currOs + withGst);
  t.totalOs = sectionCents(t.totalOs + withGst);
  s_.line = InvoiceLine{};
  s_.line.text = "Account Fee ";
  s_.line.charge = t.adminChg;
  s_.line.gst = t.adminGst;
  s_.line.total = withGst;
  emit("ADMINFEE", 1);
}

// Works back from the period's amount, which includes GST. It belongs after accountFee() and
// before the discount, warehouse and surcharge sections, since those change the same totals.
void InvoiceDocument::totalJobCharges() {
  const InvoiceTotals& t = s_.totals;
  s_.line = InvoiceLine{};
  s_.line.text = "Total Job Charges";
  s_.line.charge = sectionCents(t.currOs - t.gstCharges);
  // KDW shows fuel apart from the charge: with 220.00 owed, 20.00 GST and 15.00 fuel the charge is
  // 185.00, where the other layouts show 200.00.
  if (req_.layout == LayoutKind::Kdw) s_.line.charge = sectionCents(t.currOs - t.gstCharges - t.fuel);
  s_.line.fuel = t.fuel;
  s_.line.gst = t.gstCharges;
  s_.line.total = t.currOs;
  emit("TOTAL_JOB_CHARGES", 3);
}

// The client's open receipts, credit notes and journals, with the GST credit of their
// allocations, when the layout shows them.
void InvoiceDocument::readPayments() {
  const bool portrait = req_.layout == LayoutKind::Portrait || req_.layout == LayoutKind::Kdw;
  // Leaving the list empty is enough to drop the section, as paymentsAndCredits() then has nothing
  // to go through.
  if (req_.layout == LayoutKind::Yrb || (portrait && isDailyClient_)) return;
  std::vector<InvoicePayment>& entries = loaded_->payments;
  // Runs parallel to the entries: the same index gives the record number of a payment.
  std::vector<std::uint32_t> recNos;
  std::string credits;
  if (ACCESS_PCJFILE.sendSql(
          "SELECT * FROM pcjfile WHERE STATUS = 'NEW' AND CLIENT_CODE = ? ORDER BY TRAN_DATE, "
          "REC_NO",
          {req_.client}) == Level::Benign)
    while (ACCESS_PCJFILE.nextRow() == Level::Benign) {
      entries.push_back({PCJFILE.TRAN_DATE, PCJFILE.TYPE.clip(), PCJFILE.REFERENCE.clip(), PCJFILE.AMOUNT,
                         sectionCents(Decimal(0))});
      recNos.push_back(PCJFILE.REC_NO);
      // One placeholder for each entry that is not cash: CSH, C/N and JNL together give "?, ?".
      // The loop that binds the numbers must apply the same test, or the counts would differ.
      if (entries.back().type != "CSH") credits += credits.empty() ? "?" : ", ?";
    }
  // With cash receipts alone there is nothing to look up, and an empty IN list would not be valid
  // SQL.
  if (credits.empty()) return;
  std::vector<db::Param> params;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].type != "CSH") params.emplace_back(static_cast<long long>(recNos[i]));
  db::Statement st;
  if (!st.run("SELECT REC_NO, GST_CREDIT FROM pcjitems WHERE REC_NO IN (" + credits + ")", params)) return;
  // One credit can have several allocation rows, so their GST is summed per record; a missing or
  // unreadable amount counts as zero.
  while (st.fetch()) {
    const auto recNo = db::integerOf(st, "REC_NO").value_or(0);
    const Decimal gst = Decimal::parse(db::textOf(st, "GST_CREDIT").value_or("0")).value_or(Decimal(0));
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (recNos[i] == recNo && entries[i].type != "CSH")
        entries[i].gstCredit = sectionCents(entries[i].gstCredit + gst);
  }
}

// Takes each payment or credit off the total owed but leaves the period's own amount alone. The
// totals change on an invoice too; the detail lines are printed only on a statement.
void InvoiceDocument::paymentsAndCredits() {
  const bool portrait = req_.layout == LayoutKind::Portrait || req_.layout == LayoutKind::Kdw;
  InvoiceTotals& t = s_.totals;
  for (const InvoicePayment& e : loaded_->payments) {
    t.totalOs = sectionCents(t.totalOs - e.amount);
    std::string lit = e.type == "CSH"   ? "Payment - Thank You"
                      : e.type == "C/N" ? "Credit Note"
                      : e.type == "JNL" ? "Credit Journal"
                                        : "";
    const Decimal lineGst = e.gstCredit;
    t.gstCredits = sectionCents(t.gstCredits + lineGst);
    pageRule();
    if (req_.statement) {
      InvoiceLine& l = s_.line;
      l = InvoiceLine{};
      l.date = e.date;
      l.kind = e.type;
      l.reference = e.reference;
      l.text = lit;
      // Credits are printed as negatives: an amount of 110.00 with 10.00 GST gives total -110.00,
      // GST -10.00 and charge -100.00.
      l.total = sectionCents(-e.amount);
      l.gst = sectionCents(-lineGst);
      l.charge = sectionCents(-(e.amount - lineGst));  // the credit without its GST
      emit("PCJDET", 1);
    }
    if (portrait && !t.gstCredits.isZero()) {
      pageRule();
      s_.line = InvoiceLine{};
      s_.line.text = "GST credit of " + money(t.gstCredits) + " due to Credit Notes and Credit Journals";
      emit("GSTCREDITS", 1);
    }
  }
}

// Either deducts the discount on this document or offers it for early payment, depending on
// deductDisc_. A re-created document gets neither.
void InvoiceDocument::settlementDiscount() {
  if (req_.recreate) return;
  InvoiceTotals& t = s_.totals;
  if (settlDisc_.isZero() || t.transport.sign() <= 0) return;
  // Eight decimals keep the fraction of the percentage until the product is rounded: 2.5 % of
  // 1,000.00 is 0.025 times 1,000.00, or 25.00.
  const Decimal discount = sectionCents(t.transport * settlDisc_.divide(Decimal(100), 8));
  if (deductDisc_) {
    InvoiceLine& l = s_.line;
    l = InvoiceLine{};
    l.text = "Discount on this Invoice @ " + leftAligned(format(settlDisc_, "@n-7.2")) + "%";
    // The discount is negative from here on, so adding it lowers the totals: 25.00 gives charge
    // -25.00, GST -2.50 and total -27.50.
    l.charge = sectionCents(-discount);
    l.gst = sectionCents(l.charge.divide(Decimal(10), 4));
    l.total = sectionCents(l.charge + l.gst);
    emit("SETTLDISC2", 2);
    t.totalOs = sectionCents(t.totalOs + l.total);
    t.currOs = sectionCents(t.currOs + l.total);
    t.gstCharges = sectionCents(t.gstCharges + l.gst);
    return;
  }
  // The offer is printed only while today is before the discount date, and it leaves the totals
  // untouched.
  if (Date::today() >= req_.discountDate) return;
  twoLineRule();
  s_.line = InvoiceLine{};
  s_.line.text = "You may deduct " + money(discount) + " if this account is paid by " +
                 formatDate(req_.discountDate, "@d8");
  emit("SETTLDISC", 2);
}

// Regroups amounts by reference for the reader and adds nothing to the totals. Each entry holds
// the charge first and its GST second.
void InvoiceDocument::referenceSummary() {
  if (!doRefSummary_ || refSummary_.empty()) return;
  twoLineRule();
  emit("SUMMARYHEAD", 2);
  for (const auto& [key, amounts] : refSummary_) {
    pageRule();
    s_.line = InvoiceLine{};
    s_.line.reference = clip(key).empty() ? "( Blank )" : key;
    s_.line.charge = amounts.first;
    s_.line.gst = amounts.second;
    s_.line.total = sectionCents(amounts.first + amounts.second);
    emit("SUMMARYDET", 1);
  }
}

// The client's unbilled warehouse charges up to the run date, oldest first, when the
// document carries them (combined invoices; daily clients once a week).
void InvoiceDocument::readWarehouseCharges() {
  if (req_.layout == LayoutKind::Yrb) return;
  // Both conditions are needed: a client marked for warehouse charges and the option "COMBINED",
  // in any case of letters.
  if (!warehouseClient_ || upper(GLO.WH_INV_OPTION.clip()) != "COMBINED") return;
  if (isDailyClient_ && req_.runDate != nextPendW_) return;  // daily clients: once a week
  if (ACCESS_WAREHOUSE_CHARGES.sendSql("SELECT * FROM warehouse_charges WHERE INVOICE_DATE IS NULL AND "
                                       "CUSTFILE_CODE = ? AND CHARGE_DATE <= ? "
                                       "AND STATUS <> 'B' ORDER BY CHARGE_DATE, ID",
                                       {req_.client, req_.runDate.toSql()}) == Level::Benign)
    while (ACCESS_WAREHOUSE_CHARGES.nextRow() == Level::Benign)
      loaded_->charges.push_back({WAREHOUSE_CHARGES.ID, WAREHOUSE_CHARGES.CHARGE_DATE,
                                  WAREHOUSE_CHARGES.SERVICE_CODE.clip(), WAREHOUSE_CHARGES.DESCR.clip(),
                                  WAREHOUSE_CHARGES.CHARGE_AMT, WAREHOUSE_CHARGES.GST_AMT});
}

// Adds the warehouse charges to the totals and prints them. After transport charges they start on
// a page of their own, and each of the two parts gets its own total.
void InvoiceDocument::warehouseSection() {
  const std::vector<InvoiceWarehouseCharge>& charges = loaded_->charges;
  if (charges.empty()) return;
  InvoiceTotals& t = s_.totals;
  const bool withTransport = !t.transport.isZero();
  if (withTransport) {
    s_.line = InvoiceLine{};
    s_.line.text = "Total for Transport Charges";
    s_.line.charge = t.transport;
    s_.line.gst = t.transportGst;
    s_.line.total = sectionCents(t.transport + t.transportGst);
    // The rest of the page is filled with blank lines before the break: with 37 lines a page and
    // counter_ at 30, seven follow.
    emit("SECTIONTOTAL");
    while (counter_ < req_.linesPerPage) emit("BLANKLINE", 1);
    emit("CONTINUE");
    counter_ = 0;
  }
  for (const InvoiceWarehouseCharge& c : charges) {
    const Decimal lineTotal = sectionCents(c.amount + c.gst);
    t.totalOs = sectionCents(t.totalOs + lineTotal);
    t.currOs = sectionCents(t.currOs + lineTotal);
    t.warehouse = sectionCents(t.warehouse + c.amount);
    t.warehouseGst = sectionCents(t.warehouseGst + c.gst);
    t.gstCharges = sectionCents(t.gstCharges + c.gst);
    // Resetting the counter at a full page also makes the test below print the column heading
    // again on the next one.
    if (counter_ >= req_.linesPerPage) {
      emit("CONTINUE");
      counter_ = 0;
    }
    if (counter_ == 0) emit("WAREHOUSE_HEAD");
    InvoiceLine& l = s_.line;
    l = InvoiceLine{};
    l.date = c.date;
    l.service = c.service;
    l.text = c.descr;
    l.charge = c.amount;
    l.gst = c.gst;
    l.total = lineTotal;
    emit("WAREHOUSE_DET", 1);
    // Marked as printed when the document is recorded; a re-created one never marks.
    if (!req_.recreate) result_.warehouseCharges.push_back(c.id);
  }
  if (withTransport) {
    s_.line = InvoiceLine{};
    s_.line.text = "Total for Warehouse Charges";
    s_.line.charge = t.warehouse;
    s_.line.gst = t.warehouseGst;
    s_.line.total = sectionCents(t.warehouse + t.warehouseGst);
    emit("SECTIONTOTAL");
  }
}

// A new document's surcharge is a percentage of the period's amount with GST, so it has to come
// after the fee, discount and warehouse sections that change that amount. A re-created one uses
// the stored charge.
void InvoiceDocument::creditCardSurcharge() {
  InvoiceTotals& t = s_.totals;
  Decimal charge = sectionCents(Decimal(0)), gst = sectionCents(Decimal(0));
  if (req_.recreate) {
    charge = sectionCents(storedCc_);
    gst = gstByDate(charge);
  } else if (ccPercentage_.sign() > 0) {
    // The result already includes GST: 1.5 % of 1,000.00 is 15.00 in all.
    const Decimal withGst = sectionCents(t.currOs * ccPercentage_.divide(Decimal(100), 8));
    Decimal rate;
    bool hasRate = false;
    // The second rate is tested first, so it wins when both start dates have passed. Before either
    // date, or with both blank, the GST stays zero.
    if (!gstStart2_.empty() && req_.runDate >= gstStart2_) {
      rate = gstPercent2_;
      hasRate = true;
    } else if (!gstStart1_.empty() && req_.runDate >= gstStart1_) {
      rate = gstPercent1_;
      hasRate = true;
    }
    // Takes the GST out of the inclusive amount: at 10 %, 15.00 times 100 / 110 is 13.636364,
    // which leaves 1.36.
    if (hasRate) gst = sectionCents(withGst - (withGst * Decimal(100)).divide(Decimal(100) + rate, 6));
    // The charge is the remainder, 13.64, so that charge and GST add up to exactly 15.00.
    charge = sectionCents(withGst - gst);
    t.gstCharges = sectionCents(t.gstCharges + gst);
    // Billed with the period (the statement's amount holds it), so owed with it too: the
    // total amount due and the client's outstanding balance carry it.
    t.currOs = sectionCents(t.currOs + withGst);
    t.totalOs = sectionCents(t.totalOs + withGst);
  }
  // Recorded before the return below, so a document without a surcharge carries zero.
  t.ccCharge = charge;
  if (charge.sign() <= 0) return;
  pageRule();
  s_.line = InvoiceLine{};
  s_.line.text = "Credit Card Surcharge";
  s_.line.charge = charge;
  s_.line.gst = gst;
  s_.line.total = sectionCents(charge + gst);
  emit("OTHER_CHARGE_DET", 1);
}

// Prints up to three blocks: the client's own message, the standing messages and those typed for
// this run. Each block is set off by a spacer.
void InvoiceDocument::messageLines() {
  auto spacer = [&] {
    // A blank line is used only if a message line still fits under it. With 37 lines, a counter of
    // 35 leaves the last line for the message, while 36 starts a new page, where no gap is needed.
    if (counter_ < req_.linesPerPage - 1) {
      emit("BLANKLINE", 1);
    } else {
      emit("CONTINUE");
      counter_ = 0;
    }
  };
  auto line = [&](const std::string& text) {
    if (counter_ >= req_.linesPerPage) {
      emit("CONTINUE");
      counter_ = 0;
    }
    s_.line = InvoiceLine{};
    s_.line.text = text;
    emit("MSGDET", 1);
  };
  if (!msgOnInvoice_.empty()) {
    spacer();
    line(msgOnInvoice_);
  }
  // The landscape layouts test the company's message lines, the others the branch's.
  const bool byCompany = req_.layout == LayoutKind::Landscape || req_.layout == LayoutKind::LandscapeFuel;
  auto wanted = [&](std::size_t i) { return byCompany ? conClientMsg_[i] : !s_.branch.clientMsg[i].empty(); };
  // The first line decides for the whole block: without it lines two to five are not printed.
  // Later lines that are blank are left out without a gap.
  if (wanted(0)) {
    spacer();
    line(s_.branch.clientMsg[0]);
    for (std::size_t i = 1; i < 5; ++i)
      if (wanted(i)) line(s_.branch.clientMsg[i]);
  }
  // The run's messages follow the same rule, so text typed only in the second line does not
  // appear.
  if (!clip(req_.messages[0]).empty()) {
    spacer();
    line(clip(req_.messages[0]));
    for (std::size_t i = 1; i < 5; ++i)
      if (!clip(req_.messages[i]).empty()) line(clip(req_.messages[i]));
  }
}

}  // namespace vok::invoicing
