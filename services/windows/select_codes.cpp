// The selection windows of agents, services and rate-increase dates.
#include "dictionary/tables/agent.h"
#include "dictionary/tables/ratedates.h"
#include "dictionary/tables/service.h"
#include "services/windows/selection.h"
#include "services/windows/selection_windows.h"

using vok::windows::isAll;
using vok::windows::Selection;
using vok::windows::typedPrefix;

void SELECTAGENT(std::string_view typed) {
  Selection s(
      {.procedure = "SelectAGENT", .title = "Select Agent", .width = 293, .height = 146, .search = true},
      RELATE_AGENT, "AGE");
  s.column("Code", "AGENT_CODE", "PRIMARY", "@s10", 40);
  s.column("Name", "NAME", {}, "@s40", 160);
  s.column("Country", "COUNTRY", {}, "@s20", 80);
  if (!isAll(typed)) s.keepTo("AGE.AGENT_CODE LIKE ?", {typedPrefix(typed)});
  s.run();
}

void SELECTSERVICE_SQL(std::string_view typed) {
  Selection s({.procedure = "SelectSERVICE_SQL", .title = "Select Service Code", .width = 213, .height = 145},
              RELATE_SERVICE, "SER");
  s.column("Code", "SERVICE", "BY_SERVICE", "@s10", 50);
  s.column("Description", "DESCR", {}, "@s25", 100);
  if (!isAll(typed)) s.keepTo("SER.SERVICE LIKE ?", {typedPrefix(typed)});
  s.run();
}

void SELECTRATEDATES() {
  Selection s(
      {.procedure = "SelectRATEDATES", .title = "Select Rate Increase Date", .width = 260, .height = 136},
      RELATE_RATEDATES, "RATD");
  s.column("Date", "RATE_DATE", "RATE_DATE_KEY", "@d6", 47, 'R');
  s.column("Notes", "NOTES", {}, "@s99", 396);
  s.run();
}
