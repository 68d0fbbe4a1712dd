// "Recreate  Client Invoice PDF for past period": finds a billed invoice by its number or
// by client and date and writes its PDF again into the archive; one attempt, then the
// window closes.
#include <array>
#include <string>

#include "accounts/invoicing/invoice_archive.h"
#include "accounts/invoicing/invoice_recreation.h"
#include "accounts/invoicing/invoicing.h"
#include "accounts/reports/report_support.h"
#include "dictionary/library/glo.h"
#include "platform/base/text_util.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/thread_context.h"
#include "services/reporting/report_selection.h"
#include "services/settings/settings_access.h"

namespace vok::invoicing {

using ui::Binding;

// The window's fields write straight into the locals below through Binding::local, and both
// callbacks given to sel capture the same locals by reference. They must therefore live in this
// function, which is still running while sel.run() uses them.
void RecreateClientInvoiceSel(const std::string& /*detailLinesFormat: read again from its setting*/) {
  // Upper case and clipping let the two later comparisons ignore case and padding: a setting
  // stored as "yrb " is compared as "YRB".
  const std::string format = upper(clip(GET_SYSTABLE_VALUE("Invoice/Statement Detail Lines Format")));
  if (format == "OSSEMBY HAULIERS") {
    ui::message("Recreate invoice is not yet available");
    return;
  }
  ui::Window w("Recreate  Client Invoice PDF for past period", {0, 0, 360, 320});
  std::string client, page, portraitLines, landscapeLines, invOrStmnt, fuel, waitMsg, folder;
  std::array<std::string, 5> msgs;
  Date billed;
  std::uint32_t stmNo = 0;
  ui::Control& first = ui::CriteriaFields(w).group(
      "ClientGroup", "by Client Code and Invoice Date",
      {{"ClientPrompt", "Client code", "FR_CLIENT", Binding::local(client, 10), "@s10"},
       {"DatePrompt", "Invoice date", "DATE_BILLED", Binding::local(billed), "@d6b"}});
  const ui::Control& byNumber = w.group("NumberGroup", "by Invoice Number");
  // The number finds the stored statement it was given to; it never renumbers one.
  ui::CriteriaFields(w).entry(
      {"NumberPrompt", "Invoice number of a stored statement", "STM_NO", Binding::local(stmNo), "@n_10b"});
  accounts::inGroup(w, byNumber, {"NumberPrompt", "STM_NO"});
  ui::Control& pageOption = w.option("PAGE_FORMAT", "Page Format", Binding::local(page, 1));
  pageOption.tip = "Portrait or Landscape";
  w.radio(pageOption, "PAGE_FORMAT_P", "Portrait", "P");
  w.radio(pageOption, "PAGE_FORMAT_L", "Landscape", "L");
  // Kept by reference because the defaults may disable this field. The landscape counterpart needs
  // no such handle, as it stays open for entry under every format.
  ui::Control& portrait =
      ui::CriteriaFields(w).entry({"PortraitPrompt", "....... Lines per page", "DETAILLINES_PORTRAIT",
                                   Binding::local(portraitLines, 2), "@s2"});
  portrait.tip = kPortraitLinesTip;
  ui::CriteriaFields(w)
      .entry({"LandscapePrompt", "..... Lines per page", "DETAILLINES_LANDSCAPE",
              Binding::local(landscapeLines, 2), "@s2"})
      .tip = kLandscapeLinesTip;
  ui::Control& printOption = w.option("INV_OR_STMNT", "Print Option", Binding::local(invOrStmnt, 1));
  w.radio(printOption, "INV_OR_STMNT_I", "Invoice", "I");
  w.radio(printOption, "INV_OR_STMNT_S", "Statement", "S");
  const ui::Control& messages = w.group("MsgGroup", "Message to print on statements");
  // MSG1 to MSG5 are bound to msgs[0] to msgs[4]. The loop limit, the array size and the names
  // listed for the group below must change together.
  for (std::size_t i = 0; i < 5; ++i)
    w.entry("MSG" + std::to_string(i + 1), Binding::local(msgs[i], 80), "@s80");
  accounts::inGroup(w, messages, {"MSG1", "MSG2", "MSG3", "MSG4", "MSG5"});
  ui::CriteriaFields(w).entry(
      ui::Criterion::shown("FolderPrompt", "PDF Folder:", "PDF_FOLDER", Binding::local(folder), "@s199"));
  ui::Control& wait = w.displayString("WAIT_MSG", Binding::local(waitMsg), "@s30");

  report::ReportSelection sel("RecreateClientInvoiceSel", w, true);
  sel.setFirstField(&first);
  // Order matters here: the stored settings are loaded first, so that a format which dictates the
  // page can overrule them at the end.
  sel.defaults = [&] {
    invOrStmnt = clip(GET_SYSTABLE_VALUE("Invoice-OR-Statement"));
    page = clip(GET_SYSTABLE_VALUE("Invoice-Statement-Page-Format"));
    // The fuel column choice has no field in this window; it goes from its setting to the request
    // unchanged by the user.
    fuel = clip(GET_SYSTABLE_VALUE("Invoice-Statement-Fuel-Column"));
    portraitLines = clip(GET_SYSTABLE_VALUE("Invoice-Statement-Detail-Lines-Portrait"));
    landscapeLines = clip(GET_SYSTABLE_VALUE("Invoice-Statement-Detail-Lines-Landscape"));
    folder = invoiceArchiveRoot();
    // For this format a stored page of "P" is replaced by "L", and the controls that could bring
    // portrait back are disabled.
    if (format == "YRB") {
      page = "L";
      w.disable(pageOption, "The company's invoice format sets the page.");
      w.disable(portrait, "The company's invoice format sets the page.");
    }
  };
  sel.print = [&] {
    // Returning false leaves the window open for another entry, with the page option selected;
    // nothing has been looked up yet.
    if (clip(page).empty()) {
      ui::message("Please select Portrait or Landscape.", "Warning", Icon::Exclamation);
      sel.select(pageOption);
      return false;
    }
    RecreateRequest req;
    // Assigns just the LayoutChoices base part of the request. The search values that belong to
    // the derived part are filled in separately below.
    static_cast<LayoutChoices&>(req) =
        layoutChoices(format, page, fuel, invOrStmnt, msgs, portraitLines, landscapeLines, folder);
    // Number, client and date are handed over as entered, including a number still at 0 or an
    // empty date; choosing between the two ways of searching is left to recreateInvoice.
    req.statementNo = stmNo;
    req.client = client;
    req.date = billed;
    // recreateInvoice runs inside this same call, so the wait text is put up and the change
    // announced before it starts. The text is blank when no client code was entered.
    waitMsg = clip(client);
    w.display(wait);
    ui::ThreadContext::current().source().windowChanged(w);
    RecreateOutcome out = recreateInvoice(req);
    // An empty message shows nothing at all. A message with a caption gets the exclamation icon,
    // one without a caption gets no icon.
    if (!out.message.empty())
      ui::message(out.message, out.caption, out.caption.empty() ? Icon::None : Icon::Exclamation);
    return true;  // one attempt, then the window closes
  };
  sel.run();
}

}  // namespace vok::invoicing
