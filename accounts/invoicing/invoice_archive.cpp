/*
 * Builds each archive path as text from a root, a run date and a client code, so the same three
 * inputs lead to the same file.
 */
#include "accounts/invoicing/invoice_archive.h"

#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/report/file_name_parts.h"
#include "services/settings/folders.h"

namespace vok::invoicing {

std::string invoiceArchiveRoot() { return GET_FOLDER_NAME("PDF-Folder-Invoices"); }

std::string invoiceArchiveFolder(const std::string& root, Date runDate) {
  // The date text is yyyymmdd, so 20240307 splits at 0, 4 and 6 into YEAR_2024/MONTH_03/DAY_07.
  return root + "/YEAR_" + formatDate(runDate, "@d12").substr(0, 4) + "/MONTH_" +
         formatDate(runDate, "@d12").substr(4, 2) + "/DAY_" + formatDate(runDate, "@d12").substr(6, 2);
}

std::string invoiceArchiveFile(const std::string& root, const std::string& client, Date runDate) {
  return invoiceArchiveFolder(root, runDate) + "/" + report::safeFileNamePart(clip(client)) + "_" +
         formatDate(runDate, "@d12") + ".pdf";
}

}  // namespace vok::invoicing
