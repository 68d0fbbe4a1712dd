/*
 * Lets the operator open one of the current job's documents or attach another file to the job. The
 * job number comes from INV and the client's folder from CUSTFILE. A chosen file is opened if it
 * is the job's own, refused if the client has no folder, or otherwise attached once the operator
 * agrees. INV.EXT_DOCS is refreshed before the dialog and again at the end.
 */
#include "jobs/booking/windows/external_documents.h"

#include <filesystem>

#include "dictionary/tables/custfile.h"
#include "dictionary/tables/inv.h"
#include "jobs/booking/booking_messages.h"
#include "jobs/booking/folder_check.h"
#include "jobs/booking/job_documents.h"
#include "platform/base/text_util.h"
#include "platform/ui/document_opener.h"
#include "platform/ui/file_dialog.h"
#include "services/documents/job_documents_flag.h"
#include "services/settings/settings_access.h"

namespace vok::booking {

namespace fs = std::filesystem;

namespace {

bool shortNames() {
  std::string format = clip(GET_SYSTABLE_VALUE("External Files Naming Format"));
  // std::toupper needs a value that fits unsigned char, so the cast keeps accented characters from
  // reaching it as negative numbers. "Minimal" and "minimal" both match; a blank setting gives
  // false.
  for (char& ch : format) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return format == "MINIMAL";
}

}  // namespace

void externalDocuments() {
  const std::uint32_t jobNo = INV.JOB_NO;
  const std::string folder(CUSTFILE.DOC_DIRECTORY.clip());
  INV.EXT_DOCS = UPDATE_JOB_DOCUMENTS_FLAG(jobNo, folder);
  const std::string number = std::to_string(jobNo);
  const auto chosen = ui::askFile({"Job related files", folder,
                                   "This Job Documents|" + number +
                                       "*.*|All Files|*.*|Text Files|*.txt|Word Files|*.doc;*.docx|Excel "
                                       "Files|*.xls;*.csv"});
  if (chosen && !clip(*chosen).empty()) {
    const std::string file = chosen->substr(0, 255);
    if (isOwnDocument(file, jobNo)) {
      // Only the job's documents in the client's folder are opened, and only as a file
      // handed to the desktop's opener.
      if (!fileDirectlyIn(file, folder))
        tell("The document " + file + " is not in the client's document folder.", "Warning");
      else if (!ui::openDocument(file))
        tell("The document " + file + " could not be opened.", "Error");
    } else if (folder.empty()) {
      tell("The client has no document folder to attach documents to.", "Warning");
    } else if (askYesNo("Do you want to attach document " + file + " to this job?", "Question")) {
      fs::path target;
      if (attachDocument(file, folder, jobNo, shortNames(), target) == AttachOutcome::Attached)
        uploadAttachedDocument(target);
    }
  }
  // Runs on every path, a cancelled dialog included, because an attach may have changed the folder
  // since the first call.
  INV.EXT_DOCS = UPDATE_JOB_DOCUMENTS_FLAG(jobNo, folder);
}

}  // namespace vok::booking
