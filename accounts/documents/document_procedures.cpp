/*
 * Ties the procedure names, as upper-case text, to the functions that the desktop starts under
 * those names.
 */
#include "accounts/documents/document_procedures.h"

#include "accounts/documents/client_activity.h"
#include "accounts/documents/documents.h"
#include "accounts/documents/listings.h"
#include "accounts/documents/sales_rep.h"

namespace vok::documents {

const ui::ProcedureList& documentProcedures() {
  // Built on the first call and shared by later ones, so the returned reference stays valid while
  // the program runs.
  static const ui::ProcedureList list = {
      {"PRINTPRICELISTSEL", &PRINTPRICELISTSEL},
      {"PRINTDRIVERLOGSEL", &PRINTDRIVERLOGSEL},
      {"PRINTDRIVFILESEL", &PRINTDRIVFILESEL},
      {"PRINTCODJOBSSEL", &PRINTCODJOBSSEL},
      {"PRINTCASHJOBSSEL", &PRINTCASHJOBSSEL},
      {"PRINTCLIENTNAMEADDRSEL", &PRINTCLIENTNAMEADDRSEL},
      {"PRINTCLIENTACTIVITYSEL", &PRINTCLIENTACTIVITYSEL},
      {"PRINTSALESREPCLIENTS", &PRINTSALESREPCLIENTS},
  };
  return list;
}

}  // namespace vok::documents
