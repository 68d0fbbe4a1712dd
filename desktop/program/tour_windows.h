#pragma once
// What the screenshot tour of voksql (platform/qt/grab_tour.h) does beyond the frame's
// menus: the items it leaves alone and the windows it shows after them.
#include "platform/qt/grab_tour.h"

namespace vok::desktop {

// The tour's items to skip (Exit and the toolbar's exit button, Lock Your Screen, the manual, which starts
// another program) and its extra windows: the standard job form showing the newest booked job,
// and a report's preview (the aged debtors ledger).
void addDesktopTourStops(qt::TourOptions& options);

}  // namespace vok::desktop
