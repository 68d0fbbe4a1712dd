#pragma once
// The partner XML service (halvikxml): each cycle imports the partner's shipment files
// from one import folder, then turns queued job events into milestone files.
//
// Start: the settings are read once and checked; a wrong one is logged as an error and
// counted, and with any error the service does not start. A shipment file is checked
// (client, service, dates, numbers, a waybill already imported), then booked in one
// transaction with its pack rows, partner data rows and the two job events; the file
// moves to the processed folder after the commit, or to the error folder with a mail
// to the notification address. Towns missing from the localities are logged, never
// added. A file is copied before it is removed, and removed only when the copy is
// complete.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "integration/library/file_intake.h"
#include "integration/library/import_record.h"
#include "integration/library/qdex_file.h"
#include "integration/library/service_email.h"
#include "platform/service/daily_log.h"

namespace vok::integration {

struct PartnerSettings {
  std::string defaultAccount, defaultCity, defaultLine1, defaultLine2, defaultLine3, defaultNotify;
  std::filesystem::path importDir, exportDir, processedDir, errorDir;
  std::string logFolder;
};

class PartnerImport {
 public:
  static constexpr const char* kServiceName = "halvikxml";

  // Reads and checks the settings; false (with the errors logged) when the service
  // must not start.
  bool start();
  // The import of every settled file, then the milestone pass. False when the
  // database went away (the rest waits for the next cycle).
  bool cycle(const std::function<bool()>& stopAsked = {});
  FileOutcome processShipmentFile(const FoundFile& file);
  // The milestone pass over `INV_TRIGGERS`; false when the database went away.
  bool milestonePass();

  // "hh:mm:ss  " + text into the service's own log (XML_Server_ + date).
  void logLine(const std::string& text);

  PartnerSettings settings;
  ServiceEmail email;
  ServiceScreen screen;
  FileIntake intake;
  service::DailyLog jobLog;
  std::vector<std::string> startErrors;

 private:
  FileOutcome refuse(const FoundFile& file, const std::string& errorText, const std::string& notify);
};

}  // namespace vok::integration
