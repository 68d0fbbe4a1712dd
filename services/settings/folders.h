#pragma once
// Folders named by `SYSTABLE` settings, and making a folder with all its levels.
#include <cstdint>
#include <string>
#include <string_view>

// The folder path of a `SYSTABLE` folder setting, never ending in a separator. A
// missing setting is stored as the current directory; an empty one answers with it.
std::string GET_FOLDER_NAME(std::string_view settingName);

// 1 when the folder exists or every level of it was made, 0 when a level could not be
// made (each such level has been reported in a message).
std::uint8_t CHECK_DIRECTORY_EXISTENCE(std::string_view folderPath);
