#include "accounts/periodend/period_end_windows.h"

namespace vok::periodend {

const ui::ProcedureList& backOfficeProcedures() {
  static const ui::ProcedureList list = {
      {"PERIODENDFORCLIENTS", &PeriodEndForClients},
      {"CHECKCLIENTCURRBAL", &CheckClientCurrBal},
      {"REBUILDCLIENTBALANCES", &RebuildClientBalances},
  };
  return list;
}

}  // namespace vok::periodend
