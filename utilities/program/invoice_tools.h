#pragma once
// The utilities program's invoice tool: the re-creation of a past client invoice as PDF
// is the invoicing subsystem's own window (it calls recreateInvoice() and the one PDF
// output of the report engine), registered under the name the menu uses.
namespace vok::utilities {

void registerInvoiceTools();

}  // namespace vok::utilities
