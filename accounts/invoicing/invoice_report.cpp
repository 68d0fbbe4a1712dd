/*
 * Prints one client's document from preparation to finished output, and offers the same through
 * five global functions, one for each layout. InvoiceDocument prepares the data and later decides
 * which bands to print, the layout supplies how those bands look, and ReportRun drives preview,
 * PDF and printer. Document and layout share one InvoiceState, so the order prepare, build layout,
 * run must hold.
 */
#include "accounts/invoicing/invoice_report.h"

#include "accounts/invoicing/invoice_layouts.h"
#include "platform/base/error_object.h"
#include "platform/base/text_util.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/process_window.h"
#include "services/reporting/report_run.h"

namespace vok::invoicing {

// The run's body refers to doc, and doc and layout to state, so all are locals that live until
// run.run() has returned. None of them may be handed to something that outlives this call.
InvoiceOutcome printClientInvoice(const InvoiceRequest& request) {
  InvoiceOutcome out;
  InvoiceState state;
  InvoiceDocument doc(request, state);
  // Nothing is printed when preparation fails. An empty message makes it a silent return, and the
  // caller learns the reason from out.document alone.
  if (!doc.prepare()) {
    out.document = doc.result();
    if (!out.document.message.empty()) ui::message(out.document.message, out.document.caption);
    return out;
  }
  report::ReportLayout layout = invoiceLayout(request.layout, state);
  report::ReportRun run(layoutProcedureName(request.layout), layout, report::ReportRun::Variant::PdfCapable);
  run.output = request.output;
  run.title = "Invoice " + request.client;
  run.showPdfProgress = false;
  // A run prints hundreds of these one after another: each starts on a short first tick
  // instead of the progress window's usual tenth of a second.
  ui::ProcessWindow::declare(run.window(), false);
  run.window().timer = 1;
  // The document names the bands in its own order and the engine prints each by that name, so a
  // band name used by the document has to exist in the chosen layout.
  run.body = [&](report::ReportRun& r) {
    doc.print([&r](const std::string& band) { r.engine().print(band); });
  };
  run.run();
  // The result is taken again after the run, so that it also holds what printing the bands may
  // have changed.
  out.document = doc.result();
  out.pdfWritten = run.pdfWritten();
  out.pdfFile = run.pdfFile();
  out.printed = run.printed();
  return out;
}

}  // namespace vok::invoicing

namespace {

// Translates the text parameters into an InvoiceRequest. The flags are compared exactly after
// clipping: "Y" re-creates, while "y" or an empty text makes an ordinary document, and "S" alone
// gives a statement. The request's output keeps its defaults because these callers pass none.
void runLayout(vok::invoicing::LayoutKind kind, const std::string& recreate, const std::string& invOrStmnt,
               const std::array<std::string, 5>& messages, const std::string& client, vok::Date runDate,
               vok::Date discountDate, int linesPerPage) {
  vok::invoicing::InvoiceRequest r;
  r.layout = kind;
  r.recreate = vok::clip(recreate) == "Y";
  r.statement = vok::clip(invOrStmnt) == "S";
  r.messages = messages;
  r.client = vok::clip(client);
  r.runDate = runDate;
  r.discountDate = discountDate;
  r.linesPerPage = linesPerPage;
  (void)vok::invoicing::printClientInvoice(r);  // the layouts report to the operator themselves
}

}  // namespace

using vok::invoicing::LayoutKind;

// This and the four functions below differ only in the LayoutKind they pass; a change to the
// parameters has to be made in all five and in runLayout.
void PrintClientInvoiceLandscape(const std::string& recreate, const std::string& invOrStmnt,
                                 const std::array<std::string, 5>& messages, const std::string& client,
                                 vok::Date runDate, vok::Date discountDate, int linesPerPage) {
  runLayout(LayoutKind::Landscape, recreate, invOrStmnt, messages, client, runDate, discountDate,
            linesPerPage);
}
void PrintClientInvoiceLandscape_Fuel(const std::string& recreate, const std::string& invOrStmnt,
                                      const std::array<std::string, 5>& messages, const std::string& client,
                                      vok::Date runDate, vok::Date discountDate, int linesPerPage) {
  runLayout(LayoutKind::LandscapeFuel, recreate, invOrStmnt, messages, client, runDate, discountDate,
            linesPerPage);
}
void PrintClientInvoicePortrait(const std::string& recreate, const std::string& invOrStmnt,
                                const std::array<std::string, 5>& messages, const std::string& client,
                                vok::Date runDate, vok::Date discountDate, int linesPerPage) {
  runLayout(LayoutKind::Portrait, recreate, invOrStmnt, messages, client, runDate, discountDate,
            linesPerPage);
}
void PrintClientInvoice_YRB(const std::string& recreate, const std::string& invOrStmnt,
                            const std::array<std::string, 5>& messages, const std::string& client,
                            vok::Date runDate, vok::Date discountDate, int linesPerPage) {
  runLayout(LayoutKind::Yrb, recreate, invOrStmnt, messages, client, runDate, discountDate, linesPerPage);
}
void PrintClientInvoice_KDW(const std::string& recreate, const std::string& invOrStmnt,
                            const std::array<std::string, 5>& messages, const std::string& client,
                            vok::Date runDate, vok::Date discountDate, int linesPerPage) {
  runLayout(LayoutKind::Kdw, recreate, invOrStmnt, messages, client, runDate, discountDate, linesPerPage);
}
