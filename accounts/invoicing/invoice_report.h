#pragma once
// One client's invoice/statement as a PDF-capable report: the document is prepared
// (number taken), its bands printed through the chosen layout, and the request's output
// steers preview, PDF and printing.
#include <array>
#include <string>

#include "accounts/invoicing/invoice_document.h"

namespace vok::invoicing {

struct InvoiceOutcome {
  InvoiceResult document;
  bool pdfWritten = false;
  std::string pdfFile;
  bool printed = false;
};

InvoiceOutcome printClientInvoice(const InvoiceRequest& request);

}  // namespace vok::invoicing

// The layouts by their procedure names, with the parameters the run and the re-creation
// window hand them: recreate flag ("Y" re-creates), 'S' for a statement, the five
// message lines, the client, the run date, the settlement discount date, lines per page.
void PrintClientInvoiceLandscape(const std::string& recreate, const std::string& invOrStmnt,
                                 const std::array<std::string, 5>& messages, const std::string& client,
                                 vok::Date runDate, vok::Date discountDate, int linesPerPage);
void PrintClientInvoiceLandscape_Fuel(const std::string& recreate, const std::string& invOrStmnt,
                                      const std::array<std::string, 5>& messages, const std::string& client,
                                      vok::Date runDate, vok::Date discountDate, int linesPerPage);
void PrintClientInvoicePortrait(const std::string& recreate, const std::string& invOrStmnt,
                                const std::array<std::string, 5>& messages, const std::string& client,
                                vok::Date runDate, vok::Date discountDate, int linesPerPage);
void PrintClientInvoice_YRB(const std::string& recreate, const std::string& invOrStmnt,
                            const std::array<std::string, 5>& messages, const std::string& client,
                            vok::Date runDate, vok::Date discountDate, int linesPerPage);
void PrintClientInvoice_KDW(const std::string& recreate, const std::string& invOrStmnt,
                            const std::array<std::string, 5>& messages, const std::string& client,
                            vok::Date runDate, vok::Date discountDate, int linesPerPage);
