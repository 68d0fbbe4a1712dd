#pragma once
// The job form's buttons that open a job's sub-record windows (references, POD
// signatures, images, dimensions, containers) for the job in INV.
#include <optional>
#include <string>

namespace vok::booking {

// Opens the window of the button named `button`; false when the name is not one of
// them. After the dimensions window the job's cubic follows its dimension lines (a
// billed job's stays as invoiced).
bool openRelatedWindow(const std::string& button);

// After the containers window: when the CONFIG option "Update Items With Number Of
// Containers" is on, the job's items become its number of containers (a billed job's stay
// as invoiced) and the button's new caption comes back; nullopt when the option is off
// (nothing changes).
std::optional<std::string> itemsFromContainers();

}  // namespace vok::booking
