#pragma once
// The files of one job in a folder: names that begin with the job number, followed by
// something other than a digit (job 12 owns "12.jpg" and "12_2.jpg", never "120.jpg"),
// optionally with a given extension (compared without case). Only regular files count;
// names come back without their folder, sorted by name without case, so a listing is
// the same on every machine. A missing or unreadable folder lists nothing.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vok::documents {

// `extension` with its dot (".jpg"); empty for any file of the job.
std::vector<std::string> listJobFiles(const std::string& folder, std::uint32_t jobNo,
                                      std::string_view extension);

// True when `name` belongs to the job by the rule above.
bool isJobFile(std::string_view name, std::uint32_t jobNo, std::string_view extension);

}  // namespace vok::documents
