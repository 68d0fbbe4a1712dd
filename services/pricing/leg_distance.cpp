// Distance of one leg: location names to grid numbers, then the distance grid.
#include "dictionary/tables/distfile.h"
#include "dictionary/tables/locfile.h"
#include "services/pricing/charge_run.h"
#include "services/pricing/job_reads.h"
#include "services/pricing/sql_rows.h"

namespace vok::services {

namespace {
bool findDistance(std::uint32_t fromGrid, std::uint32_t toGrid) {
  return readFirst(ACCESS_DISTFILE, "SELECT * FROM distfile WHERE FR_GRID_NO = ? AND TO_GRID_NO = ?",
                   {fromGrid, toGrid});
}
}  // namespace

std::int16_t legDistance(std::string_view fromLoc, std::string_view toLoc) {
  std::uint32_t fromGrid = 0;
  std::uint32_t toGrid = 0;
  // The collation matches names without regard to case; the buffer test does the same.
  const auto rows = readAll(ACCESS_LOCFILE, LOCFILE, "SELECT * FROM locfile WHERE LOC = ? OR LOC = ?",
                            {std::string(fromLoc), std::string(toLoc)});
  for (const auto& row : rows) {
    if (sameName(row.LOC.view(), fromLoc)) fromGrid = row.GRID_NO;
    if (sameName(row.LOC.view(), toLoc)) toGrid = row.GRID_NO;
  }
  DISTFILE.KM = 0;
  if (fromGrid != 0 && toGrid != 0) {
    if (!findDistance(fromGrid, toGrid) && !findDistance(toGrid, fromGrid)) DISTFILE.KM = 0;
  }
  return DISTFILE.KM;
}

void GetLegDistance(ChargeRun& run) {
  run.legKm = run.rows ? run.rows->km(run.fromLoc, run.toLoc) : legDistance(run.fromLoc, run.toLoc);
}

}  // namespace vok::services
