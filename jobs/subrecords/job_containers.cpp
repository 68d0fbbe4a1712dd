/*
 * Shows the containers of a single job in a list and opens the container form from its buttons.
 * The columns come from the shared `addContainerColumns`, asked for its one-job set, while the
 * condition on the job number narrows the rows.
 */
#include "jobs/subrecords/job_containers.h"

#include "dictionary/reads/inv_cont.h"
#include "dictionary/tables/inv_cont.h"
#include "jobs/subrecords/container_columns.h"
#include "jobs/subrecords/container_form.h"
#include "jobs/subrecords/window_parts.h"

void BrowseINVcontainers(std::uint32_t jobNo) {
  using namespace vok::ui;
  Window w("Containers", {0, 0, 400, 200});
  Control& list = w.list("List");
  auto buttons = vok::jobs::addListButtons(w, "Add", "Edit", "Delete", "Close");
  SqlList rows(w, list, ACCESS_INV_CONT, "CONT");
  vok::jobs::addContainerColumns(rows, vok::jobs::ContainerListKind::OneJob);
  rows.setWhere(vok::table::eq(&vok::dict::INV_CONT_Record::JOB_NO, jobNo));
  ListWindow browse("BrowseINVcontainers", w, RELATE_INV_CONT, rows, list);
  browse.setButtons(buttons);
  browse.setForm([jobNo] { UpdateINV_CONT(jobNo); });
  browse.run();
}
