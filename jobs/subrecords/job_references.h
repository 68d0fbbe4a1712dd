#pragma once
// A job's further references (`INV_REFS`), each with its own items, weight and cube:
// the list `BrowseINV_REFS` ("References") of one job and the record form
// `UpdateINV_REFS`, which acts on GLOBALREQUEST and sends "|INV_REFS|INV_REFS|".
#include <cstdint>

void BrowseINV_REFS(std::uint32_t jobNo);
void UpdateINV_REFS(std::uint32_t jobNo);
