#pragma once
// `BrowseINV_DRIV`: the window "Drivers on Job", one job's driver lines (`INV_DRIV`)
// with their pay override, revenue and revenue percentage. Add, Edit and Delete call
// the driver-line form with GLOBALREQUEST; the caller keeps the same job in the
// thread's `INV` buffer, from which the form takes a new line's job.
#include <cstdint>
#include <functional>

void BrowseINV_DRIV(std::uint32_t jobNo);
inline void BROWSEINV_DRIV(std::uint32_t jobNo) { BrowseINV_DRIV(jobNo); }

namespace vok::jobs {

// The driver-line form the list calls (`UpdateINV_DRIV` of the job forms); the list
// leaves its buttons without effect until one is set.
void setDriverLineForm(std::function<void()> form);

}  // namespace vok::jobs
