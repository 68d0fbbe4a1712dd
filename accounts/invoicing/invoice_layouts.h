#pragma once
// How the invoice/statement bands look in each layout: portrait, landscape, landscape
// with a fuel column, and the two customer layouts (YRB landscape with containers and
// leg prices, KDW portrait with the delivery customer and a fuel column). The bands read
// the document's state (invoice_document.h) when they print.
#include "accounts/invoicing/invoice_document.h"
#include "platform/report/report_layout.h"

namespace vok::invoicing {

report::ReportLayout invoiceLayout(LayoutKind kind, const InvoiceState& state);

// The procedure name of a layout ("PrintClientInvoicePortrait", ...): its window
// position key and the name its errors carry.
const char* layoutProcedureName(LayoutKind kind);

}  // namespace vok::invoicing
