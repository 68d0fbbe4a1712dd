/*
 * Lists the driver lines of one job and calls an edit form that is registered at run time rather
 * than linked in directly. `setDriverLineForm` stores the form under a lock, and `BrowseINV_DRIV`
 * takes a copy of it when it opens, so a form set later applies from the next opening.
 */
#include "jobs/subrecords/job_driver_lines.h"

#include <mutex>

#include "dictionary/reads/inv_driv.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_driv.h"
#include "jobs/subrecords/window_parts.h"
#include "platform/ui/patterns/sql_list.h"

namespace dict = vok::dict;

namespace vok::jobs {

namespace {
std::mutex formMutex;
// The static inside the function is built on first use, so a form can be registered during
// start-up whatever the order in which other globals are built.
std::function<void()>& driverLineForm() {
  static std::function<void()> form;
  return form;
}
}  // namespace

void setDriverLineForm(std::function<void()> form) {
  std::lock_guard lock(formMutex);
  driverLineForm() = std::move(form);
}

}  // namespace vok::jobs

void BrowseINV_DRIV(std::uint32_t jobNo) {
  using namespace vok::ui;
  std::function<void()> form;
  {
    // The lock covers just the copying. Held while the window runs, it would block
    // `setDriverLineForm` for as long as the user keeps the list open.
    std::lock_guard lock(vok::jobs::formMutex);
    form = vok::jobs::driverLineForm();
  }
  Window w("Drivers on Job", {0, 0, 260, 160});
  Control& list = w.list("List");
  auto buttons = vok::jobs::addListButtons(w, "&Add", "&Edit", "&Delete", "Close");
  SqlList rows(w, list, ACCESS_INV_DRIV, "INVD");
  int job = rows.addSelectField(&dict::INV_DRIV_Record::JOB_NO, dict::INV_DRIV_Record::JOB_NO_KEY);
  rows.addColumn("Driver", rows.addSelectField(&dict::INV_DRIV_Record::DRIVER_CODE), "@n4", 24, 'R');
  rows.addColumn("Pay", rows.addSelectField(&dict::INV_DRIV_Record::PAY_OVERRIDE), "@n10.2", 44, 'R');
  rows.addColumn("Revenue", rows.addSelectField(&dict::INV_DRIV_Record::JOB_REVENUE), "@n-10.2", 44, 'R');
  rows.addColumn("% Revenue", rows.addSelectField(&dict::INV_DRIV_Record::JOB_REVENUE_PERCENT), "@n6.2", 30,
                 'R');
  // Selected with the row but given no column, so the registration is fetched without being shown.
  rows.addSelectField(&dict::INV_DRIV_Record::TRUCK_REG);
  rows.addColumn("Job No.", job, "@n_13", 52, 'R');
  rows.setWhere(vok::table::eq(&vok::dict::INV_DRIV_Record::JOB_NO, jobNo));
  RELATE_INV.open();
  {
    ListWindow browse("BrowseINV_DRIV", w, RELATE_INV_DRIV, rows, list);
    browse.setButtons(buttons);
    if (form) browse.setForm(form);
    browse.run();
  }
  RELATE_INV.close();
}
