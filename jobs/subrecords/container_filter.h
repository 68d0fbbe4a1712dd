#pragma once
// The conditions of the container tracking list, built from the selection at the top of
// its window; every value bound.
#include <string>

#include "dictionary/reads/inv_cont.h"
#include "platform/base/date.h"
#include "platform/table/row_query.h"

namespace vok::jobs {

struct ContainerSelection {
  std::string impExp = "ALL";  // "ALL", "IMP" or "EXP"
  std::string fclLcl = "ALL";  // "ALL", "FCL" or "LCL"
  bool noDocs = true;          // documents not yet received
  bool availableNow = true;    // available today and not yet at the client
  Date availableFrom;          // the date window; empty = none
  Date availableTo;
};

// No condition: every container of every job.
using ContainerFilter = table::Where<dict::INV_CONT_Record>;

// The conditions the window opens with: waiting for documents, or available today and
// not yet at the client.
ContainerFilter openingContainerFilter(Date today);

// The conditions "&Get Records" builds. A date window with only one end gets the other
// (an empty "To" becomes today, an empty "Available From" 1 January 2001), written
// back into `selection` so the window shows it.
ContainerFilter buildContainerFilter(ContainerSelection& selection, Date today);

}  // namespace vok::jobs
