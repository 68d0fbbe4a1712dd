#include "accounts/receivables/receivables_windows.h"

namespace vok::pcj {

const ui::ProcedureList& receivablesProcedures() {
  static const ui::ProcedureList list = {
      {"BROWSEPCJFILE", &BROWSEPCJFILE},
      {"BROWSEPCJFILECLIENT", [](const std::string& code) { BROWSEPCJFILECLIENT(code); }},
  };
  return list;
}

}  // namespace vok::pcj
