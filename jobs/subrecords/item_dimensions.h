#pragma once
// A job's dimension lines (`INV_DIM`): so many items of a height, length and width,
// each line with its cubic metres and cubic weight. `BrowseINV_DIM` is the list "Job
// Dimensions" of one job; `UpdateINV_DIM` the form "Form INV_DIM", which works out the
// results with the conversion factor of the job's client and service and sends
// "|INV_DIM|INV_DIM|" after a save or a delete.
#include <cstdint>
#include <string>

void BrowseINV_DIM(std::uint32_t jobNo, const std::string& clientCode, const std::string& service);
void UpdateINV_DIM(std::uint32_t jobNo, const std::string& clientCode, const std::string& service);
