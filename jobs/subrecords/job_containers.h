#pragma once
// `BrowseINVcontainers`: the list "Containers" of one job's containers (`INV_CONT`),
// with Add, Edit and Delete calling `UpdateINV_CONT` with the list's job number.
#include <cstdint>

void BrowseINVcontainers(std::uint32_t jobNo);
