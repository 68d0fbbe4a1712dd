#pragma once
// The viewers of a job's picture files, opened from the job form with the job number:
// `ViewPOD_Signatures` ("POD Signatures") lists the job's proof-of-delivery signature
// files, `ViewJobImages` ("Job Images") its photographs. Each lists the job's files on
// disk, shows the first at once and the chosen one on selection, and on opening
// rebuilds the job's record of those files in `INV_MISC` so the job lists' flags follow
// the disk.
#include <cstdint>

void ViewPOD_Signatures(std::uint32_t jobNo);
void ViewJobImages(std::uint32_t jobNo);
