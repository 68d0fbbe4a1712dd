// The selection windows of locations (city, town or suburb) and of branches.
#include "dictionary/reads/branches.h"
#include "dictionary/reads/locfile.h"
#include "dictionary/tables/branches.h"
#include "dictionary/tables/locfile.h"
#include "services/windows/selection.h"
#include "services/windows/selection_windows.h"

using vok::windows::isAll;
using vok::windows::Selection;
namespace dict = vok::dict;

// Locations are narrowed by name, not by postcode or grid; the search box then works within the
// rows the condition leaves.
void SELECTLOCFILE_SQL(std::string_view typed) {
  Selection s({.procedure = "SelectLOCFILE_SQL",
               .title = "City/Town/Suburb File",
               .width = 323,
               .height = 230,
               .search = true},
              RELATE_LOCFILE, "LOC");
  // The id comes along with each row without being shown, so Name is still the first list column
  // and gives the opening order.
  s.fetchOnly(&dict::LOCFILE_Record::ID, dict::LOCFILE_Record::ID_KEY);
  s.column("Name", &dict::LOCFILE_Record::LOC, dict::LOCFILE_Record::LOC_KEY, "@s30", 112);
  s.column("State", &dict::LOCFILE_Record::STATE, "@s3", 22);
  s.column("P/Code", &dict::LOCFILE_Record::PCODE, "@s4", 30);
  // Grid has a key of its own, so the list can also be sorted by it, as by Name; the other columns
  // pass none.
  s.column("Grid", &dict::LOCFILE_Record::GRID_NO, dict::LOCFILE_Record::GRID_KEY, "@n_7", 27, 'R');
  s.column("Chnl", &dict::LOCFILE_Record::CHANNEL_NUM, "@n1", 20, 'C');
  s.column("Zone", &dict::LOCFILE_Record::ZONE, "@s6", 30);
  s.column("Region", &dict::LOCFILE_Record::REGION, "@s5", 29);
  s.column("Short List", &dict::LOCFILE_Record::SHORT_LIST, "@s1", 4);
  // Typed "CARL" keeps the names beginning with CARL; "*ALL" sets no condition, so the whole table
  // is listed.
  if (!isAll(typed)) s.keepTo(vok::table::startsWith(&vok::dict::LOCFILE_Record::LOC, vok::clip(typed)));
  s.run();
}

// The look names no leave text, so the leaving button is the default "Close", and leaveFirst has
// it declared before "&Select". There is no search box, which leaves the typed text as the only
// way to narrow the list.
void SELECTBRANCH(std::string_view typed) {
  // The window has no caption of its own; the branch file's name serves.
  Selection s({.procedure = "SelectBRANCH",
               .title = "Select Branch",
               .width = 260,
               .height = 107,
               .leaveFirst = true},
              RELATE_BRANCHES, "BR");
  s.column("Branch", &dict::BRANCHES_Record::BRANCH, dict::BRANCHES_Record::COMPANY_KEY, "@s3", 29);
  s.column("State", &dict::BRANCHES_Record::STATE, "@s3", 33);
  s.column("Company name", &dict::BRANCHES_Record::COY_NAME, "@s50", 213);
  s.column("ABN", &dict::BRANCHES_Record::ABN, "@s15", 73);
  s.column("Address 1", &dict::BRANCHES_Record::COY_ADDR1, "@s40", 160);
  s.column("Address 2", &dict::BRANCHES_Record::COY_ADDR2, "@s40", 186);
  s.column("Address 3", &dict::BRANCHES_Record::COY_ADDR3, "@s40", 160);
  // Applied whatever was typed: "*ALL" is not tested for, so it is matched as the beginning of a
  // branch code.
  s.keepTo(vok::table::startsWith(&vok::dict::BRANCHES_Record::BRANCH, vok::clip(typed)));
  s.run();
}
