/*
 * Lists the folder afresh on each call; the empty extension lets a job file of any type count.
 */
#include "services/documents/job_documents_flag.h"

#include "platform/base/text_util.h"
#include "services/documents/job_files.h"

std::string UPDATE_JOB_DOCUMENTS_FLAG(std::uint32_t jobNo, std::string_view folder) {
  const std::string path = vok::clip(folder);
  if (path.empty()) return " ";
  return vok::documents::listJobFiles(path, jobNo, "").empty() ? " " : "Y";
}
