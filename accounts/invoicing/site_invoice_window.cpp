// "Print Client Job Invoices": the site edition's run window.
#include <string>

#include "accounts/invoicing/invoice_archive.h"
#include "accounts/invoicing/site_invoice.h"
#include "accounts/reports/report_support.h"
#include "dictionary/library/glo.h"
#include "dictionary/tables/control.h"
#include "platform/base/text_util.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/thread_context.h"
#include "services/reporting/report_selection.h"

namespace vok::invoicing {

using ui::Binding;

// The window collects the settings and supplies the hooks through which runSiteInvoices talks to
// the user; the run itself happens inside the print callback.
void PrintClientInvoiceSel_ZENTA() {
  ui::Window w("Print Client Job Invoices", {0, 0, 300, 220});
  std::string period, from, to, waitMsg;
  Date runDate;
  std::uint8_t preview = 1;
  ui::Control& first = w.option("BILLING_PER", "Billing Period", Binding::local(period, 1));
  w.radio(first, "BILLING_PER_D", "Daily", "D");
  w.radio(first, "BILLING_PER_W", "Weekly", "W");
  w.radio(first, "BILLING_PER_F", "Fortnightly", "F");
  w.radio(first, "BILLING_PER_M", "Monthly", "M");
  ui::Control& date = ui::CriteriaFields(w).entry(
      {"RunDatePrompt", "Run Date", "CURR_PEND", Binding::local(runDate), "@d6b"});
  const ui::Control& range = w.group("RangeGroup", "Client Code range");
  ui::CriteriaFields(w).entries({{"FromPrompt", "From", "FR_CLIENT", Binding::local(from, 10), "@s10"},
                                 {"ToPrompt", "To", "TO_CLIENT", Binding::local(to, 10), "@s10"}});
  w.prompt("RangeHint", "blank selects ALL clients");
  accounts::inGroup(w, range, {"FromPrompt", "FR_CLIENT", "ToPrompt", "TO_CLIENT", "RangeHint"});
  w.check("PREVIEW", "Preview invoices", Binding::local(preview), "1", "0");
  ui::Control& wait = w.displayString("WAIT_MSG", Binding::local(waitMsg), "@s30");
  report::ReportSelection sel("PrintClientInvoiceSel_ZENTA", w, true);
  sel.setFirstField(&first);
  // Runs after a field is accepted, but acts on the billing period alone, because the period
  // decides the run date and whether it may be edited.
  sel.fieldAccepted = [&](ui::Control& c) {
    if (c.name != "BILLING_PER") return;
    if (period == "D") {
      // A daily run covers finished days: an empty date, today or a later date becomes yesterday,
      // while an earlier date is kept. On the 15th, the 20th turns into the 14th and the 10th
      // stays. This also replaces a future period end left by another choice.
      if (runDate.empty() || runDate >= Date::today()) runDate = Date::today() - 1;
      w.enable(date);
    } else {
      // Monthly is the fallback of this chain: whatever is not D, W or F takes the monthly period
      // end.
      runDate = period == "W"   ? Date(CONTROL.NEXT_PEND_W)
                : period == "F" ? Date(CONTROL.NEXT_PEND_F)
                                : Date(CONTROL.NEXT_PEND_M);
      w.disable(date, "The run date of a weekly, fortnightly or monthly run is its next period end.");
    }
    // The date was changed in the variable, so the window has to be redrawn to show it.
    w.display();
  };
  sel.print = [&] {
    // One message serves both tests, since accepting a period also fills in the date. Returning
    // false keeps the window open.
    if (clip(period).empty() || runDate.empty()) {
      ui::message("Please select the Billing Period", "Warning", Icon::Exclamation);
      sel.select(first);
      return false;
    }
    SiteRunSettings s;
    s.billingPeriod = period;
    s.runDate = runDate;
    s.fromClient = from;
    s.toClient = to;
    s.archiveRoot = invoiceArchiveRoot();
    s.company = CONTROL.COY_NAME.clip();
    InvoiceRunHooks hooks;
    // Yes is the preselected button, and any answer other than Yes leaves the jobs unbilled.
    hooks.confirmBilling = [](const std::string& client) {
      return ui::message("Mark jobs for account " + client + " as Billed?", "Update", Icon::Question,
                         Button::Yes | Button::No, Button::Yes) == Button::Yes;
    };
    // The caption picks the icon: "Error" gets the error icon, any other caption the exclamation
    // mark.
    hooks.tell = [](const std::string& text, const std::string& caption) {
      ui::message(text, caption, caption == "Error" ? Icon::Error : Icon::Exclamation);
    };
    // Needs the window and its wait text, hence the capture by reference; the hooks are used only
    // during the call below, while these locals exist.
    hooks.progress = [&](const std::string& text) {
      waitMsg = text;
      w.display(wait);
      ui::ThreadContext::current().source().windowChanged(w);
    };
    // The returned list is not needed here, as the notices and questions have already reached the
    // user through the hooks.
    runSiteInvoices(s, hooks);
    return true;
  };
  sel.run();
}

}  // namespace vok::invoicing
