#pragma once
// `SelectTRUCK_REG`: the window "Select Registration", the truck registrations of a
// job's driver lines (one row per `INV_DRIV` row). A choice answers completed with the
// row in the thread's `INV_DRIV` buffer.
#include <cstdint>

void SelectTRUCK_REG(std::uint32_t jobNo);
