#pragma once
// The picture files of a job that the image and signature viewers list: the job's
// files in its sub-folder (`JobFileSubfolder`) of the folder named by the setting "Job
// Signature Folder" or "Job Images Folder". A file belongs to the job only when its
// name starts with the job number and the next character is not a digit, so job 99
// never lists job 990's files. Signatures are every file of the job except those whose
// name ends in "txt"; images are the job's ".jpg" files.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vok::jobs {

enum class PictureKind { Signatures, Images };

struct JobPictures {
  std::string folder;  // root + "/" + sub-folder; empty when the root setting is blank
  std::vector<std::string> names;
};

// The root folder from its setting, without trailing separators.
std::string pictureRoot(PictureKind kind);

// The job's pictures under `root` (listed in name order; a missing folder lists none).
JobPictures listJobPictures(const std::string& root, std::uint32_t jobNo, PictureKind kind);

// The full path of `name` when it is one of the listed files of `pictures`; nullopt
// for any other name, so a name from outside never reaches beyond the job's folder.
std::optional<std::string> picturePath(const JobPictures& pictures, std::string_view name);

}  // namespace vok::jobs
