#pragma once
// The windows of period end and the back-office tools, and their list for registration
// by name.
#include "platform/ui/procedure_registry.h"

void PeriodEndForClients();
void CheckClientCurrBal();
void RebuildClientBalances();
void RateIncreaseSel();
void RatesCopy();
void RateDateChangeForClients();
void BrowseServiceStats();

namespace vok::periodend {
const ui::ProcedureList& backOfficeProcedures();
}  // namespace vok::periodend
