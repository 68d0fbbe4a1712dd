#pragma once
// `UPDATE_JOB_DOCUMENTS_FLAG`: "Y" when `folder` (a client's document folder) holds at
// least one file of the job, otherwise a blank; nothing is written. A blank or missing
// folder holds no files.
#include <cstdint>
#include <string>
#include <string_view>

std::string UPDATE_JOB_DOCUMENTS_FLAG(std::uint32_t jobNo, std::string_view folder);
