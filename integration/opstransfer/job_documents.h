#pragma once
// A job's documents lie in its client's document folder, each named with the job
// number at the front; the operations set carries copies of them in its "jobs" folder.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vok::integration {

struct DocumentCopy {
  bool ok = true;
  std::vector<std::filesystem::path> copied;  // the copies made, in name order
  std::string problem;                        // why not ok
};

// Copies every ordinary file of `documentFolder` whose name begins with the digits of
// `jobNo` not followed by a further digit (12345_POD.PDF, never 123456_X.PDF) into `into` (a copy of the same
// name there is replaced). Each copy is written beside its name, synced and renamed, so a copy under its own
// name is always whole. A blank folder means the client keeps no documents: ok, nothing copied. A folder that
// is named but cannot be read, or a copy that cannot be made, is not ok; the copies
// already made for the job are removed again.
DocumentCopy copyJobDocuments(const std::string& documentFolder, std::uint32_t jobNo,
                              const std::filesystem::path& into);

}  // namespace vok::integration
