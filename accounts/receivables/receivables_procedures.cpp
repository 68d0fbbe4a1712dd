/*
 * Maps procedure names to the receivables functions they start, in a list built on the first call
 * and returned by reference from then on.
 */
#include "accounts/receivables/receivables_windows.h"

namespace vok::pcj {

const ui::ProcedureList& receivablesProcedures() {
  static const ui::ProcedureList list = {
      {"BROWSEPCJFILE", &BROWSEPCJFILE},
      {"BROWSEPCJFILECLIENT", [](const std::string& code) { BROWSEPCJFILECLIENT(code); }},
      {"BROWSESTMNT", &BROWSESTMNT},
      {"BROWSESTMSUM", &BROWSESTMSUM},
      {"UPDATEDBJNL", &UPDATEDBJNL},
      {"UPDATESTMNT", &UPDATESTMNT},
  };
  return list;
}

}  // namespace vok::pcj
