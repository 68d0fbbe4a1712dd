// "Print Client Invoice/Statement": the run's choices, their saved settings, the checks
// before the run, and the operator's answers while it runs.
#include <array>
#include <string>

#include "accounts/invoicing/invoice_archive.h"
#include "accounts/invoicing/invoice_run.h"
#include "accounts/invoicing/invoicing.h"
#include "accounts/reports/report_support.h"
#include "dictionary/library/glo.h"
#include "dictionary/tables/control.h"
#include "platform/base/text_util.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/rights.h"
#include "platform/ui/thread_context.h"
#include "services/mail/email_setup.h"
#include "services/reporting/report_selection.h"
#include "services/settings/settings_access.h"

namespace vok::invoicing {

using ui::Binding;

namespace {

// The chosen text itself is saved as the setting and handed to the run, so rewording an entry
// leaves settings already stored without a match in the list.
const std::vector<std::string> kPrintedChoices{"Create PDF only", "Create PDF and Print",
                                               "Create PDF and Print 2 Copies", "Do Not Process"};
// The longest entry, "Create PDF and Email and Print", has exactly the 30 characters that run()
// gives the bound field; a longer one needs a wider binding.
const std::vector<std::string> kEmailedChoices{"Create PDF only", "Create PDF and Email",
                                               "Create PDF and Email and Print", "Create PDF and Print",
                                               "Do Not Process"};

// Only the first letter counts, in either case: "Yes" and "y" are true, while "No" and a blank
// setting are false.
bool yes(const std::string& setting) { return upper(clip(setting)).starts_with("Y"); }

}  // namespace

// Holds the values that the controls are bound to and the callbacks work on, so the object has to
// outlive run(). Settings fill the members first, the operator changes them, and sel.print copies
// them into an InvoiceRunSettings for the run.
struct InvoiceRunWindow {
  ui::Window w{"Print Client Invoice/Statement", {0, 0, 420, 380}};
  std::string period, from, to, fuel, page, invOrStmnt, printed, emailed, redirect, waitMsg, folder, format;
  std::string portraitLines, landscapeLines;
  std::array<std::string, 5> msgs;
  Date runDate, discDate;
  std::uint8_t tradingOnly = 0, preview = 0;

  // The billing period is not among the settings, so the operator has to choose it each time the
  // window is opened; sel.print refuses a blank one.
  void loadSettings() {
    printed = GET_SYSTABLE_VALUE("Invoice-Statement-Printing-Option");
    emailed = GET_SYSTABLE_VALUE("Invoice-Statement-Emailing-Option");
    invOrStmnt = clip(GET_SYSTABLE_VALUE("Invoice-OR-Statement"));
    page = clip(GET_SYSTABLE_VALUE("Invoice-Statement-Page-Format"));
    fuel = clip(GET_SYSTABLE_VALUE("Invoice-Statement-Fuel-Column"));
    portraitLines = clip(GET_SYSTABLE_VALUE("Invoice-Statement-Detail-Lines-Portrait"));
    landscapeLines = clip(GET_SYSTABLE_VALUE("Invoice-Statement-Detail-Lines-Landscape"));
    tradingOnly = yes(GET_SYSTABLE_VALUE("Invoice-Statement-Trading-Only")) ? 1 : 0;
    preview = yes(GET_SYSTABLE_VALUE("Invoice-Statement-Preview")) ? 1 : 0;
    // Upper case here lets a setting typed as "yrb" match the comparisons with "YRB" and "KDW"
    // further down.
    format = upper(clip(GET_SYSTABLE_VALUE("Invoice/Statement Detail Lines Format")));
  }

  // Writes the values as they stand in the window, so after Daily is chosen the stored print
  // option is "I". The customer format is only read, as no control changes it; dates, client
  // range, messages and redirect address last for one opening of the window.
  void saveSettings() {
    SET_SYSTABLE_VALUE("Invoice-Statement-Printing-Option", printed);
    SET_SYSTABLE_VALUE("Invoice-Statement-Emailing-Option", emailed);
    SET_SYSTABLE_VALUE("Invoice-OR-Statement", invOrStmnt);
    SET_SYSTABLE_VALUE("Invoice-Statement-Page-Format", page);
    SET_SYSTABLE_VALUE("Invoice-Statement-Fuel-Column", fuel);
    SET_SYSTABLE_VALUE("Invoice-Statement-Detail-Lines-Portrait", portraitLines);
    SET_SYSTABLE_VALUE("Invoice-Statement-Detail-Lines-Landscape", landscapeLines);
    SET_SYSTABLE_VALUE("Invoice-Statement-Trading-Only", tradingOnly ? "Yes" : "No");
    SET_SYSTABLE_VALUE("Invoice-Statement-Preview", preview ? "Yes" : "No");
  }

