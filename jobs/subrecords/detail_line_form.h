#pragma once
// `UpdateINV_DETAIL`: the form "Form INV_DETAIL" of one shipment line (`INV_DETAIL`) of
// the job in the thread's `INV` buffer. A new line gets the job's number and the
// position passed. The cubic metres follow items x length x width x height when all
// four are given; a truck registration must be one that the job's driver lines carry,
// else "Select Registration" opens to choose one. Sends
// "|INV_DETAIL|INV_DETAIL|CONTAINER_TYPE|" after a save or a delete.
#include <cstdint>

void UpdateINV_DETAIL(std::uint8_t position);
