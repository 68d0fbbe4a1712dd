// The selection windows of current drivers and of truck sizes.
#include "dictionary/reads/drivfile.h"
#include "dictionary/reads/trucksize.h"
#include "dictionary/tables/drivfile.h"
#include "dictionary/tables/trucksize.h"
#include "services/windows/selection.h"
#include "services/windows/selection_windows.h"

using vok::windows::Selection;
using vok::windows::SelectionLook;
namespace dict = vok::dict;

// Takes no typed text, so the operator narrows the list with the search box instead. The related
// tables are asked for as well, through openRelated, which run() applies to the relation before
// the window is made.
void SELECTDRIVFILE() {
  Selection s({.procedure = "SelectDRIVFILE",
               .title = "Select Driver",
               .width = 322,
               .height = 168,
               .search = true,
               .openRelated = true},
              RELATE_DRIVFILE, "DRV");
  s.column("Driver", &dict::DRIVFILE_Record::DRIVER_CODE, dict::DRIVFILE_Record::DRIVER_KEY, "@n_5", 28, 'R');
  s.column("Name", &dict::DRIVFILE_Record::NAME, dict::DRIVFILE_Record::NAME_KEY, "@s30", 125);
  s.column("Trade Name", &dict::DRIVFILE_Record::TRADE_NAME, "@s35", 148);
  s.column("Ch", &dict::DRIVFILE_Record::CHANNEL_NO, "@n1B", 15, 'C');
  s.column("Rec ID", &dict::DRIVFILE_Record::REC_ID, dict::DRIVFILE_Record::PRIMARY_KEY, "@n_10", 40, 'R');
  s.column("Termination Date", &dict::DRIVFILE_Record::END_DATE, "@d6", 40);
  // Drivers who have left carry a termination date.
  s.keepTo(vok::table::isNull(&vok::dict::DRIVFILE_Record::END_DATE));
  s.run();
}

namespace {

// The look both truck size windows share. The procedure name differs because the window position
// is kept under it, so each window remembers its own.
SelectionLook truckSizes(std::string procedure, int width, int height) {
  return {.procedure = std::move(procedure),
          .title = "Select Truck Size",
          .width = width,
          .height = height,
          .leave = "Cancel"};
}

// The only column of both windows, and therefore the one run() sorts by.
void truckSizeColumn(Selection& s) {
  s.column("Truck Size", &dict::TRUCKSIZE_Record::TRUCK_SIZE, dict::TRUCKSIZE_Record::STATE_KEY, "@s10", 40);
}

}  // namespace

// The argument has no name because it is ignored: no condition is set and the whole table is
// listed.
void SELECTTRUCKSIZE(std::string_view) {
  SelectionLook look = truckSizes("SelectTRUCKSIZE", 92, 94);
  // Must be set before the Selection is built, since that takes its own copy of the look. It makes
  // Cancel the window's cancel control and takes Esc out of the alerted keys once init() has run.
  look.plainCancel = true;
  Selection s(look, RELATE_TRUCKSIZE, "TKS");
  truckSizeColumn(s);
  s.run();
}

void SELECTTRUCK_SIZE_SQL(std::string_view typed) {
  Selection s(truckSizes("SelectTRUCK_SIZE_SQL", 95, 81), RELATE_TRUCKSIZE, "TKS");
  truckSizeColumn(s);
  // "*ALL" is not recognised here; it is matched as the beginning of a size like other text.
  s.keepTo(vok::table::startsWith(&vok::dict::TRUCKSIZE_Record::TRUCK_SIZE, vok::clip(typed)));
  s.run();
}
