#include "jobs/subrecords/container_columns.h"

namespace vok::jobs {

void addContainerColumns(ui::SqlList& rows, ContainerListKind kind) {
  const bool tracking = kind == ContainerListKind::Tracking;
  const int id = rows.addSelectField("ID", "ID_KEY");
  const int job = rows.addSelectField("JOB_NO", "JOB_NO_KEY");
  auto column = [&rows](const char* header, const char* field, const char* picture, int width = 40) {
    rows.addColumn(header, rows.addSelectField(field), picture, width);
  };
  if (tracking) rows.addColumn("Job No.", job, "@n_10", 44, 'R');
  column("Pos", "POSITION", "@n3b", 16);
  column("I/E", "IMP_EXP", "@s3", 16);
  column("Type", "FCL_LCL", "@s3", 16);
  column("Container Number", "CONTAINER_NO", "@s20", 80);
  column("Container Type", "CONTAINER_TYPE", "@s30", 80);
  column("Weight", "WEIGHT", "@n_10b");
  column("Bill Of Lading", "BILL_OF_LADING", "@s20", 80);
  column("Seal Number", "SEAL_NO", "@s20", 80);
  if (tracking) column("Vessel", "VESSEL_NAME", "@s30", 80);
  column("Port", "PORT", "@s20", 80);
  column("Docs Recvd.", "DOCS_RECEIVED_DATE", "@d6b");
  column("First Date", "FIRST_AVAILABLE_DATE", "@d6b");
  column("Last Date", "LAST_AVAILABLE_DATE", "@d6b");
  column("Slot Date and", "SLOT_DATE", "@d6b");
  column("Time", "SLOT_TIME", "@t1b", 24);
  column("AT Client", "DATE_AT_CLIENT", "@d6b");
  column("P/Up Advised", "EMPTY_PU_ADV_DATE", "@d6b");
  column("", "EMPTY_PU_ADV_TIME", "@t1b", 24);
  column("P/Up Date", "EMPTY_PU_DATE", "@d6b");
  column("Time", "EMPTY_PU_TIME", "@t1b", 24);
  column("Dehire Date", "HIRE_DEHIRE_DATE", "@d6b");
  column("Dehire Depot", "HIRE_DEHIRE_DEPOT", "@s20", 80);
  column("Forwarder", "FORWARDER", "@s20", 80);
  column("ERA", "EXPORT_REC_ADV", "@d6b");
  column("Description", "DESCRIPTION", "@s60", 120);
  if (!tracking) rows.addColumn("Job No.", job, "@n_13", 52, 'R');
  rows.addColumn("ID", id, "@n_13", 52, 'R');
}

}  // namespace vok::jobs
