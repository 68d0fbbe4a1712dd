#pragma once
// The messages left for drivers, which a driver's device asks for: the list selects
// them by driver and date, the form writes them.
#include "dictionary/reads/drivfyimsg.h"
#include "platform/base/date_time.h"
#include "platform/table/row_query.h"

void BROWSEDRIVFYIMSG();
void UpdateDRIVFYIMSG();

namespace vok::addons {

using MessageFilter = table::Where<dict::DRIVFYIMSG_Record>;

// The messages of `driver` (unless 0) written from `from` to `to` (each unless empty);
// with none of them, the messages no driver has read yet.
MessageFilter driverMessageFilter(int driver, Date from, Date to);

}  // namespace vok::addons
