// The selection windows of agents, services and rate-increase dates.
#include "dictionary/reads/agent.h"
#include "dictionary/reads/service.h"
#include "dictionary/tables/agent.h"
#include "dictionary/tables/ratedates.h"
#include "dictionary/tables/service.h"
#include "services/windows/selection.h"
#include "services/windows/selection_windows.h"

using vok::windows::isAll;
using vok::windows::Selection;
namespace dict = vok::dict;

// An agent is picked by code; the list opens sorted by the Code column, and the search box works
// on whichever column is sorted.
void SELECTAGENT(std::string_view typed) {
  Selection s(
      {.procedure = "SelectAGENT", .title = "Select Agent", .width = 293, .height = 146, .search = true},
      RELATE_AGENT, "AGE");
  s.column("Code", &dict::AGENT_Record::AGENT_CODE, dict::AGENT_Record::PRIMARY, "@s10", 40);
  s.column("Name", &dict::AGENT_Record::NAME, "@s40", 160);
  s.column("Country", &dict::AGENT_Record::COUNTRY, "@s20", 80);
  // "*ALL" must skip the condition, or it would be matched as the beginning of a code and hide the
  // ordinary agents. isAll cuts trailing blanks itself, so "*ALL  " counts too, while "*all" does
  // not.
  if (!isAll(typed)) s.keepTo(vok::table::startsWith(&vok::dict::AGENT_Record::AGENT_CODE, vok::clip(typed)));
  s.run();
}

void SELECTSERVICE_SQL(std::string_view typed) {
  Selection s({.procedure = "SelectSERVICE_SQL", .title = "Select Service Code", .width = 213, .height = 145},
              RELATE_SERVICE, "SER");
  s.column("Code", &dict::SERVICE_Record::SERVICE, dict::SERVICE_Record::BY_SERVICE, "@s10", 50);
  s.column("Description", &dict::SERVICE_Record::DESCR, "@s25", 100);
  // Same rule as for agents: "*ALL" sets no condition, and other text such as "EX" keeps the
  // services whose code begins with EX.
  if (!isAll(typed)) s.keepTo(vok::table::startsWith(&vok::dict::SERVICE_Record::SERVICE, vok::clip(typed)));
  s.run();
}

// No condition is set, so each date in the table is offered, the earliest first since the opening
// sort is ascending on the Date column.
void SELECTRATEDATES() {
  Selection s(
      {.procedure = "SelectRATEDATES", .title = "Select Rate Increase Date", .width = 260, .height = 136},
      RELATE_RATEDATES, "RATD");
  s.column("Date", &dict::RATEDATES_Record::RATE_DATE, dict::RATEDATES_Record::RATE_DATE_KEY, "@d6", 47, 'R');
  s.column("Notes", &dict::RATEDATES_Record::NOTES, "@s99", 396);
  s.run();
}
