// The selection windows of locations (city, town or suburb) and of branches.
#include "dictionary/tables/branches.h"
#include "dictionary/tables/locfile.h"
#include "services/windows/selection.h"
#include "services/windows/selection_windows.h"

using vok::windows::isAll;
using vok::windows::Selection;
using vok::windows::typedPrefix;

void SELECTLOCFILE_SQL(std::string_view typed) {
  Selection s({.procedure = "SelectLOCFILE_SQL",
               .title = "City/Town/Suburb File",
               .width = 323,
               .height = 230,
               .search = true},
              RELATE_LOCFILE, "LOC");
  s.fetchOnly("ID", "ID_KEY");
  s.column("Name", "LOC", "LOC_KEY", "@s30", 112);
  s.column("State", "STATE", {}, "@s3", 22);
  s.column("P/Code", "PCODE", {}, "@s4", 30);
  s.column("Grid", "GRID_NO", "GRID_KEY", "@n_7", 27, 'R');
  s.column("Chnl", "CHANNEL_NUM", {}, "@n1", 20, 'C');
  s.column("Zone", "ZONE", {}, "@s6", 30);
  s.column("Region", "REGION", {}, "@s5", 29);
  s.column("Short List", "SHORT_LIST", {}, "@s1", 4);
  if (!isAll(typed)) s.keepTo("LOC.LOC LIKE ?", {typedPrefix(typed)});
  s.run();
}

void SELECTBRANCH(std::string_view typed) {
  // The window has no caption of its own; the branch file's name serves.
  Selection s({.procedure = "SelectBRANCH",
               .title = "Select Branch",
               .width = 260,
               .height = 107,
               .leaveFirst = true},
              RELATE_BRANCHES, "BR");
  s.column("Branch", "BRANCH", "COMPANY_KEY", "@s3", 29);
  s.column("State", "STATE", {}, "@s3", 33);
  s.column("Company name", "COY_NAME", {}, "@s50", 213);
  s.column("ABN", "ABN", {}, "@s15", 73);
  s.column("Address 1", "COY_ADDR1", {}, "@s40", 160);
  s.column("Address 2", "COY_ADDR2", {}, "@s40", 186);
  s.column("Address 3", "COY_ADDR3", {}, "@s40", 160);
  s.keepTo("BR.BRANCH LIKE ?", {typedPrefix(typed)});
  s.run();
}
