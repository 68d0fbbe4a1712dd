#include "accounts/documents/document_procedures.h"

#include "accounts/documents/documents.h"

namespace vok::documents {

const ui::ProcedureList& documentProcedures() {
  static const ui::ProcedureList list = {
      {"PRINTPRICELISTSEL", &PRINTPRICELISTSEL},
  };
  return list;
}

}  // namespace vok::documents
