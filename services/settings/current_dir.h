#pragma once
// The current directory and the files the programs keep beside it ("varno.ini",
// "VOK.INI" are read where the program was started, not where it is installed).
#include <string>
#include <string_view>

namespace vok::services {

// The current directory, without a trailing separator (except for the root itself).
std::string currentDirectory();

// `fileName` inside the current directory: one separator between the two, none added
// when the directory already ends in one.
std::string fileInCurrentDirectory(std::string_view fileName);

}  // namespace vok::services
