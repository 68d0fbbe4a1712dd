/*
 * Lists the registrations of one job's driver lines and runs a select window over them. The
 * condition on the job number keeps other jobs' lines out of the choice.
 */
#include "jobs/subrecords/truck_registration_select.h"

#include "dictionary/reads/inv_driv.h"
#include "dictionary/tables/inv_driv.h"
#include "platform/ui/patterns/select_window.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/patterns/standard_list.h"

namespace dict = vok::dict;

void SelectTRUCK_REG(std::uint32_t jobNo) {
  using namespace vok::ui;
  Window w("Select Registration", {0, 0, 120, 150});
  Control& list = w.list("SQL2");
  auto buttons = declareSelectButtons(w, "&Select", "Close");
  SqlList rows(w, list, ACCESS_INV_DRIV, "INVD");
  // Job number and driver code are selected without a column, so the operator sees the
  // registration alone.
  rows.addSelectField(&dict::INV_DRIV_Record::JOB_NO, dict::INV_DRIV_Record::JOB_NO_KEY);
  rows.addSelectField(&dict::INV_DRIV_Record::DRIVER_CODE);
  rows.addColumn("Registration", rows.addSelectField(&dict::INV_DRIV_Record::TRUCK_REG), "@S10", 60);
  rows.setWhere(vok::table::eq(&vok::dict::INV_DRIV_Record::JOB_NO, jobNo));
  SelectWindow window("SelectTRUCK_REG", w, RELATE_INV_DRIV, rows, list, *buttons.select, *buttons.close);
  window.run();
}
