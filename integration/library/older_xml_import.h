#pragma once
// The older client XML job import (xjobgate): each file in a client's import folder
// holds one or more `job` records; every record becomes a new job with at most one
// extra leg, and the client gets a mail per job (owed with the file's jobs).
//
// As in the newer import, one file is one transaction (all its jobs or none, numbered
// from the web counter inside it), a file books only jobs of the client whose folder
// held it, every value is checked first, and the file moves to the folder's
// "processed" or "error" subfolder only after the outcome is known; a file is never
// deleted without a copy.
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "integration/library/client_xml_import.h"
#include "integration/library/file_intake.h"
#include "integration/library/import_record.h"
#include "integration/library/owed_job_mail.h"
#include "integration/library/service_email.h"
#include "platform/service/daily_log.h"

namespace vok::integration {

// One `job` record, the child elements by their names (lengths as the layout gives).
struct OlderJobRecord {
  std::string EMAIL_ADDRESS, CLIENT_CODE, JOB_DATE, TIME_READY, REFERENCE, CONTACT, COD_AMOUNT,
      OS_DESTINATION, PU_SUBURB, PU_COMPANY, PU_ADDR1, PU_ADDR2, PU_NOTES, SERVICE_CODE, ITEMS, WEIGHT, CUBIC,
      DEL_SUBURB, DEL_COMPANY, DEL_ADDR1, DEL_ADDR2, DEL_NOTES, EL_SERVICE, EL_ITEMS, EL_WEIGHT, EL_CUBIC,
      EL_SUBURB, EL_COMPANY, EL_ADDR1, EL_ADDR2, EL_NOTES;
};

// The `job` records of a parsed file: the first `job` element and its `job` siblings.
std::vector<OlderJobRecord> readOlderJobRecords(const pugi::xml_document& doc);

class OlderXmlImport {
 public:
  static constexpr const char* kServiceName = "xjobgate";

  void open();
  bool cycle(const std::function<bool()>& stopAsked = {});
  FileOutcome processFile(const ClientFolder& folder, const FoundFile& file);
  // "hh:mm:ss  " + text, one line of the daily log.
  void logLine(const std::string& text);

  std::vector<ClientFolder> folders;
  service::DailyLog log;
  ServiceEmail email;
  ServiceScreen screen;
  FileIntake intake;

 private:
  // Moves the file to the error folder and, when the file named a usable address,
  // mails it there with the reason.
  FileOutcome refuse(const ClientFolder& folder, const FoundFile& file, const std::string& why,
                     const std::string& toAddress);
  // Logs a job mail the server refused.
  JobMailTried mailTried();
  std::set<std::filesystem::path> toldNotOurs_;  // files of another layout already logged
};

}  // namespace vok::integration
