// CheckPDASoftware: the drivers whose devices are logged on today and the software
// version each device last reported (the device servers store it in the driver's log
// row); the operator asks the selected driver's device for its version, which queues a
// "PDAVERSION" row for the device message servers.
#include <string>

#include "dictionary/reads/drivlog.h"
#include "dictionary/tables/drivlog.h"
#include "jobs/despatch/devices/device_queue.h"
#include "jobs/despatch/devices/device_windows.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/rights.h"

using namespace vok;
using namespace vok::ui;

namespace {

// Drivers with a log row for today whose device has logged on and not off; built again
// on every refresh, so a window left open over midnight shows the new day.
void selectLoggedOnToday(SqlList& rows) {
  rows.setWhere(table::eq(&dict::DRIVLOG_Record::LOG_DATE, Date::today()) &&
                table::isNull(&dict::DRIVLOG_Record::MDT_LOG_OFF) &&
                table::notNull(&dict::DRIVLOG_Record::MDT_LOG_ON));
}

class SoftwareCheckList : public ListWindow {
 public:
  SoftwareCheckList(Window& w, SqlList& rows, Control& list, Control& check, Control& refresh)
      : ListWindow("CheckPDASoftware", w, RELATE_DRIVLOG, rows, list),
        rows_(rows),
        check_(check),
        refresh_(refresh) {
    protect(rightNameList({"Access"}));
    useDesignAsMinimum();
  }

 protected:
  int takeAccepted(Control& c) override {
    if (c.id == check_.id) {
      askVersion();
    } else if (c.id == refresh_.id) {
      selectLoggedOnToday(rows_);
      rows_.load();
    } else {
      return ListWindow::takeAccepted(c);
    }
    return Level::Benign;
  }

 private:
  // Any listed driver may be asked; the driver record is not read. With no driver
  // selected (an empty list) nothing is queued, so no row goes to a driver the operator
  // did not choose.
  void askVersion() {
    window().updateAll();
    if (!rows_.hasSelection() || !rows_.fetchSelected()) return;
    const std::int16_t driver = DRIVLOG.DRIVER_CODE;
    if (!jobs::queueDeviceVersionRequest(driver)) {
      message("Message was NOT created. Please try again.", "Error", Icon::Exclamation);
      return;
    }
    message("Check PDA software version message for driver " + std::to_string(driver) + " ha been created",
            "Information", Icon::Information);
  }

  SqlList& rows_;
  Control& check_;
  Control& refresh_;
};

}  // namespace

void CheckPDASoftware() {
  Window w("Online PDA Software Update", {0, 0, 400, 220});
  auto [locator, clear] = declareLocator(w, "@s40");
  Control& check = w.button("CheckVersion", "Check &PDA Software Version for the selected Driver");
  Control& refresh = w.button("Refresh", "&Refresh Drivers Logged On List");
  Control& list = w.list("List");
  Control& close = w.button("Close", "&Close");
  SqlList rows(w, list, ACCESS_DRIVLOG, "DLG");
  rows.addColumn("Driver",
                 rows.addSelectField(&dict::DRIVLOG_Record::DRIVER_CODE, dict::DRIVLOG_Record::DRIVER_KEY),
                 "@n5", 30, 'R');
  rows.addColumn("Date", rows.addSelectField(&dict::DRIVLOG_Record::LOG_DATE), "@d6", 44);
  rows.addColumn("PDA Software Version", rows.addSelectField(&dict::DRIVLOG_Record::PDA_SOFTWARE_VERSION),
                 "@s20", 80);
  rows.addColumn("Log On", rows.addSelectField(&dict::DRIVLOG_Record::LOG_ON), "@t1", 28);
  rows.addColumn("Log Off", rows.addSelectField(&dict::DRIVLOG_Record::LOG_OFF), "@t1", 28);
  rows.addColumn("MDT On", rows.addSelectField(&dict::DRIVLOG_Record::MDT_LOG_ON), "@t1", 28);
  rows.addColumn("MDT Off", rows.addSelectField(&dict::DRIVLOG_Record::MDT_LOG_OFF), "@t1", 28);
  selectLoggedOnToday(rows);
  rows.setSort(0);
  rows.setLocator(locator, &clear);
  SoftwareCheckList browse(w, rows, list, check, refresh);
  browse.setButtons({.close = &close});
  browse.run();
}
