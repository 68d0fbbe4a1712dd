/*
 * Finds a job's picture files on disk and turns a listed name into a full path. The root from
 * `pictureRoot` goes into `listJobPictures`, whose result `picturePath` then checks names against.
 */
#include "jobs/subrecords/job_pictures.h"

#include <algorithm>

#include "platform/base/text_util.h"
#include "services/documents/job_file_subfolder.h"
#include "services/documents/job_files.h"
#include "services/settings/settings_access.h"

namespace vok::jobs {

std::string pictureRoot(PictureKind kind) {
  // Trailing separators are cut after this, as a "/" is added when the folder is joined; a root of
  // just "/" is kept.
  std::string root = clip(
      GET_SYSTABLE_VALUE(kind == PictureKind::Signatures ? "Job Signature Folder" : "Job Images Folder"));
  while (root.size() > 1 && (root.back() == '/' || root.back() == '\\')) root.pop_back();
  return root;
}

JobPictures listJobPictures(const std::string& root, std::uint32_t jobNo, PictureKind kind) {
  JobPictures out;
  if (root.empty()) return out;
  out.folder = root + "/" + JobFileSubfolder(jobNo);
  if (kind == PictureKind::Images) {
    out.names = documents::listJobFiles(out.folder, jobNo, ".jpg");
    return out;
  }
  // Names under 3 characters are kept without comparing, because `name.size() - 3` would wrap
  // round for them.
  for (auto& name : documents::listJobFiles(out.folder, jobNo, {}))
    if (name.size() < 3 || name.compare(name.size() - 3, 3, "txt") != 0) out.names.push_back(std::move(name));
  return out;
}

std::optional<std::string> picturePath(const JobPictures& pictures, std::string_view name) {
  if (pictures.folder.empty() || name.empty()) return std::nullopt;
  // The name must equal a listed one exactly, letter case included.
  if (std::find(pictures.names.begin(), pictures.names.end(), name) == pictures.names.end())
    return std::nullopt;
  return pictures.folder + "/" + std::string(name);
}

}  // namespace vok::jobs
