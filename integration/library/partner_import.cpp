/*
 * Books shipments from XML files as jobs and writes milestone files for queued job events.
 * readSettings loads the settings and start refuses to go on when one is unusable; cycle then
 * settles owed mails, takes the files that are ready and last works through the events. A file is
 * checked in full before its transaction opens. The job, its rows, the record of the file and the
 * owed mail commit together, and the file is moved after that. Records such as INV are shared, so
 * they are cleared before use. The desktop runs the same code with its own settings, mail and log.
 */
#include "integration/library/partner_import.h"

#include <cstdio>
#include <optional>

#include "dictionary/library/glo.h"
#include "dictionary/reads/custfile.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_misc.h"
#include "dictionary/tables/inv_packid.h"
#include "dictionary/tables/inv_triggers.h"
#include "dictionary/tables/locfile.h"
#include "dictionary/tables/service.h"
#include "integration/library/field_values.h"
#include "integration/library/job_events.h"
#include "integration/library/job_file_layout.h"
#include "integration/library/job_mail_text.h"
#include "integration/library/log_writer.h"
#include "integration/library/milestone_files.h"
#include "integration/library/owed_job_mail.h"
#include "integration/library/xml_file.h"
#include "jobs/rules/job_events.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "platform/table/row_read.h"
#include "services/mail/email_send.h"
#include "services/mail/email_setup.h"
#include "services/settings/counters.h"
#include "services/settings/folders.h"
#include "services/settings/settings_access.h"

