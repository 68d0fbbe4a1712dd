#include "jobs/booking/job_documents.h"

#include <system_error>

#include "jobs/booking/booking_messages.h"
#include "services/documents/job_files.h"

namespace vok::booking {

namespace fs = std::filesystem;

SplitName splitChosenName(const std::string& chosen) {
  SplitName n;
  const auto slash = chosen.find_last_of("\\/");
  n.bare = slash == std::string::npos ? chosen : chosen.substr(slash + 1);
  const auto dot = n.bare.find('.');
  n.base = n.bare.substr(0, dot);
  if (dot != std::string::npos) n.ext = n.bare.substr(dot, 10);
  return n;
}

bool isOwnDocument(const std::string& chosen, std::uint32_t jobNo) {
  return documents::isJobFile(splitChosenName(chosen).bare, jobNo, "");
}

std::optional<fs::path> attachTarget(const fs::path& folder, std::uint32_t jobNo, const SplitName& name,
                                     bool shortNames) {
  const std::string number = std::to_string(jobNo);
  if (name.base == "." || name.base == ".." || name.bare.empty()) return std::nullopt;
  fs::path target;
  if (!shortNames) {
    target = folder / (number + "_" + name.base + name.ext);
  } else {
    target = folder / (number + name.ext);
    for (char letter = 'a'; fs::exists(target); ++letter) {
      if (letter > 'z') return std::nullopt;
      target = folder / (number + letter + name.ext);
    }
  }
  // The name comes from outside: it must stay a file directly inside the folder.
  if (target.parent_path() != folder) return std::nullopt;
  return target;
}

AttachOutcome attachDocument(const std::string& chosen, const fs::path& folder, std::uint32_t jobNo,
                             bool shortNames, fs::path& target) {
  const auto where = attachTarget(folder, jobNo, splitChosenName(chosen), shortNames);
  if (!where) {
    tell("The document cannot be filed under the name \"" + chosen + "\".", "Warning");
    return AttachOutcome::Failed;
  }
  target = *where;
  std::error_code ec;
  if (fs::exists(target, ec)) {
    if (!askYesNo(
            "A document named " + target.filename().string() + " is already filed for this job. Replace it?",
            "Question"))
      return AttachOutcome::Declined;
  }
  fs::copy_file(chosen, target, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    tell("The document could not be copied to " + target.string() + ": " + ec.message(), "Error");
    return AttachOutcome::Failed;
  }
  return AttachOutcome::Attached;
}

}  // namespace vok::booking