  // Brings the run date and the print option into line with the period just accepted. A daily run
  // covers a past day and prints invoices; the longer periods take their date from the control
  // record and lock the field.
  void periodChosen() {
    if (period == "D") {
      invOrStmnt = "I";
      // An earlier date the operator typed is kept. With today as 15 March, a blank date, 15 March
      // or a later period end left by a weekly choice becomes 14 March, while 10 March stays.
      if (runDate.empty() || runDate >= Date::today()) runDate = Date::today() - 1;
      w.enable(w["CURR_PEND"]);
      return;
    }
    runDate = period == "W"   ? Date(CONTROL.NEXT_PEND_W)
              : period == "F" ? Date(CONTROL.NEXT_PEND_F)
                              : Date(CONTROL.NEXT_PEND_M);
    w.disable(w["CURR_PEND"], "The run date of a weekly, fortnightly or monthly run is its next period end.");
  }

  // Builds the controls, hangs the callbacks on the selection and then runs it. The callbacks hold
  // references to locals of this method, so they are valid only until it returns.
  void run() {
    ui::Control& first = w.option("BILLING_PER", "Billing Period", Binding::local(period, 1));
    w.radio(first, "BILLING_PER_D", "Daily", "D");
    w.radio(first, "BILLING_PER_W", "Weekly", "W");
    w.radio(first, "BILLING_PER_F", "Fortnightly", "F");
    w.radio(first, "BILLING_PER_M", "Monthly", "M");
    ui::CriteriaFields criteria(w);
    criteria.entry({"RunDatePrompt", "Run Date", "CURR_PEND", Binding::local(runDate), "@d6b"});
    criteria.group("RangeGroup", "Client Code range",
                   {{"FromPrompt", "From", "FR_CLIENT", Binding::local(from, 10), "@s10"},
                    {"ToPrompt", "To", "TO_CLIENT", Binding::local(to, 10), "@s10"}});
    criteria.entry({"DiscPrompt", "Settlement Discount Date", "DISC_DATE", Binding::local(discDate), "@d6b"});
    w.check("TRADING_ONLY", "Print only for Clients that have traded", Binding::local(tradingOnly), "1", "0");
    ui::Control& pageOption = w.option("PAGE_FORMAT", "Page Format", Binding::local(page, 1));
    w.radio(pageOption, "PAGE_FORMAT_P", "Portrait", "P");
    w.radio(pageOption, "PAGE_FORMAT_L", "Landscape", "L");
    criteria.entries({{"PortraitPrompt", "....... Lines per page", "DETAILLINES_PORTRAIT",
                       Binding::local(portraitLines, 2), "@s2"},
                      {"LandscapePrompt", "..... Lines per page", "DETAILLINES_LANDSCAPE",
                       Binding::local(landscapeLines, 2), "@s2"}});
    w["DETAILLINES_PORTRAIT"].tip = kPortraitLinesTip;
    w["DETAILLINES_LANDSCAPE"].tip = kLandscapeLinesTip;
    // Ticked gives "Y" and unticked an empty text; layoutChoices() turns the column on for exactly
    // "Y".
    ui::Control& fuelCheck =
        w.check("SEPARATE_FUEL_COLUMN", "Print Separate Fuel Column", Binding::local(fuel, 1), "Y", "");
    ui::Control& printOption = w.option("INV_OR_STMNT", "Print Option", Binding::local(invOrStmnt, 1));
    w.radio(printOption, "INV_OR_STMNT_I", "Invoice", "I");
    w.radio(printOption, "INV_OR_STMNT_S", "Statement", "S");
    const ui::Control& messages = w.group("MsgGroup", "Message to print on statements");
    for (std::size_t i = 0; i < 5; ++i)
      w.entry("MSG" + std::to_string(i + 1), Binding::local(msgs[i], 80), "@s80").tip =
          "Statement message, line " + std::to_string(i + 1);
    // These names must match the ones the loop above builds from "MSG" and 1 to 5.
    accounts::inGroup(w, messages, {"MSG1", "MSG2", "MSG3", "MSG4", "MSG5"});
    ui::CriteriaFields(w).entries(
        {ui::Criterion::dropList("PrintedPrompt", "Invoices not emailed", "INVOICES_NOT_EMAILED",
                                 Binding::local(printed, 30), kPrintedChoices),
         ui::Criterion::dropList("EmailedPrompt", "Invoices emailed", "INVOICES_EMAILED",
                                 Binding::local(emailed, 30), kEmailedChoices)});
    w.check("PREVIEW", "Preview Invoice/Statements as they are generated", Binding::local(preview), "1", "0");
    ui::CriteriaFields(w).entry(
        ui::Criterion::shown("FolderPrompt", "PDF Folder:", "PDF_FOLDER", Binding::local(folder), "@s199"));
    ui::Control& redirectEntry =
        criteria.entry({"RedirectPrompt", "Redirect Emails To", "REDIRECT_EMAIL_ADDR",
                        Binding::local(redirect, 80), "@s80"});
    redirectEntry.tip =
        "If you put an email address here then all statements that|would normally be emailed to the e-mail "
        "address "
        "in the|client file will be directed to this address just for this run.";
    ui::Control& wait = w.displayString("WAIT_MSG", Binding::local(waitMsg), "@s30");
    w.button("SaveSettings", "Save settings");
    ui::Control& recreate = w.button("Recreate", "Recreate Invoice");

    report::ReportSelection sel("PrintClientInvoiceSel", w);
    // Access runs the window; the second right lets the operator send every e-mail elsewhere.
    sel.protect(ui::rightNameList({"Access", "Redirect Emails"}));
    sel.setFirstField(&first);
    // The settings are loaded first because the customer format among them overrides the saved
    // page format.
    sel.defaults = [&] {
      loadSettings();
      EMAIL_SETUP();
      folder = invoiceArchiveRoot();
      // Any customer format locks the page and fuel choices, but only YRB and KDW force a page;
      // another format keeps the saved one.
      if (!format.empty()) {
        if (format == "YRB") page = "L";
        if (format == "KDW") page = "P";
        w.disable(pageOption, "The company's invoice format sets the page.");
        w.disable(fuelCheck, "The company's invoice format sets the fuel surcharge line.");
      }
    };
    sel.opened = [&] {
      w.disable(redirectEntry, !sel.allowed(1), sel.rightMissing(1));
      // Bit 0 of the rights of the re-creation window decides whether its button can be used from
      // here.
      w.disable(recreate, (ui::rightsProvider().allowed("RecreateClientInvoiceSel") & 1u) == 0,
                "Your login does not have the right to recreate invoices.");
    };
    // The whole window is redrawn because accepting a period can change the run date and the print
    // option as well.
    sel.fieldAccepted = [&](ui::Control& c) {
      if (c.name == "BILLING_PER") periodChosen();
      if (c.name == "SaveSettings") saveSettings();
      if (c.name == "Recreate") RecreateClientInvoiceSel(format);
      w.display();
    };
    // A daily run prints invoices only, so a choice of Statement is put back to Invoice at once.
    sel.fieldEvent = [&](const ui::Event& e) {
      if (e.control == printOption.id && period == "D" && invOrStmnt != "I") {
        invOrStmnt = "I";
        w.display(printOption);
      }
    };
    // Checks the choices, copies them into the settings and carries out the whole run before
    // returning. False means a choice was missing and nothing was run.
    sel.print = [&] {
      auto refuse = [&](const char* text, ui::Control& focus) {
        ui::message(text, "Warning", Icon::Exclamation);
        sel.select(focus);
        return false;
      };
      // A cleared run date also leads back to the billing period, where accepting a period fills
      // the date again.
      if (clip(period).empty() || runDate.empty()) return refuse("Please select the Billing Period", first);
      if (clip(invOrStmnt).empty())
        return refuse("Please select if Invoice or Statement should be printed", printOption);
      if (clip(page).empty()) return refuse("Please select Portrait or Landscape.", pageOption);
      InvoiceRunSettings s;
      // Assigns just the LayoutChoices part of the settings; the fields of the run itself follow
      // one by one.
      static_cast<LayoutChoices&>(s) =
          layoutChoices(format, page, fuel, invOrStmnt, msgs, portraitLines, landscapeLines, folder);
      s.billingPeriod = period;
      s.runDate = runDate;
      s.fromClient = from;
      s.toClient = to;
      s.discountDate = discDate;
      s.printedChoice = printed;
      s.emailedChoice = emailed;
      s.preview = preview != 0;
      // The right is tested again here, so without it the run gets an empty redirect address
      // whatever the field holds.
      s.redirect = sel.allowed(1) ? redirect : std::string();
      s.company = CONTROL.COY_NAME.clip();
      // The produce hook stays empty, which selects the normal report with its PDF.
      InvoiceRunHooks hooks;
      hooks.confirmBilling = [](const std::string& client) {
        return ui::message("Mark jobs for account " + client + " as Billed?", "Update", Icon::Question,
                           Button::Yes | Button::No, Button::Yes) == Button::Yes;
      };
      hooks.tell = [](const std::string& text, const std::string& caption) {
        ui::message(text, caption, caption == "Error" ? Icon::Error : Icon::Exclamation);
      };
      // The run goes on inside sel.print, so the wait text has to be displayed at each call
      // instead of after the callback returns.
      hooks.progress = [&](const std::string& text) {
        waitMsg = text;
        w.display(wait);
        ui::ThreadContext::current().source().windowChanged(w);
      };
      hooks.jobsFile = &ClientInvoiceJobsInExcel_Blind;
      // The returned list is not used: the operator learns of the outcome through the hooks while
      // the run is under way.
      runInvoices(s, hooks);
      return true;
    };
    sel.run();
  }
};

// Each call starts with a new window object, so only saved settings carry over from an earlier
// opening.
void PrintClientInvoiceSel() {
  InvoiceRunWindow window;
  window.run();
}

}  // namespace vok::invoicing