namespace vok::integration {

namespace fs = std::filesystem;

namespace {

std::string cutPartner(const std::string& s, std::size_t n) { return std::string(utf8Cut(s, n)); }

// Whether a row of `table` holds `value` in `key`; nullopt when the database failed.
std::optional<bool> exists(table::FileAccess& table, table::KeyId key, const std::string& value,
                           db::DbError* error = nullptr) {
  // A failed read is kept apart from a row that is not there. The error is taken from this
  // thread's connection, so the caller can let the file wait instead of calling its value invalid.
  const table::RowRead found = table::rowExists(table, key, {value});
  if (found.failed) {
    if (error) *error = db::Connection::forThread().lastError();
    return std::nullopt;
  }
  return found.found;
}

// "yyyymmddhhmm", perhaps with a 12-hour mark after it: the date and time; nullopt when
// the text is not blank and not a real date and time.
std::optional<std::pair<Date, Time>> readStamp(const std::string& text) {
  // A blank text is no error: it gives a default date and time, so a file may leave the stamp out.
  if (text.empty()) return std::pair<Date, Time>{};
  const std::optional<TimeAndMark> split = splitHalfDay(text);
  // The length is tested without the mark, but the time below is read from the ninth character to
  // the end with the mark still on it. "202403051430" splits into "20240305" and "1430".
  if (!split || split->time.size() != 12) return std::nullopt;
  const auto d = readCompactDate(text.substr(0, 8));
  const auto t = readCompactTime(text.substr(8));
  if (!d || !t) return std::nullopt;
  return std::pair{*d, *t};
}

// The month picks its name from the table, so the date must be a real one with a month from 1 to
// 12. 5 March 2024 gives "5 Mar 2024".
std::string threeLetterDate(Date d) {
  static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char b[32];
  std::snprintf(b, sizeof b, "%d %s %04d", d.day(), months[d.month() - 1], d.year());
  return b;
}

// The desktop's driver instructions: the special instructions, then each contact
// detail of the last address that is not blank, on a line of its own.
std::string instructionsWithContact(const QdexShipment& s) {
  std::string text = s.header.SPECIALINSTRUCTIONS;
  if (s.addresses.empty()) return text;
  const QdexAddress& a = s.addresses.back();
  const std::pair<const char*, const std::string*> details[] = {{"Phone: ", &a.ADDRESSPHONE},
                                                                {"Contact: ", &a.ADDRESSCONTACT},
                                                                {"Fax: ", &a.ADDRESSFAX},
                                                                {"Email: ", &a.ADDRESSEMAIL}};
  for (const auto& [label, value] : details) {
    if (value->empty()) continue;
    // The break goes in only when something stands before it, so blank instructions do not begin
    // with an empty line.
    if (!clip(text).empty()) text += "\r\n";
    text += label + *value;
  }
  return text;
}

// What the checks of one file gather before anything is booked: the error text with its count, the
// parsed values, and the address for the mails. A database failure is held apart from the errors
// because it makes the file wait, while an error gets it refused.
struct CheckedShipment {
  std::string errorText;
  int errors = 0;
  std::string notify;
  bool clientFound = false;
  std::pair<Date, Time> pickup, delivery;
  Decimal weight, volume;
  long long pieces = 0;
  // One entry for each measurement, in the order of the file, so an index here is also an index
  // into the shipment's measurements. A figure that cannot be read keeps its default, and the
  // error counted for it stops the booking.
  struct Measure {
    long long pieces = 0;
    Decimal weight, volume, length, width, height;
  };
  std::vector<Measure> measures;
  db::DbError dbError;
  bool databaseAway = false;
  // The count decides whether the file is refused and the text tells why, so the two must change
  // together.
  void invalid(const std::string& value, const char* tag) {
    ++errors;
    errorText += invalidValueLine(value, tag);
  }
};

}  // namespace

// Reads and parses a file without booking or moving it. The size limit and the parser are those of
// processShipmentFile, so both take the same files as readable. A null result leaves its reason in
// problem, if the caller passed one.
std::optional<QdexShipment> loadQdexShipment(const fs::path& path, std::string* problem) {
  bool tooLarge = false;
  const auto bytes = readWholeFile(path, kMaxJobFileBytes, &tooLarge);
  if (!bytes) {
    if (problem)
      *problem = tooLarge ? "The file is larger than the import takes." : "The file cannot be read.";
    return std::nullopt;
  }
  XmlFile xml;
  parseJobXml(*bytes, xml);
  if (!xml.ok()) {
    if (problem) *problem = "The file cannot be read: " + xml.problem + ".";
    return std::nullopt;
  }
  return readQdexShipment(xml.doc);
}

// Control characters are escaped, so a file name or a value from a file cannot begin a log line of
// its own. The result of the append is dropped: a log that cannot be written does not stop the
// import.
void PartnerImport::logLine(const std::string& text) {
  (void)jobLog.appendLine(hhmmss(Time::now()) + "  " + escapeControls(text), 1000);
}

// For texts made of several lines, such as a list of errors, whose line breaks are to stay.
void PartnerImport::logLines(const std::string& text) {
  (void)jobLog.appendLine(hhmmss(Time::now()) + "  " + escapedLines(text), 1000);
}

// Fills email, settings and jobLog anew and returns one text for each test that failed; an empty
// list means the import may run. It does not stop at the first error, so the operator sees the
// whole list at once.
std::vector<std::string> PartnerImport::readSettings() {
  if (desktop()) {
    // The desktop's own e-mail settings, as every desktop window sends with them.
    EMAIL_SETUP();
    email = ServiceEmail{};
    email.server = clip(GLO.EMAILSERVER.view());
    email.port = GLO.EMAILPORT;
    email.sender = clip(GLO.EMAILFROM.view());
    email.senderSettingBlank = email.sender.empty();
  } else {
    email = SetupServiceEmail();
  }
  PartnerSettings& s = settings;
  // Values are trimmed and cut as they are read, so the account tested below is the very text that
  // a job without a client is booked on.
  auto value = [](const char* name, std::size_t width) {
    return cutPartner(clip(GET_SYSTABLE_VALUE(name)), width);
  };
  s.defaultAccount = value("QDEX-XML Default Pickup Account", 10);
  s.defaultCity = value("QDEX-XML Default Pickup City/Town", 20);
  s.defaultLine1 = value("QDEX-XML Default Pickup Detail Line 1", 30);
  s.defaultLine2 = value("QDEX-XML Default Pickup Detail Line 2", 30);
  s.defaultLine3 = value("QDEX-XML Default Pickup Detail Line 3", 30);
  s.defaultNotify = value("QDEX-XML Default Email Address for Notification", 255);
  s.importDir = value("QDEX-XML Default IMPORT Directory", 255);
  // The desktop writes no milestone files: its export folder is none of its business.
  if (!desktop()) s.exportDir = value("QDEX-XML Default EXPORT Directory", 255);
  s.processedDir = value("QDEX-XML Default PROCESSED Directory", 255);
  s.errorDir = value("QDEX-XML Default ERROR Directory", 255);

  std::vector<std::string> errors;
  auto error = [&](const std::string& text) { errors.push_back(text); };
  // A look-up that fails counts as not found here, so the import does not start on an account or
  // town that could not be tested.
  if (!exists(ACCESS_CUSTFILE, dict::CUSTFILE_Record::CODE_KEY, s.defaultAccount).value_or(false))
    error(
        "Default Pickup account for QDEX XML job import is not valid. You must enter a valid client code in "
        "the "
        "System Parameters table for the parameter \"QDEX-XML Default Pickup Account\"");
  if (!exists(ACCESS_LOCFILE, dict::LOCFILE_Record::LOC_KEY, s.defaultCity).value_or(false)) {
    const std::string town = desktop() ? std::string() : " \"" + s.defaultCity + "\"";
    error("Default Pickup City/Town" + town +
          " for QDEX XML job import is not valid. You must enter a valid City/Town in the System "
          "Parameters table "
          "for the parameter \"QDEX-XML Default Pickup City/Town\"");
  }
  // A blank folder gets its own message and is not passed to the existence check, so a folder
  // yields one error at most.
  auto folder = [&](const fs::path& dir, const char* blank, const char* cannot) {
    if (dir.empty())
      error(blank);
    else if (!CHECK_DIRECTORY_EXISTENCE(dir.string()))
      error(cannot);
  };
  folder(s.importDir, "You must specify the directory where the QDEX XML files will be found.",
         "Import directory cannot be created. Please create manually or change parameter and try again");
  if (!desktop())
    folder(s.exportDir, "You must specify the directory where the QDEX XML files will be found.",
           "Export directory cannot be created. Please create manually or change parameter and try again");
  folder(s.processedDir,
         "You must specify the directory where the QDEX XML files will be exported to after processing.",
         "Directory to save processed files cannot be created. Please create manually or change parameter "
         "and try "
         "again");
  folder(s.errorDir, "You must specify the directory where QDEX XML files containing errors will be placed.",
         "Error directory cannot be created. Please create manually or change parameter and try again");
  if (email.senderSettingBlank)
    error("The System Parameter \"SmtpSenderAddress\" must contain the email address emails will be send by");

  s.logFolder = GET_FOLDER_NAME("XML Jobs Log Folder");
  // The log is set up even when errors were found, because start writes those errors to it. The
  // desktop and the service use different file names and so keep separate logs.
  jobLog = service::DailyLog(s.logFolder, desktop() ? "XML_Jobs_" : "XML_Server_", service::LogDate::Dashed,
                             ".log");
  return errors;
}

// Needs readSettings to have run, which sets both the folder and the log. On false the file name
// on the screen stays as it was.
bool PartnerImport::openJobLog() {
  if (!CHECK_DIRECTORY_EXISTENCE(settings.logFolder)) return false;
  screen.logFileName = jobLog.prepare();
  return true;
}

// Must succeed before the first cycle, which relies on the settings read here. False means a
// setting is unusable, and the texts stay in startErrors. A log folder that cannot be had does not
// stop the import; it is shown in the status instead.
bool PartnerImport::start() {
  startErrors = readSettings();
  // Asked before the errors are logged, since the log lines go into this folder.
  const bool logFolderOk = CHECK_DIRECTORY_EXISTENCE(settings.logFolder) != 0;
  for (const std::string& e : startErrors) logLine("Error: " + e);
  if (!startErrors.empty()) {
    // readSettings can return seven errors at most (account, town, four folders, sender), so two
    // characters and the closing null fit well.
    char count[8];
    std::snprintf(count, sizeof count, "%2d", static_cast<int>(startErrors.size()));
    logLine(std::string("Warning: There are ") + count +
            " critical errors. Please fix System variables and try again.");
    return false;
  }
  const PartnerSettings& s = settings;
  // These are the folders the import itself puts files into. The import folder is left out,
  // because the files there are written by others.
  for (const fs::path& dir : {s.processedDir, s.errorDir, s.exportDir}) removeStaleParts(dir);
  screen.status = "Waiting for time loop ...";
  if (logFolderOk)
    screen.logFileName = jobLog.prepare();
  else
    screen.status = "Could not create folder for Log files \"" + s.logFolder +
                    "\". Please stop this program, create manually and restart.";
  screen.limit = 2000;
  logLine("halvikxml Started");
  return true;
}

// The callback holds a pointer to this import, which must therefore outlive the work or the pass
// it is given to. Mails that went out leave no line; a failure does.
JobMailTried PartnerImport::mailTried() {
  return [this](const JobMail& m, const mail::SendResult& sent) {
    if (!sent) logLine("The e-mail to " + m.to + " could not be sent: " + mail::describeFailure(sent));
  };
}

// One pass over mails, files and events. False when a file has to wait or the database went away
// during the events. A stop asked for gives true, because nothing has failed.
bool PartnerImport::cycle(const std::function<bool()>& stopAsked) {
  // Asked anew in each cycle, as the log is a daily one and its name may have changed since the
  // last.
  screen.logFileName = jobLog.pathFor();
  // What an earlier cycle, or a copy (or the desktop) that stopped, owes goes first.
  if (const services::OwedPass owed = settleJobMails(mailTried()); owed.failed)
    logLine("The job mails owed cannot be read: " + owed.error.describe());
  std::vector<std::string> waiting;
  for (const FoundFile& file : intake.settledFiles(settings.importDir, &waiting)) {
    // Asked between files and not within one, so a file once begun is carried through to its
    // outcome.
    if (stopAsked && stopAsked()) return true;
    screen.putInFront(slashDate(Date::today()) + " " + hhmmss(Time::now()) + ": " + file.name + "\r\n");
    // Waiting means that something all files need is missing, such as the database, so the pass
    // ends here. Skipped concerns this file alone and lets the next one have its turn.
    if (processShipmentFile(file) == FileOutcome::Waiting) return false;
  }
  for (const std::string& name : waiting) logLine("Waiting for " + name + " to be written completely");
  if (stopAsked && stopAsked()) return true;
  const bool ok = milestonePass();
  screen.status = "Waiting for next processing cycle ... last cycle " + hhmm(Time::now()) + "  " +
                  threeLetterDate(Date::today());
  return ok;
}

// Settles a file that cannot be booked. For the service the move comes first and the mail second:
// if the move fails, the file is refused again in the next cycle, and a mail sent now would be
// repeated with each try. The result is then Skipped, not Refused. The desktop's file is neither
// moved nor mailed about here.
FileOutcome PartnerImport::refuse(const FoundFile& file, const std::string& errorText,
                                  const std::string& notify) {
  if (desktop()) {
    // The operator's file stays in the error folder; the window shows why.
    lastErrors = errorText;
    logLines("File " + file.name + " was not booked:\r\n" + errorText);
    return FileOutcome::Refused;
  }
  std::string problem;
  const auto target = moveIntoFolder(file.path, settings.errorDir, &problem);
  if (!target) {
    logLine("The file " + file.name + " could not be moved to the error folder: " + problem +
            "; it is tried again next cycle");
    return FileOutcome::Skipped;
  }
  logLines("File " + escapeControls(file.name) + " moved to " + escapeControls(target->string()) + ":\r\n" +
           errorText);
  // Without an address there is nobody to tell, but the file has been moved and logged, so it
  // still counts as refused.
  if (notify.empty()) return FileOutcome::Refused;
  const std::string text = "The following errors were found in file: " + escapeControls(file.name) +
                           "\r\n\r\n" + errorText + "\r\n\r\nThis file has been moved to \"" +
                           target->string() + "\"\r\n\r\nEdit the file to fix the errors and move it to \"" +
                           settings.importDir.string() + "\" if you want the system to reprocess it.";
  // Sent at once and not owed, as there is no job transaction to record it in. A failure is logged
  // and does not change the outcome.
  const auto sent =
      EMAIL_SEND_AUTO(email.server, std::to_string(email.port), email.sender, notify,
                      "QDEX XML file \"" + file.name + "\" contains invalid data", "", "", "", text);
  if (!sent) logLine("The e-mail to " + notify + " could not be sent: " + mail::describeFailure(sent));
  return FileOutcome::Refused;
}

// Takes one file from its name to a booked job. Refused means the file was turned down, Skipped
// that it stays and the pass goes on, and Waiting that it stays and the pass ends. A file that was
// imported before returns the outcome that settleIfImportedBefore decides on.
FileOutcome PartnerImport::processShipmentFile(const FoundFile& file, const ShipmentEdits& edits) {
  // Cleared first, so after a refusal or a wait the caller does not see the job number or the
  // errors of an earlier file.
  lastJobNo = 0;
  lastErrors.clear();
  if (const std::optional<std::string> why = refusedName(file.name)) {
    logLine("The file " + file.name + " is refused for its name");
    return refuse(file, *why, settings.defaultNotify);
  }
  bool tooLarge = false;
  const auto bytes = readWholeFile(file.path, kMaxJobFileBytes, &tooLarge);
  if (!bytes) {
    // A file that is too large will not get better by waiting and is refused. One that cannot be
    // read may be readable later, so it stays where it is.
    if (tooLarge)
      return refuse(file, "The file is larger than the import takes.\r\n", settings.defaultNotify);
    logLine("The file " + file.name + " cannot be read; it is tried again next cycle");
    lastErrors = "The file cannot be read.";
    return FileOutcome::Skipped;
  }
  // Taken over the bytes of the file, before any edits, so one changed character gives another
  // hash. It serves the check for a repeat, the record of the import and the name of the owed
  // mail.
  const std::string hash = sha256Hex(*bytes);
  // A stop after the commit but before the move leaves a booked file in the import folder. It must
  // be recognised here, ahead of the waybill test, which would refuse it as a duplicate.
  if (const auto before = settleIfImportedBefore(kServiceName, file.name, file.path, settings.processedDir,
                                                 hash, [&](const std::string& line) { logLine(line); }))
    return *before;
  XmlFile xml;
  parseJobXml(*bytes, xml);
  if (!xml.ok()) {
    // An upload that broke off shows as XML that is not well formed, so just that problem is given
    // time, and just while the file is within its grace. Other problems are refused at once.
    if (xml.notWellFormed && !desktop() && intake.withinGrace(file)) {
      // Perhaps an upload that paused: it stays and is looked at again.
      logLine("The file " + file.name + " is not complete yet (" + xml.problem + "); it waits");
      return FileOutcome::Skipped;
    }
    return refuse(file, "The file cannot be read: " + xml.problem + ".\r\n", settings.defaultNotify);
  }
  QdexShipment s = readQdexShipment(xml.doc);
  // Applied before the checks, so edited values have to pass the same tests as those from the
  // file.
  if (edits) edits(s);
  const QdexHeader& h = s.header;

  // CheckShipmentValues: every failed test is one line of the error text.
  CheckedShipment c;
  // Look-ups and the job use the client in capitals, while error lines and the name of the
  // notification setting take it as written in the file.
  const std::string client = upper(h.CLIENT);
  c.notify = settings.defaultNotify;
  // The checks go on after a failure; the verdict comes after the last of them.
  auto dbFailed = [&](const db::DbError& e) {
    c.databaseAway = true;
    c.dbError = e;
  };
  // A blank client is no error: the job is then booked on the default account with the default
  // pickup address.
  if (!client.empty()) {
    db::DbError e;
    const auto found = exists(ACCESS_CUSTFILE, dict::CUSTFILE_Record::CODE_KEY, cutPartner(client, 10), &e);
    if (!found) dbFailed(e);
    c.clientFound = found.value_or(false);
    // A failed look-up comes this way too, but the line it adds is not used, because databaseAway
    // is tested before the error count.
    if (!c.clientFound) {
      c.invalid(h.CLIENT, "Client");
    } else if (!desktop()) {  // the desktop's mails all go to the default address
      // The client's own address replaces the default for both the refusal mail and the job mail.
      // A missing or blank setting leaves the default in place.
      const SystableRead r =
          readSystableRow(cutPartner("QDEX-XML Email Notification For Account " + h.CLIENT, 50));
      if (r.found && !r.value.empty()) c.notify = r.value;
    }
  }
  {
    db::DbError e;
    const auto found = exists(ACCESS_SERVICE, dict::SERVICE_Record::BY_SERVICE, upper(h.SERVICECODE), &e);
    if (!found) dbFailed(e);
    if (!found.value_or(false)) c.invalid(h.SERVICECODE, "ServiceCode");
  }
  if (!s.addresses.empty()) {
    const std::string city = upper(s.addresses.back().ADDRESSCITY);
    db::DbError e;
    const auto found = exists(ACCESS_LOCFILE, dict::LOCFILE_Record::LOC_KEY, cutPartner(city, 30), &e);
    if (!found) dbFailed(e);
    // An unknown town is logged, not added: the job keeps the town as written and the
    // milestone files give its codes blank.
    if (found && !*found) logLine("Town \"" + city + "\" of " + file.name + " is not in the localities");
  }
  if (auto p = readStamp(h.PICKUPDATETIME))
    c.pickup = *p;
  else
    c.invalid(h.PICKUPDATETIME, "PickupDateTime");
  if (auto d = readStamp(h.DELIVERYDATETIME))
    c.delivery = *d;
  else
    c.invalid(h.DELIVERYDATETIME, "DeliveryDateTime");
  for (const QdexMeasurements& m : s.measurements) {
    CheckedShipment::Measure v;
    // readQuantity words its own reason, so count and text are raised here and not through
    // invalid. The loop goes on after a bad figure, so the sender learns of all of them from one
    // refusal.
    auto number = [&](const std::string& text, int digits, int places, const char* tag, Decimal& into) {
      std::string why;
      if (auto n = readQuantity(text, digits, places, tag, why)) {
        into = *n;
      } else {
        ++c.errors;
        c.errorText += why;
      }
    };
    number(m.TOTALGROSSWEIGHT, 7, 1, "TotalGrossWeight", v.weight);
    number(m.TOTALVOLUME, 7, 3, "TotalVolume", v.volume);
    number(m.LENGTH, 7, 2, "Length", v.length);
    number(m.WIDTH, 7, 2, "Width", v.width);
    number(m.HEIGHT, 7, 2, "Height", v.height);
    // The upper limit is the largest value of the signed 16-bit count that the pack and the job
    // store.
    if (auto n = readWhole(m.TOTALPIECES, 0, 32767))
      v.pieces = *n;
    else
      c.invalid(m.TOTALPIECES, "TotalPieces");
    c.weight += v.weight;
    c.volume += v.volume;
    c.pieces += v.pieces;
    c.measures.push_back(v);
  }
  // Pieces that fit one by one can add up to too many: two measurements of 20000 give 40000, more
  // than the 16-bit count of the job can hold.
  if (c.pieces > 32767) c.invalid(std::to_string(c.pieces), "TotalPieces");
  // The sums go into the job's own weight and volume, so they are held to the same limits as the
  // single figures.
  if (!readNumber(c.weight.toString(), 7, 1)) c.invalid(c.weight.toString(), "TotalGrossWeight");
  if (!readNumber(c.volume.toString(), 7, 3)) c.invalid(c.volume.toString(), "TotalVolume");
  // A file that was changed after its import has another hash and passes the earlier check; its
  // waybill still gives it away. A blank waybill is not looked up, or files without one would
  // count as repeats of each other.
  if (!h.HAWB.empty()) {
    db::DbError e;
    if (auto earlier = findImportedWaybill(kServiceName, h.HAWB, &e)) {
      ++c.errors;
      c.errorText += "Waybill \"" + h.HAWB + "\" was imported before (job " +
                     std::to_string(earlier->firstJobNo) + "); it is not booked again.\r\n";
    } else if (e.failed()) {
      dbFailed(e);
    }
  }
  // Must stand before the error count. A failed look-up has added lines that call a perhaps
  // correct value invalid, and the file would go to the error folder because of them.
  if (c.databaseAway) {
    logLine("Database error, " + file.name + " waits for the next cycle: " + c.dbError.describe());
    lastErrors = c.dbError.describe();
    return FileOutcome::Waiting;
  }
  if (c.errors > 0) return refuse(file, c.errorText, c.notify);

  // CreateJobFromShipment, in one transaction with the record of the file.
  const Date today = Date::today();
  // Read once, so the creation time and the ready time of the job are the same.
  const Time now = Time::now();
  std::string failedWhat;
  db::DbError failure;
  std::uint32_t jobNo = 0;
  std::string t, logged;  // the job's mail, and as the log shows it
  {
    // The job and all that belongs to it are written under this one work. The block ends before
    // the file is moved or refused, so the file follows a result that is already settled.
    db::Work tx;
    if (!tx.ok()) {
      logLine("Start transaction failed; " + file.name + " waits for the next cycle");
      lastErrors = tx.failure().error.describe();
      return FileOutcome::Waiting;
    }
    jobNo = desktop() ? GET_NEXT_NUMBER("INV") : GetNextCounterNumber("INV");
    // Nothing of the job has been written yet, so the file can simply stay for the next cycle.
    if (jobNo == 0) {
      logLine("No job number could be had; " + file.name + " waits for the next cycle");
      lastErrors = "No job number could be had.";
      return FileOutcome::Waiting;
    }
    // INV is the shared record that ACCESS_INV.add writes below. It is cleared first, or fields
    // not set here would keep values of an earlier job.
    INV = {};
    INV.JOB_NO = jobNo;
    INV.BOOKED_VIA = "X";
    INV.BOOKED_BY = "QDEX";
    INV.DATE_CREATED = today;
    INV.TIME_CREATED = now;
    INV.TO_ACTION = "D";
    if (!client.empty()) {
      INV.CLIENT_CODE = client;
      // The client's own address is the pickup to begin with; an address of type SH in the file
      // replaces it further down.
      dict::CUSTFILE_Record pickup;
      if (dict::readRow(pickup, cutPartner(client, 10)).found) {
        INV.FR_LOC = upper(pickup.PU_LOC.clip());
        INV.FR_DET1 = upper(pickup.NAME.clip());
        INV.FR_DET2 = upper(pickup.OP_ADDR1.clip());
        INV.FR_DET3 = upper(pickup.OP_ADDR2.clip());
        INV.FR_DET4 = upper(pickup.OP_ADDR3.clip());
      }
    } else {
      INV.CLIENT_CODE = settings.defaultAccount;
      INV.FR_LOC = upper(settings.defaultCity);
      INV.FR_DET1 = upper(settings.defaultLine1);
      INV.FR_DET2 = upper(settings.defaultLine2);
      INV.FR_DET3 = upper(settings.defaultLine3);
    }
    INV.SERVICE = upper(h.SERVICECODE);
    INV.REFERENCE = h.CUSTOMERREFNO;
    INV.DRIVER_INSTR = cutPartner(desktop() ? instructionsWithContact(s) : h.SPECIALINSTRUCTIONS, 254);
    INV.SERVICE_TYPE = s.terms.INCOTERM;
    INV.JOB_DATE = today;
    INV.TIME_READY = now;
    INV.PUP_REQ_DATE = c.pickup.first;
    INV.PUP_REQ_TIME = c.pickup.second;
    INV.DEL_REQ_DATE = c.delivery.first;
    INV.DEL_REQ_TIME = c.delivery.second;
    // A file with one address need not give its type: unless it is SH, it is taken as the
    // delivery.
    const bool single = s.addresses.size() == 1;
    for (const QdexAddress& a : s.addresses) {
      const std::string type = upper(a.ADDRESSTYPE);
      // The job has one line for the second and third names. "Dock 4" and "Gate B" become "DOCK 4
      // [+]", where the mark tells that a name was left out; the address rows below keep it. The
      // cut to 26 leaves room for the mark's four characters within 30. A third name without a
      // second takes the line itself.
      std::string second = upper(a.ADDRESSNAME2);
      if (!a.ADDRESSNAME3.empty())
        second = second.empty() ? upper(a.ADDRESSNAME3) : cutPartner(second, 26) + " [+]";
      if (type == "SH") {
        INV.FR_LOC = upper(a.ADDRESSCITY);
        INV.FR_DET1 = upper(a.ADDRESSNAME1);
        INV.FR_DET2 = second;
        INV.FR_DET3 = upper(a.ADDRESSLINE1);
        INV.FR_DET4 = upper(a.ADDRESSLINE2);
      } else if (type == "ST" || single) {
        INV.TO_LOC = upper(a.ADDRESSCITY);
        INV.TO_DET1 = upper(a.ADDRESSNAME1);
        INV.TO_DET2 = second;
        INV.TO_DET3 = upper(a.ADDRESSLINE1);
        INV.TO_DET4 = upper(a.ADDRESSLINE2);
      }
    }
    if (!s.addresses.empty()) {
      INV.CONTACT = upper(s.addresses.back().ADDRESSCONTACT);
      // One address at most: the job's later mails never go to a list a file made up.
      const std::string address = oneMailAddress(s.addresses.back().ADDRESSEMAIL);
      // An address that is too long is dropped whole, because a cut one would be a different
      // address.
      INV.CLIENT_EMAIL_ADDR = address.size() <= 59 ? address : std::string();
    }
    INV.CUSTOM_CLEARED_BY = desktop() ? "" : "VTL";
    // The cast loses nothing, as totals above 32767 were refused before the transaction began.
    INV.ITEMS = static_cast<std::int16_t>(c.pieces);
    INV.WEIGHT = c.weight;
    INV.CUBIC = c.volume;
    // Keeps the first failure, which is the cause; later ones may just follow from it. A filled
    // failedWhat also makes the steps below pass over their work and in the end prevents the
    // commit.
    auto fail = [&](const char* what, const db::DbError& e) {
      if (failedWhat.empty()) {
        failedWhat = what;
        failure = e;
      }
    };
    if (!s.terms.INCOTERM.empty()) {
      db::Statement st;  // a type already there is fine
      if (!st.run("INSERT IGNORE INTO servtype (DESCRIPTION) VALUES (?)", {cutPartner(s.terms.INCOTERM, 30)}))
        fail("servtype", st.error());
    }
    if (ACCESS_INV.add() != 0) fail("inv", ACCESS_INV.dbError());
    for (std::size_t i = 0; i < s.packs.size() && failedWhat.empty(); ++i) {
      INV_PACKID = {};
      INV_PACKID.JOB_NO = jobNo;
      INV_PACKID.PACK_ID = s.packs[i].PACK_ID;
      INV_PACKID.EDI = cutPartner(s.packs[i].EDI, 30);
      // Packs and measurements are matched by position: the second pack takes the second
      // measurement. A pack beyond the last measurement is stored without figures, and a
      // measurement beyond the last pack counts in the job's totals alone.
      if (i < c.measures.size()) {
        const auto& m = c.measures[i];
        const QdexMeasurements& raw = s.measurements[i];
        INV_PACKID.ITEMS = static_cast<std::int16_t>(m.pieces);
        INV_PACKID.WEIGHT = m.weight;
        INV_PACKID.CUBIC = m.volume;
        INV_PACKID.LENGTH = m.length;
        INV_PACKID.WIDTH = m.width;
        INV_PACKID.HEIGHT = m.height;
        INV_PACKID.LENGTH_UOM = raw.LENGTHUOM;
        INV_PACKID.WIDTH_UOM = raw.WIDTHUOM;
        INV_PACKID.HEIGHT_UOM = raw.HEIGHTUOM;
      }
      if (ACCESS_INV_PACKID.add() != 0) fail("inv_packid", ACCESS_INV_PACKID.dbError());
    }
    // Writes one row of up to twenty texts, the first in DATA1, the second in DATA2 and so on,
    // with each cut to 200. It does nothing once an earlier step has failed.
    auto misc = [&](const std::string& type, const std::vector<std::string>& items) {
      if (!failedWhat.empty()) return;
      INV_MISC = {};
      INV_MISC.JOB_NO = jobNo;
      INV_MISC.RECORD_TYPE = type;
      vok::Text<200>* data[] = {&INV_MISC.DATA1,  &INV_MISC.DATA2,  &INV_MISC.DATA3,  &INV_MISC.DATA4,
                                &INV_MISC.DATA5,  &INV_MISC.DATA6,  &INV_MISC.DATA7,  &INV_MISC.DATA8,
                                &INV_MISC.DATA9,  &INV_MISC.DATA10, &INV_MISC.DATA11, &INV_MISC.DATA12,
                                &INV_MISC.DATA13, &INV_MISC.DATA14, &INV_MISC.DATA15, &INV_MISC.DATA16,
                                &INV_MISC.DATA17, &INV_MISC.DATA18, &INV_MISC.DATA19, &INV_MISC.DATA20};
      for (std::size_t i = 0; i < items.size() && i < 20; ++i) *data[i] = cutPartner(items[i], 200);
      if (ACCESS_INV_MISC.add() != 0) fail("inv_misc", ACCESS_INV_MISC.dbError());
    };
    // Stored as the file wrote them: the delivery time here is the raw text, not the date and time
    // parsed from it.
    misc("QDEX", {"IncoTerm=" + s.terms.INCOTERM, "IncoTermPlace=" + s.terms.INCOTERMPLACE,
                  "DeliveryDateTime=" + h.DELIVERYDATETIME, "ReqNumberTrucks=" + h.REQNUMBERTRUCKS,
                  "SpecialInstructions=" + h.SPECIALINSTRUCTIONS});
    bool haveSt = false, haveSh = false;
    for (const QdexAddress& a : s.addresses) {
      const std::string type = upper(a.ADDRESSTYPE);
      std::string rowType;
      if (type == "ST" || single) {
        if (haveSt) continue;  // one row per kind: the first address of the kind
        haveSt = true;
        rowType = "QDEX-ST";
      } else if (type == "SH") {
        if (haveSh) continue;
        haveSh = true;
        rowType = "QDEX-SH";
      } else {
        continue;
      }
      // The position decides the field: AddressId lands in DATA1 and AddressContact in DATA10. An
      // item put in between would shift those after it, so new ones belong at the end.
      std::vector<std::string> items{
          "AddressId=" + a.ADDRESSID,           "AddressName1=" + a.ADDRESSNAME1,
          "AddressName2=" + a.ADDRESSNAME2,     "AddressName3=" + a.ADDRESSNAME3,
          "AddressLine1=" + a.ADDRESSLINE1,     "AddressLine2=" + a.ADDRESSLINE2,
          "AddressCity=" + a.ADDRESSCITY,       "AddressZip=" + a.ADDRESSZIP,
          "AddressCountry=" + a.ADDRESSCOUNTRY, "AddressContact=" + a.ADDRESSCONTACT};
      // The desktop's rows stop at the contact: phone, fax and e-mail are in the
      // driver instructions instead.
      if (!desktop())
        items.insert(items.end(), {"AddressPhone=" + a.ADDRESSPHONE, "AddressFax=" + a.ADDRESSFAX,
                                   "AddressEmail=" + a.ADDRESSEMAIL});
      misc(rowType, items);
    }
    // The first events are written in the job's own transaction, so if the job is undone they go
    // with it.
    if (failedWhat.empty() && !jobrules::writeJobEvents(jobNo, {"Booking", "ETD"}))
      fail("inv_triggers", ACCESS_INV_TRIGGERS.dbError());
    // The record commits with the job, so there is no booked file without its record and no record
    // without its job. The checks for a repeated file or waybill depend on that.
    if (failedWhat.empty()) {
      db::DbError e;
      if (!recordImportedFile({kServiceName, file.name, hash, h.HAWB, INV.CLIENT_CODE.clip(), jobNo, 1}, &e))
        fail("xml_imports", e);
    }
    // The text is built from INV once its fields are set, so it shows what was booked, such as the
    // default account when the file names no client.
    if (failedWhat.empty()) {
      const auto& line = mailLine;
      // The desktop's mail keeps weight and volume to seven characters and leaves the
      // special instructions out.
      const std::size_t figure = desktop() ? 7 : 64;
      t.clear();
      t += line("QDEX xml file: ", file.name) + "\r\n";
      t += line("KALT Job Number: ", std::to_string(jobNo)) + "\r\n";
      t += line("Account .......: ", INV.CLIENT_CODE.clip());
      t += line("Pickup Date....: ", slashDate(INV.PUP_REQ_DATE));
      t += line("Pickup Time....: ", hhmm(INV.PUP_REQ_TIME)) + "\r\n";
      t += line("Delivery Date  : ", slashDate(INV.DEL_REQ_DATE));
      t += line("Delivery Time  : ", hhmm(INV.DEL_REQ_TIME)) + "\r\n";
      t += line("Contact .......: ", INV.CONTACT.clip()) + "\r\n";
      t += jobMailPickup(3) + "\r\n";
      // Weight is shown with one decimal and volume with three, so 12.5 reads "12.5" and 0.75
      // reads "0.750".
      t += jobMailGoods(cutPartner(fixed(INV.WEIGHT.value(), 1), figure),
                        cutPartner(fixed(INV.CUBIC.value(), 3), figure)) +
           "\r\n";
      t += jobMailDelivery(3);
      // The log has the mail as sent, the instructions' own line breaks escaped.
      logged = t;
      if (!desktop()) {
        t += "\r\nSpecial Instructions:\r\n" + h.SPECIALINSTRUCTIONS;
        logged += "\r\nSpecial Instructions:\r\n" + escapeControls(h.SPECIALINSTRUCTIONS);
      }
      // Cut before it is owed, so the stored row holds just the text that is mailed. The special
      // instructions stand last and are the first to lose their end.
      t = cutPartner(t, 1024);
      logged = escapedLines(cutPartner(logged, 1024));
      // Owed with the job and sent once it has committed: a stop between leaves it owed.
      if (!c.notify.empty() && !oweJobMail(tx, kServiceName, jobNo, hash,
                                           {email.server, email.port, email.sender, c.notify,
                                            "KALT Job received in XML file \"" + file.name + "\"", t},
                                           mailTried()))
        fail("owed_effect", tx.failure().error);
    }
    // Not reached after a failure, so a job with some of its rows missing is not committed. A
    // commit that fails is itself a failure and takes the path below.
    if (failedWhat.empty() && !tx.finish()) fail("commit", tx.failure().error);
    if (!failedWhat.empty()) {
      (void)tx.refuse("Error", failedWhat);
      (void)tx.finish();  // undone before any mail
      logLine("Error with " + failedWhat + ": " + failure.describe() + "; nothing of " + file.name +
              " is booked");
      // With the database away the file is not at fault and waits. Another error would most likely
      // come back in each cycle, so such a file is refused below, after the work has ended.
      if (isDatabaseAway(failure)) {
        lastErrors = failure.describe();
        return FileOutcome::Waiting;
      }
    }
  }
  if (!failedWhat.empty())
    return refuse(file, "The job could not be stored (" + failedWhat + ").\r\n", c.notify);

  std::string problem;
  // The job is committed by now, so a move that fails is logged and the file still counts as
  // imported. If it is found again in a later cycle, the check by hash deals with it before
  // anything is booked.
  if (!moveIntoFolder(file.path, settings.processedDir, &problem)) logLine(problem);
  // Set this late so that a number other than zero stands for a job that has been committed.
  lastJobNo = jobNo;
  (void)jobLog.appendRaw(std::string(64, '#') + "\r\n\r\n");
  (void)jobLog.appendRaw("Received at: " + hhmmss(Time::now()) + "  ---  Email address in file: " +
                         escapeControls(INV.CLIENT_EMAIL_ADDR.clip()) + "\r\n\r\n");
  (void)jobLog.appendRaw(logged + "\r\n");
  return FileOutcome::Imported;
}

// Works through the queued events one at a time and returns true when none is left to claim. False
// means the database is away and the pass broke off. Needs the export folder from the settings.
bool PartnerImport::milestonePass() {
  // One event per transaction, held while its file is written: another copy, or the
  // notification service, never takes it meanwhile. An event of a job that is gone, or
  // of a client without a milestone format, is settled here (removed, in the same
  // transaction): no service makes anything of it, and it would otherwise stay queued
  // for ever. Only an event whose file could not be written stays, for the next cycle.
  long long after = 0;
  for (;;) {
    db::Work tx;
    if (!tx.ok()) {
      logLine("The job events cannot be read: " + tx.failure().error.describe());
      // Another kind of error also ends the pass but gives true, since false tells the caller that
      // the database is away.
      return !isDatabaseAway(tx.failure().error);
    }
    const JobEventClaim claim = claimNextJobEvent(JobEventConsumer::MilestoneFiles, after);
    if (claim.failed) {
      logLine("The job events cannot be read: " + claim.error.describe());
      return !isDatabaseAway(claim.error);
    }
    if (!claim.event) return true;
    const JobEvent& r = *claim.event;
    // Moves past the event just claimed, whatever becomes of it. If event 5 stays queued, the next
    // claim asks for one after 5, so the loop cannot meet it again and comes to an end.
    after = r.id;
    INV = {};
    // INV carries the key into the look-up and the job out of it; the log line below takes the
    // client from there.
    INV.JOB_NO = r.jobNo;
    const table::Outcome found = ACCESS_INV.tryFetch(dict::INV_Record::JOB_NO_KEY);
    // A job that is gone and a database that is away both give an outcome other than zero. Without
    // this test the event of an existing job would be removed as one whose job is gone.
    if (found != 0 && ACCESS_INV.dbError().failed() && isDatabaseAway(ACCESS_INV.dbError())) return false;
    bool consume = found != 0;
    std::filesystem::path written;
    if (found == 0) {
      const MilestoneResult m = WriteMilestone(r.action, settings.exportDir);
      written = m.written;
      if (!m.problem.empty()) logLine(m.problem);
      if (m.noFormat)
        logLine("The job event " + std::to_string(r.id) + " (" + r.action + ") of job " +
                std::to_string(r.jobNo) + " is removed: its client " + INV.CLIENT_CODE.clip() +
                " has no milestone format");
      // An event whose client has no format counts as settled although no file was made, so it
      // leaves the queue.
      consume = m.consumed || m.noFormat;
    }
    if (!consume) {
      // Left queued; what the look-up wrote (the client's blank format setting) stays.
      if (!tx.finish())
        logLine("The job event " + std::to_string(r.id) + ": " + tx.failure().error.describe());
      continue;
    }
    db::DbError error;
    // A commit whose answer is lost is looked into by the event: gone, the work landed
    // and its file stays.
    tx.whenCommitLost([id = r.id] { return jobEventRemoved(id); });
    db::Outcome done;
    // The file is written before the event is removed and the removal committed. A stop in between
    // leads to a second file later, where the other order could lose the milestone.
    if (!removeJobEvent(r.id, error) || !(done = tx.finish())) {
      // The reason is in error when the removal failed, and in the work when the commit did.
      const db::DbError& why = error.failed() ? error : tx.failure().error;
      logLine("The job event " + std::to_string(r.id) + " cannot be removed: " + why.describe());
      // The event stays queued and is written again by a later cycle (its file is named by
      // the time it is written): the file of this undone try goes, so the event has one.
      // One that may have landed keeps its file: a second file is harmless, none is not.
      std::error_code ec;
      // With the error code a file that cannot be deleted raises no exception, and the pass goes
      // on.
      if (!written.empty() && !done.mayHaveLanded) std::filesystem::remove(written, ec);
      // Another failure concerns this event alone. The mark has already moved past it, so the loop
      // goes on with the next one.
      if (isDatabaseAway(why)) return false;
    }
  }
}

}  // namespace vok::integration
