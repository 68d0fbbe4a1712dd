#pragma once
// Attaching a document to a job: the target name in the client's document folder by the
// naming setting ("MINIMAL": the job number and a letter; otherwise the job number, "_"
// and the file's own name), never replacing an existing file silently, and telling a
// job's own documents (named by its exact number) from other files.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace vok::booking {

struct SplitName {
  std::string bare;  // the name without its folder
  std::string base;  // up to the first "."
  std::string ext;   // from the first ".", at most 10 characters
};
SplitName splitChosenName(const std::string& chosen);

// True when the chosen file is one of the job's own documents (opened, not attached).
bool isOwnDocument(const std::string& chosen, std::uint32_t jobNo);

// The file the attachment goes to inside `folder`; nullopt when the name would leave
// the folder. With short names the first free letter is taken.
std::optional<std::filesystem::path> attachTarget(const std::filesystem::path& folder, std::uint32_t jobNo,
                                                  const SplitName& name, bool shortNames);

enum class AttachOutcome { Attached, Declined, Failed };

// Copies `chosen` to its target, asking before an existing file is replaced; reports a
// failed copy. `target` receives the file written.
AttachOutcome attachDocument(const std::string& chosen, const std::filesystem::path& folder,
                             std::uint32_t jobNo, bool shortNames, std::filesystem::path& target);

// After a document was attached: when the system parameter "FTP upload documents when
// attaching to job" is "Y", uploads the filed document to the FTP server of the "FTP
// upload ..." parameters in the transfer window, or warns when one of them is blank.
void uploadAttachedDocument(const std::filesystem::path& target);

}  // namespace vok::booking
