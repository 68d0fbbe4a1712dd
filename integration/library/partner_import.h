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
//
// The desktop's window of refused files ("XML error files") runs this same import on a
// file of the error folder, with the operator's changes to five of its values. Its jobs
// differ where the desktop's import always differed: the job number is the desktop's
// (`GET_NEXT_NUMBER`, which may reuse a number given back), the customs broker is left
// blank, the driver instructions end with the contact details of the last address, the
// address rows hold the items up to the contact, the job mail always goes to the
// default address and shows no special instructions, and the log is "XML_Jobs_" + date.
// A file the desktop cannot book stays where it is and its errors go to the operator.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "integration/library/file_intake.h"
#include "integration/library/import_record.h"
#include "integration/library/owed_job_mail.h"
#include "integration/library/qdex_file.h"
#include "integration/library/service_email.h"
#include "platform/service/daily_log.h"

namespace vok::integration {

struct PartnerSettings {
  std::string defaultAccount, defaultCity, defaultLine1, defaultLine2, defaultLine3, defaultNotify;
  std::filesystem::path importDir, exportDir, processedDir, errorDir;
  std::string logFolder;
};

enum class ShipmentImporter { Service, Desktop };

// The shipment of a file, for showing it; nullopt when the file cannot be read or is
// not a job file (`problem` says why).
std::optional<QdexShipment> loadQdexShipment(const std::filesystem::path& path, std::string* problem);

// The operator's changes to a loaded file before it is booked (the desktop's window).
using ShipmentEdits = std::function<void(QdexShipment&)>;

class PartnerImport {
 public:
  // Both importers record their files under this name, so a waybill booked by one is
  // refused by the other.
  static constexpr const char* kServiceName = "halvikxml";

  explicit PartnerImport(ShipmentImporter importer = ShipmentImporter::Service) : importer_(importer) {}

  // Reads and checks the settings; false (with the errors logged) when the service
  // must not start.
  bool start();
  // Reads the settings and the e-mail set-up and checks them in order; the text of
  // each failed check (none: the import may run). The log is pointed at its folder.
  std::vector<std::string> readSettings();
  // Creates the log folder and today's file; false when the folder cannot be made.
  bool openJobLog();
  // The import of every settled file, then the milestone pass. False when the
  // database went away (the rest waits for the next cycle).
  bool cycle(const std::function<bool()>& stopAsked = {});
  // Reads, checks and books one file, then moves it (the desktop's import moves only a
  // booked file). `edits` change the loaded values before the checks.
  FileOutcome processShipmentFile(const FoundFile& file, const ShipmentEdits& edits = {});
  // The milestone pass over `INV_TRIGGERS`; false when the database went away.
  bool milestonePass();

  // "hh:mm:ss  " + text into the service's own log (XML_Server_ + date), its control
  // characters escaped: one call, one line.
  void logLine(const std::string& text);
  // The same for an entry the program put together of several lines (`escapedLines`).
  void logLines(const std::string& text);

  PartnerSettings settings;
  ServiceEmail email;
  ServiceScreen screen;
  FileIntake intake;
  service::DailyLog jobLog;
  std::vector<std::string> startErrors;
  // Of the last file: its job (0: none) and, when it was not booked, why.
  std::uint32_t lastJobNo = 0;
  std::string lastErrors;

 private:
  FileOutcome refuse(const FoundFile& file, const std::string& errorText, const std::string& notify);
  bool desktop() const { return importer_ == ShipmentImporter::Desktop; }
  // Logs a job mail the server refused.
  JobMailTried mailTried();

  ShipmentImporter importer_;
};

}  // namespace vok::integration
