#include "utilities/program/invoice_tools.h"

#include "accounts/invoicing/invoicing.h"
#include "platform/ui/procedure_registry.h"

namespace vok::utilities {

void registerInvoiceTools() {
  // The window reads the detail-lines format from its setting itself.
  ui::registerPlainProcedure("RECREATECLIENTINVOICESEL", [] { invoicing::RecreateClientInvoiceSel({}); });
}

}  // namespace vok::utilities
