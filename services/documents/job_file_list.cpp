#include "services/documents/job_file_list.h"

#include <string>
#include <vector>

#include "dictionary/reads/inv_misc.h"
#include "platform/base/text_util.h"
#include "platform/db/database_lock.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "platform/table/row_query.h"
#include "services/documents/job_file_subfolder.h"
#include "services/documents/job_files.h"
#include "services/settings/settings_access.h"

namespace {

struct FileListKind {
  const char* folderSetting;
  const char* extension;
  const char* recordType;
};

constexpr FileListKind imageList{"Job Images Folder", ".jpg", "IMAGES"};
constexpr FileListKind signatureList{"Job Signature Folder", ".gif", "SIGNATURES"};

void fillRow(std::uint32_t jobNo, const char* recordType, const std::vector<std::string>& names) {
  INV_MISC = vok::dict::INV_MISC_Record{};
  INV_MISC.ID = 0;
  INV_MISC.JOB_NO = jobNo;
  INV_MISC.RECORD_TYPE = recordType;
  vok::Text<200>* fields[] = {&INV_MISC.DATA1,  &INV_MISC.DATA2,  &INV_MISC.DATA3,  &INV_MISC.DATA4,
                              &INV_MISC.DATA5,  &INV_MISC.DATA6,  &INV_MISC.DATA7,  &INV_MISC.DATA8,
                              &INV_MISC.DATA9,  &INV_MISC.DATA10, &INV_MISC.DATA11, &INV_MISC.DATA12,
                              &INV_MISC.DATA13, &INV_MISC.DATA14, &INV_MISC.DATA15, &INV_MISC.DATA16,
                              &INV_MISC.DATA17, &INV_MISC.DATA18, &INV_MISC.DATA19, &INV_MISC.DATA20};
  for (std::size_t i = 0; i < names.size() && i < 20; ++i) *fields[i] = names[i];
}

void updateJobFileList(std::uint32_t jobNo, const FileListKind& kind) {
  // A folder setting that cannot be read says nothing about the job's files: the row
  // the job has stays as it is.
  const auto setting = vok::services::readSystableValue(kind.folderSetting);
  if (!setting) return;
  std::string folder = vok::clip(*setting);
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  std::vector<std::string> names;
  if (!folder.empty())
    names = vok::documents::listJobFiles(folder + "/" + JobFileSubfolder(jobNo), jobNo, kind.extension);

  // Only one caller at a time replaces a given job's row of a given kind, so two device
  // messages for the same job cannot both add a row (the second would be refused by the
  // job-and-type key).
  vok::db::DatabaseLock lock("vok.inv_misc." + std::to_string(jobNo) + "." + kind.recordType + ".", 30);
  if (!lock.held()) return;
  vok::db::Work work;  // a savepoint when the caller has a transaction open
  if (!work.ok()) return;
  using Misc = vok::dict::INV_MISC_Record;
  if (work.step(vok::table::deleteWhere(vok::table::eq(&Misc::JOB_NO, jobNo) &&
                                        vok::table::eq(&Misc::RECORD_TYPE, kind.recordType))) &&
      !names.empty()) {
    bool added = false;
    if (ACCESS_INV_MISC.open() == vok::Level::Benign) {
      fillRow(jobNo, kind.recordType, names);
      added = ACCESS_INV_MISC.add() == vok::Level::Benign;
      ACCESS_INV_MISC.close();
    }
    (void)work.step(added);
  }
  // A failed list is undone; a refused commit leaves the old list, which the next call
  // writes again.
  (void)work.finish();
}

}  // namespace

void UPDATE_JOB_IMAGE_LIST(std::uint32_t jobNo) { updateJobFileList(jobNo, imageList); }
void UPDATE_JOB_SIGNATURE_LIST(std::uint32_t jobNo) { updateJobFileList(jobNo, signatureList); }
