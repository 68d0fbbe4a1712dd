#pragma once
// `GET_INV_MISC_VALUE`: one named value of a job's `INV_MISC` row of a record type,
// whose items are written "name=value". The first item (`IMSC.DATA1` onwards) that
// begins with the name and an equals sign and has a value gives it; blank when none.
// Returned without trailing blanks.
#include <cstdint>
#include <string>
#include <string_view>

std::string GET_INV_MISC_VALUE(std::uint32_t jobNo, std::string_view recordType, std::string_view name);
