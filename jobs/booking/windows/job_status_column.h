#pragma once
// What the one-letter codes of the job lists mean, for a column's heading tip and
// its cells' tips.
#include "platform/ui/list_model.h"

namespace vok::booking {

// A job's status (INV, and INV_CAN as the job stood when it was cancelled).
void explainJobStatus(ui::ListColumn& column, const char* tip = "Job status");

// The pay status of a driver's line of a job (INV_DRIV); blank while it waits for a
// driver pay statement.
void explainDriverLineStatus(ui::ListColumn& column);

// How the job was booked (INV:BOOKED_VIA).
void explainBookedVia(ui::ListColumn& column);

// Whether the client's documents folder holds a file of the job (INV:EXT_DOCS).
void explainExternalDocuments(ui::ListColumn& column);

// What is done at a stop of the job: pickup, delivery or both (TO_ACTION).
void explainStopAction(ui::ListColumn& column);

}  // namespace vok::booking
