#pragma once
// The windows of period end and the back-office tools, and their list for registration
// by name.
#include <cstdint>
#include <string>

#include "platform/ui/procedure_registry.h"

void PeriodEndForClients();
void CheckClientCurrBal();
void RebuildClientBalances();
void RateIncreaseSel();
void RatesCopy();
void RateDateChangeForClients();
void BrowseServiceStats();
void BROWSEINV_CARRINV(const std::string& jobNumber);
void UpdateINV_CARRINV(std::uint32_t jobNumber, const std::string& carrierCode);
void UPDATEINV_CARRINV_PAY();
void SendEmailToClients();

namespace vok::periodend {
const ui::ProcedureList& backOfficeProcedures();
}  // namespace vok::periodend
