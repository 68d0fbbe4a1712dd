/*
 * Declares the fields a container list selects and the columns that show them, in display order.
 * The kind of list decides whether the vessel is shown and whether the job number comes first or
 * near the end.
 */
#include "jobs/subrecords/container_columns.h"

#include "dictionary/tables/inv_cont.h"

namespace vok::jobs {

void addContainerColumns(ui::SqlList& rows, ContainerListKind kind) {
  using R = dict::INV_CONT_Record;
  const bool tracking = kind == ContainerListKind::Tracking;
  // ID and job number are selected ahead of the rest, and the returned indexes are kept, because
  // their columns are placed separately further down.
  const int id = rows.addSelectField(&R::ID, R::ID_KEY);
  const int job = rows.addSelectField(&R::JOB_NO, R::JOB_NO_KEY);
  // Selects a field and shows it in one step, so the two cannot get out of pairing.
  auto column = [&rows](const char* header, auto member, const char* picture, int width = 40) {
    rows.addColumn(header, rows.addSelectField(member), picture, width);
  };
  // Being first, this column makes the tracking list run by job; without it the list of one job
  // runs by position.
  if (tracking) rows.addColumn("Job No.", job, "@n_10", 44, 'R');
  column("Pos", &R::POSITION, "@n3b", 16);
  column("I/E", &R::IMP_EXP, "@s3", 16);
  column("Type", &R::FCL_LCL, "@s3", 16);
  column("Container Number", &R::CONTAINER_NO, "@s20", 80);
  column("Container Type", &R::CONTAINER_TYPE, "@s30", 80);
  column("Weight", &R::WEIGHT, "@n_10b");
  column("Bill Of Lading", &R::BILL_OF_LADING, "@s20", 80);
  column("Seal Number", &R::SEAL_NO, "@s20", 80);
  if (tracking) column("Vessel", &R::VESSEL_NAME, "@s30", 80);
  column("Port", &R::PORT, "@s20", 80);
  column("Docs Recvd.", &R::DOCS_RECEIVED_DATE, "@d6b");
  column("First Date", &R::FIRST_AVAILABLE_DATE, "@d6b");
  column("Last Date", &R::LAST_AVAILABLE_DATE, "@d6b");
  column("Slot Date and", &R::SLOT_DATE, "@d6b");
  column("Time", &R::SLOT_TIME, "@t1b", 24);
  column("AT Client", &R::DATE_AT_CLIENT, "@d6b");
  column("P/Up Advised", &R::EMPTY_PU_ADV_DATE, "@d6b");
  // The empty header lets the time read as part of the advised date before it.
  column("", &R::EMPTY_PU_ADV_TIME, "@t1b", 24);
  column("P/Up Date", &R::EMPTY_PU_DATE, "@d6b");
  column("Time", &R::EMPTY_PU_TIME, "@t1b", 24);
  column("Dehire Date", &R::HIRE_DEHIRE_DATE, "@d6b");
  column("Dehire Depot", &R::HIRE_DEHIRE_DEPOT, "@s20", 80);
  column("Forwarder", &R::FORWARDER, "@s20", 80);
  column("ERA", &R::EXPORT_REC_ADV, "@d6b");
  column("Description", &R::DESCRIPTION, "@s60", 120);
  if (!tracking) rows.addColumn("Job No.", job, "@n_13", 52, 'R');
  rows.addColumn("ID", id, "@n_13", 52, 'R');
}

}  // namespace vok::jobs
