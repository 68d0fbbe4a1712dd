/*
 * Files a chosen document in a folder under a name that starts with the job number, and can then
 * send the filed copy by FTP. The chosen path is split into name parts, attachTarget builds the
 * destination from them, and attachDocument asks, copies and reports. The upload is a separate
 * step that takes the path attachDocument handed back, so it belongs after an Attached outcome.
 */
#include "jobs/booking/job_documents.h"

#include <cctype>
#include <system_error>

#include "jobs/booking/booking_messages.h"
#include "jobs/despatch/ftp/ftp_transfer.h"
#include "platform/base/text_util.h"
#include "services/documents/job_files.h"
#include "services/settings/settings_access.h"

namespace vok::booking {

namespace fs = std::filesystem;

// Splits at the first dot, not the last: "C:\docs\scan.v2.pdf" gives base "scan" and ext
// ".v2.pdf". The ten-character limit counts the dot, so "a.final.version.pdf" keeps only
// ".final.ver". Without a dot the whole name is the base and ext stays empty.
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
    // For job 1234 and ".pdf" this tries 1234.pdf, then 1234a.pdf to 1234z.pdf; when all 27 are
    // taken there is no target.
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
  // Set before the question and the copy, so the caller also gets a path when the outcome is
  // Declined or the copy fails; only Attached means the file was written.
  target = *where;
  std::error_code ec;
  if (fs::exists(target, ec)) {
    if (!askYesNo(
            "A document named " + target.filename().string() + " is already filed for this job. Replace it?",
            "Question"))
      return AttachOutcome::Declined;
  }
  // Overwriting must be allowed here, because a file the operator agreed to replace would
  // otherwise make the copy fail.
  fs::copy_file(chosen, target, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    tell("The document could not be copied to " + target.string() + ": " + ec.message(), "Error");
    return AttachOutcome::Failed;
  }
  return AttachOutcome::Attached;
}

void uploadAttachedDocument(const fs::path& target) {
  std::string wanted = clip(GET_SYSTABLE_VALUE("FTP upload documents when attaching to job"));
  // A lower-case "y" counts as yes too; the cast to unsigned char is needed because toupper is
  // undefined for negative values.
  for (char& ch : wanted) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  if (wanted != "Y") return;
  auto setting = [](const char* name, std::size_t size) {
    return clip(GET_SYSTABLE_VALUE(name).substr(0, size));
  };
  const std::string folder = setting("FTP upload directory", 100);
  const std::string server = setting("FTP upload server", 30);
  const std::string user = setting("FTP upload user", 20);
  const std::string password = setting("FTP upload user password", 20);
  // The whole path goes to the upload: a path cut short would name another file.
  const std::string file = target.string();
  if (folder.empty() || server.empty() || user.empty() || password.empty() || file.empty()) {
    tell(
        "Some FTP parameters are missing. Please check the FTP parameters in the \"System Parameters\" "
        "table.",
        "Warning");
    return;
  }
  UploadFTPFile(0, 1, file, password, user, server, folder);
}

}  // namespace vok::booking
