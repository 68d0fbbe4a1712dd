#pragma once
// Reading and writing the named settings of the `CONFIG` (options) and `SYSTABLE`
// (system parameters) tables, on the calling thread's buffers and access objects.
//
// A name read for the first time gets a row with an empty value, so that every setting
// in use shows up in the settings lists. Names longer than 50 characters are cut.
#include <optional>
#include <string>
#include <string_view>

// The value, 255 characters blank-filled; empty (255 blanks) when it cannot be read.
std::string GET_CONFIG_VALUE(std::string_view name);
void SET_CONFIG_VALUE(std::string_view name, std::string_view value);

// The value as stored (no padding added); empty when it cannot be read.
std::string GET_SYSTABLE_VALUE(std::string_view name);
void SET_SYSTABLE_VALUE(std::string_view name, std::string_view value);

namespace vok::services {

// As GET_CONFIG_VALUE / GET_SYSTABLE_VALUE, but nullopt when the database refused the
// read or the adding of the missing row (the failure has been reported through the
// error manager), so that a caller can tell a failure from an empty setting.
std::optional<std::string> readConfigValue(std::string_view name);
std::optional<std::string> readSystableValue(std::string_view name);

// As the SET procedures; false when the database refused the write (reported).
bool writeConfigValue(std::string_view name, std::string_view value);
bool writeSystableValue(std::string_view name, std::string_view value);

}  // namespace vok::services
