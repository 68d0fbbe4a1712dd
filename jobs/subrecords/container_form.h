#pragma once
// `UpdateINV_CONT` (exported as `UPDATEINV_CONT`): the form "Form INV_CONT" of one
// container of a job (`INV_CONT`). The job number is used for a new container only.
// A new container without a job (job number 0, as the tracking list's Add gives) must
// be given one: its job number is then typed on the form, and OK refuses 0 or a job
// that does not exist, so no container is ever stored under job 0. Sends
// "|INV_CONT|INV_CONT|CONTAINER_TYPE|" after a save or a delete.
#include <cstdint>

void UpdateINV_CONT(std::uint32_t jobNo);
inline void UPDATEINV_CONT(std::uint32_t jobNo) { UpdateINV_CONT(jobNo); }
