#pragma once
// `BrowseINV_CONT` (exported as `BROWSEINV_CONT`): the window "Containers" in which the
// office follows the containers of all jobs, filtered by the selection at its top
// (import/export, FCL/LCL, documents not yet received, available now, a date window).
// Add, Edit and Delete call `UpdateINV_CONT` with the container's own job number; a
// container added here is given its job on the form.
void BrowseINV_CONT();
inline void BROWSEINV_CONT() { BrowseINV_CONT(); }
