#pragma once
// The job form's buttons that open a job's sub-record windows (references, POD
// signatures, images, dimensions, containers) for the job in INV.
#include <string>

namespace vok::booking {

// Opens the window of the button named `button`; false when the name is not one of
// them. After the dimensions window the job's cubic follows its dimension lines.
bool openRelatedWindow(const std::string& button);

}  // namespace vok::booking
