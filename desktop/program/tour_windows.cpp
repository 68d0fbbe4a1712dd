#include "desktop/program/tour_windows.h"

#include <cstdio>

#include "desktop/frame/main_menu.h"
#include "dictionary/tables/inv.h"
#include "jobs/booking/windows/booking_windows.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/ui/request.h"

namespace vok::desktop {

namespace {

// The newest job, shown in the standard job form (read only).
void showNewestJobForTour() {
  db::Statement st;
  long long jobNo = 0;
  if (st.run("SELECT MAX(JOB_NO) AS NEWEST FROM inv") && st.fetch())
    jobNo = db::integerOf(st, "NEWEST").value_or(0);
  st.closeCursor();
  if (jobNo <= 0) {
    std::fprintf(stderr, "voksql: no booked job to show\n");
    return;
  }
  INV = {};
  INV.JOB_NO = static_cast<std::uint32_t>(jobNo);
  if (ACCESS_INV.tryFetch(dict::INV_Record::JOB_NO_KEY) != 0) return;
  GLOBALREQUEST = ui::request::View;
  UPDATEINVSTD();
}

}  // namespace

void addDesktopTourStops(qt::TourOptions& options) {
  options.skip.insert(options.skip.end(), {"Exit", "Exit the Program", "Lock Your Screen", kManualItem});
  options.extras.push_back({"job-form", showNewestJobForTour, {}, {}});
  // A report with figures in the print preview: the aged debtors ledger, through its menu
  // item and its criteria window, whose "Go" the tour presses.
  options.extras.push_back({"report-preview", {}, "Pause", "Reports > Aged Debtors Report"});
}

}  // namespace vok::desktop
