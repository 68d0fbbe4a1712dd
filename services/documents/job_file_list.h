#pragma once
// Records which photo files (`UPDATE_JOB_IMAGE_LIST`: "Job Images Folder", "*.jpg",
// record type "IMAGES") or signature files (`UPDATE_JOB_SIGNATURE_LIST`: "Job Signature
// Folder", "*.gif", record type "SIGNATURES") a job has: the job's files in its
// sub-folder (`JobFileSubfolder`) of that folder replace the job's `INV_MISC` row of that
// record type, the first twenty names in `IMSC.DATA1` to `IMSC.DATA20`. No file: no row.
#include <cstdint>

void UPDATE_JOB_IMAGE_LIST(std::uint32_t jobNo);
void UPDATE_JOB_SIGNATURE_LIST(std::uint32_t jobNo);
