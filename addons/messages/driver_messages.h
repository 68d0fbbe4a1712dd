#pragma once
// The messages left for drivers, which a driver's device asks for: the list selects
// them by driver and date, the form writes them.
#include <string>
#include <vector>

#include "platform/base/date_time.h"
#include "platform/db/param.h"

void BROWSEDRIVFYIMSG();
void UpdateDRIVFYIMSG();

namespace vok::addons {

struct MessageFilter {
  std::string sql;  // a condition on the alias DFYI, values bound
  std::vector<db::Param> params;
};

// The messages of `driver` (unless 0) written from `from` to `to` (each unless empty);
// with none of them, the messages no driver has read yet.
MessageFilter driverMessageFilter(int driver, Date from, Date to);

}  // namespace vok::addons
