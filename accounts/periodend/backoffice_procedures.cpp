/*
 * Maps the period-end windows' names, as text, to their functions in a list built once, on the
 * first call; the carrier invoice browse goes through a lambda that hands on the job number as
 * text.
 */
#include "accounts/periodend/period_end_windows.h"

namespace vok::periodend {

const ui::ProcedureList& backOfficeProcedures() {
  static const ui::ProcedureList list = {
      {"PERIODENDFORCLIENTS", &PeriodEndForClients},
      {"CHECKCLIENTCURRBAL", &CheckClientCurrBal},
      {"REBUILDCLIENTBALANCES", &RebuildClientBalances},
      {"RATEINCREASESEL", &RateIncreaseSel},
      {"RATESCOPY", &RatesCopy},
      {"RATEDATECHANGEFORCLIENTS", &RateDateChangeForClients},
      {"BROWSESERVICESTATS", &BrowseServiceStats},
      {"BROWSEINV_CARRINV", [](const std::string& job) { BROWSEINV_CARRINV(job); }},
      {"UPDATEINV_CARRINV_PAY", &UPDATEINV_CARRINV_PAY},
      {"SENDEMAILTOCLIENTS", &SendEmailToClients},
  };
  return list;
}

}  // namespace vok::periodend
