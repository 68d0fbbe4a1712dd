/*
 * Builds the look-up descriptions that code fields use, each pairing a table's access object and
 * the key a code is checked by with a lambda that opens the matching selection window. The lambdas
 * hand the typed text on as the window's starting filter, except where the window takes none.
 * Nothing is opened or read while a description is built.
 */
#include "services/windows/look_up_tables.h"

#include "dictionary/tables/branches.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/drivfile.h"
#include "dictionary/tables/locfile.h"
#include "dictionary/tables/service.h"
#include "dictionary/tables/trucksize.h"
#include "services/windows/selection_windows.h"

namespace vok::svc {

ui::LookUpTable clientLookUp(bool keepBuffer) {
  return {.access = ACCESS_CUSTFILE,
          .key = CUSTFILE.CODE_KEY,
          .selection = [](const std::string& typed) { SELECTCUSTFILE_SQL(typed); },
          .keepBuffer = keepBuffer};
}

ui::LookUpTable serviceLookUp() {
  return {.access = ACCESS_SERVICE, .key = SERVICE.BY_SERVICE, .selection = [](const std::string& typed) {
            SELECTSERVICE_SQL(typed);
          }};
}

ui::LookUpTable locationLookUp() {
  return {.access = ACCESS_LOCFILE, .key = LOCFILE.LOC_KEY, .selection = [](const std::string& typed) {
            SELECTLOCFILE_SQL(typed);
          }};
}

ui::LookUpTable branchLookUp() {
  return {.access = ACCESS_BRANCHES, .key = BRANCHES.COMPANY_KEY, .selection = [](const std::string& typed) {
            SELECTBRANCH(typed);
          }};
}

// The typed text is dropped because SELECTDRIVFILE takes no argument. That window lists only
// drivers without an END_DATE, so a former driver's number can be typed but not picked.
ui::LookUpTable driverLookUp() {
  return {.access = ACCESS_DRIVFILE, .key = DRIVFILE.DRIVER_KEY, .selection = [](const std::string&) {
            SELECTDRIVFILE();
          }};
}

ui::LookUpTable truckSizeLookUp() {
  return {.access = ACCESS_TRUCKSIZE, .key = TRUCKSIZE.STATE_KEY, .selection = [](const std::string& typed) {
            SELECTTRUCK_SIZE_SQL(typed);
          }};
}

}  // namespace vok::svc
