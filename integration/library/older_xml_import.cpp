/*
 * Books the jobs of client XML files as INV rows, each with an INV_FOJ row when the record has an
 * extra leg. open() has to run before cycle(), since it loads the client folders, the log and the
 * mail settings the later steps use. A cycle settles owed mails, then claims each settled file,
 * passes it to processFile and releases it. processFile reads and checks the whole file before it
 * opens a transaction, and the outcome it returns decides whether the cycle goes on. INV and
 * INV_FOJ are shared record buffers, so the mail text of a job has to be made while INV still
 * holds that job.
 */
#include "integration/library/older_xml_import.h"

#include <optional>
#include <set>

#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_foj.h"
#include "dictionary/tables/service.h"
#include "integration/library/field_values.h"
#include "integration/library/job_file_layout.h"
#include "integration/library/job_mail_text.h"
#include "integration/library/log_writer.h"
#include "integration/library/owed_job_mail.h"
#include "integration/library/xml_file.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "platform/table/row_read.h"
#include "services/mail/attachment_list.h"
#include "services/mail/email_send.h"
#include "services/settings/counters.h"
#include "services/settings/folders.h"

namespace vok::integration {

namespace fs = std::filesystem;

namespace {

// Searches depth first, testing an element before its descendants and those before its next
// sibling. In `<jobs><job/></jobs>` the outer element does not match, so the call on its first
// child finds the record. The names compare without regard to case. When nothing matches, the
// empty node returned tests false, which ends the caller's loop at once.
pugi::xml_node firstJob(pugi::xml_node node) {
  for (pugi::xml_node c = node; c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    if (upper(c.name()) == "JOB") return c;
    if (pugi::xml_node inner = firstJob(c.first_child())) return inner;
  }
  return {};
}

// The converted values of one record, kept between the checking pass and the booking pass. `r`
// points into the vector of records, so that vector must not grow or be moved while these are in
// use. A date or time whose element was empty keeps its default value.
struct CheckedRecord {
  const OlderJobRecord* r = nullptr;
  Date jobDate;
  Time timeReady;
  Decimal cod, weight, cubic, elWeight, elCubic;
  long long items = 0, elItems = 0;
};

// Takes the main job from the INV buffer and not from `r`, so it must run after INV is filled and
// before the next record clears it. The extra leg comes from the record's own texts. The cut to
// 1024 comes last, so an overlong text loses its end, which is the extra leg when there is one.
std::string mailText(const OlderJobRecord& r) {
  auto line = [](const char* label, const std::string& value) { return mailLine(label, value); };
  std::string t;
  t += line("Our Job ID.....: ", std::to_string(INV.JOB_NO)) + "\r\n";
  t += line("Account .......: ", INV.CLIENT_CODE.clip());
  t += line("Job Date.......: ", slashDate(INV.JOB_DATE));
  t += line("Time ready ....: ", hhmm(INV.TIME_READY));
  t += line("Reference .....: ", INV.REFERENCE.clip());
  t += line("Contact .......: ", INV.CONTACT.clip()) + "\r\n";
  t += jobMailPickup(2) + "\r\n";
  t += jobMailGoods(fixed(INV.WEIGHT.value(), 1), fixed(INV.CUBIC.value(), 3)) + "\r\n";
  t += jobMailDelivery(2);
  // The same test decides in processFile whether an INV_FOJ row is added, so the two must change
  // together or the mail and the booking would disagree about the leg.
  if (!r.EL_SUBURB.empty()) {
    t += "\r\nExtra Leg\r\n---------\r\n";
    t += line("Service Code ..: ", upper(r.EL_SERVICE));
    // processFile has already refused a file whose EL_ITEMS fails this same range, so the fallback
    // to 0 is not reached from there.
    t += line("Number of Items: ", std::to_string(readWhole(r.EL_ITEMS, 0, 32767).value_or(0)));
    t += line("Weight (Kgs)...: ", fixed(readNumber(r.EL_WEIGHT, 7, 1).value_or(Decimal(0)), 1));
    t += line("Cubic Metres...: ", fixed(readNumber(r.EL_CUBIC, 7, 3).value_or(Decimal(0)), 3)) + "\r\n";
    t += line("Suburb/Town....: ", upper(r.EL_SUBURB));
    t += line("Company Name ..: ", upper(r.EL_COMPANY));
    t += line("Address 1 .....: ", upper(r.EL_ADDR1));
    t += line("        2 .....: ", upper(r.EL_ADDR2));
  }
  return std::string(utf8Cut(t, 1024));
}

}  // namespace

// Makes one record of each `job` element on the level where the first was found. Jobs under
// another parent are not reached, because only the following siblings are walked. A document
// without any gives an empty vector, which processFile refuses.
std::vector<OlderJobRecord> readOlderJobRecords(const pugi::xml_document& doc) {
  std::vector<OlderJobRecord> out;
  for (pugi::xml_node j = firstJob(doc.first_child()); j; j = j.next_sibling()) {
    if (j.type() != pugi::node_element || upper(j.name()) != "JOB") continue;
    OlderJobRecord r;
    // Texts, dates and times are cut to their widths (a time keeps the 12-hour mark that
    // ends it); a number comes whole (width 0 here), never cut to its first characters,
    // and the check refuses one its column cannot hold.
    const std::pair<std::string*, std::pair<const char*, std::size_t>> fields[] = {
        {&r.EMAIL_ADDRESS, {"EMAIL_ADDRESS", 60}},
        {&r.CLIENT_CODE, {"CLIENT_CODE", 10}},
        {&r.JOB_DATE, {"JOB_DATE", 10}},
        {&r.TIME_READY, {"TIME_READY", 8}},
        {&r.REFERENCE, {"REFERENCE", 20}},
        {&r.CONTACT, {"CONTACT", 20}},
        {&r.COD_AMOUNT, {"COD_AMOUNT", 0}},
        {&r.OS_DESTINATION, {"OS_DESTINATION", 20}},
        {&r.PU_SUBURB, {"PU_SUBURB", 30}},
        {&r.PU_COMPANY, {"PU_COMPANY", 30}},
        {&r.PU_ADDR1, {"PU_ADDR1", 30}},
        {&r.PU_ADDR2, {"PU_ADDR2", 30}},
        {&r.PU_NOTES, {"PU_NOTES", 100}},
        {&r.SERVICE_CODE, {"SERVICE_CODE", 6}},
        {&r.ITEMS, {"ITEMS", 0}},
        {&r.WEIGHT, {"WEIGHT", 0}},
        {&r.CUBIC, {"CUBIC", 0}},
        {&r.DEL_SUBURB, {"DEL_SUBURB", 30}},
        {&r.DEL_COMPANY, {"DEL_COMPANY", 30}},
        {&r.DEL_ADDR1, {"DEL_ADDR1", 30}},
        {&r.DEL_ADDR2, {"DEL_ADDR2", 30}},
        {&r.DEL_NOTES, {"DEL_NOTES", 100}},
        {&r.EL_SERVICE, {"EL_SERVICE", 6}},
        {&r.EL_ITEMS, {"EL_ITEMS", 0}},
        {&r.EL_WEIGHT, {"EL_WEIGHT", 0}},
        {&r.EL_CUBIC, {"EL_CUBIC", 0}},
        {&r.EL_SUBURB, {"EL_SUBURB", 20}},
        {&r.EL_COMPANY, {"EL_COMPANY", 25}},
        {&r.EL_ADDR1, {"EL_ADDR1", 25}},
        {&r.EL_ADDR2, {"EL_ADDR2", 25}},
        {&r.EL_NOTES, {"EL_NOTES", 100}},
    };
    for (const auto& [field, element] : fields)
      *field =
          element.second > 0 ? childText(j, element.first, element.second) : childValue(j, element.first);
    // Replaces what the loop above stored, so it has to come after it. A plain cut to 8 would turn
    // "10:30:00 PM" into "10:30:00", a morning time, so the uncut value is read again here.
    r.TIME_READY = timeFieldText(childValue(j, "TIME_READY"), 8);
    out.push_back(std::move(r));
  }
  return out;
}

// Control characters are escaped so that a line break inside a file name or value cannot split the
// entry. The result is dropped: a log that cannot be written does not stop the import.
void OlderXmlImport::logLine(const std::string& text) {
  (void)log.appendLine(hhmmss(Time::now()) + "  " + escapeControls(text), 1000);
}

void OlderXmlImport::open() {
  screen.status = "Please wait ... getting XML job directories ...";
  folders = readClientFolders(false);
  // Claims under this service's name are given up before the first cycle, so that files claimed by
  // a run that stopped midway can be taken again.
  for (const ClientFolder& f : folders) releaseClaims(f.jobDir, kServiceName);
  const std::string folder = GET_FOLDER_NAME("XML Jobs Log Folder");
  log = service::DailyLog(folder, "XML_Jobs_", service::LogDate::Dashed, ".log");
  if (CHECK_DIRECTORY_EXISTENCE(folder)) {
    screen.logFileName = log.prepare();
  } else {
    screen.status = "Could not create folder for Log files \"" + folder +
                    "\". Please stop this program, create manually and restart.";
  }
  if (folders.empty())
    logLine("There are no client directories for importing XML jobs defined. Please exit this program.");
  email = SetupServiceEmail();
  logLine("xjobgate Started");
  if (!folders.empty()) screen.status = "Waiting for time loop ...";
}

// The function returned holds `this`, so it must not outlive the import object. It serves both the
// mails owed from earlier and those owed while booking, and logs failures only.
JobMailTried OlderXmlImport::mailTried() {
  return [this](const JobMail& m, const mail::SendResult& sent) {
    if (!sent) logLine("The e-mail to " + m.to + " could not be sent: " + mail::describeFailure(sent));
  };
}

// Returns false when a file has to wait for the database, which leaves the remaining files and
// folders to the next cycle. A requested stop returns true, like a completed pass.
bool OlderXmlImport::cycle(const std::function<bool()>& stopAsked) {
  screen.logFileName = log.pathFor();
  // What an earlier cycle, or a copy that stopped, owes goes first.
  if (const services::OwedPass owed = settleJobMails(mailTried()); owed.failed)
    logLine("The job mails owed cannot be read: " + owed.error.describe());
  for (const ClientFolder& folder : folders) {
    screen.status = "Processing account " + folder.clientCode;
    std::vector<std::string> waiting;
    for (const FoundFile& found : intake.settledFiles(folder.jobDir, &waiting)) {
      // Asked before the claim and not after it, so a file once claimed is carried through and
      // released before the cycle stops.
      if (stopAsked && stopAsked()) return true;
      const std::optional<FoundFile> file = claimFile(found, folder.jobDir, kServiceName);
      if (!file) continue;  // the other import took it
      screen.putInFront(screenStamp() + "  " + found.path.string() + "\r\n");
      const FileOutcome outcome = processFile(folder, *file);
      std::string problem;
      // Released whatever the outcome, including when the file waits or is skipped; otherwise the
      // claim would stay on a file that a later cycle should take up.
      if (!releaseFile(*file, folder.jobDir, &problem)) logLine(problem);
      if (outcome == FileOutcome::Waiting) {
        screen.status = "Waiting for next processing cycle ...";
        return false;
      }
    }
    for (const std::string& name : waiting) logLine("Waiting for " + name + " to be written completely");
  }
  screen.status = "Waiting for next processing cycle ...";
  return true;
}

// Moves first, then logs, then mails. When the move fails the file counts as Skipped and no mail
// goes out, so a file that is met again every cycle does not mail its sender each time. The
// attachment is the moved copy, so the mail needs the path the move returned.
FileOutcome OlderXmlImport::refuse(const ClientFolder& folder, const FoundFile& file, const std::string& why,
                                   const std::string& toAddress) {
  std::string problem;
  const auto target = moveIntoFolder(file.path, folder.errorDir, &problem);
  if (!target) {
    logLine("The file " + file.path.string() + " could not be moved to the error folder: " + problem);
    return FileOutcome::Skipped;
  }
  (void)log.appendLine(hhmmss(Time::now()) + "  " +
                           escapedLines("File " + escapeControls(file.name) + " moved to " +
                                        escapeControls(target->string()) + ": " + why),
                       1000);
  if (toAddress.empty()) return FileOutcome::Refused;
  // The sender hears of it as the client import tells its senders, the file attached.
  const auto sent = EMAIL_SEND_AUTO(
      email.server, std::to_string(email.port), email.sender, toAddress,
      "XML file \"" + file.name + "\" contains invalid data", "", "", mail::attachmentField(target->string()),
      "The following errors were found in file: " + escapeControls(file.name) + "\r\n\r\n" + why);
  // A failed mail is only logged. The file is already in the error folder, so the outcome stays
  // Refused.
  if (!sent)
    logLine("The e-mail to " + toAddress + " could not be sent: " + mail::describeFailure(sent));
  else
    logLine("Sent email for notifying error.");
  return FileOutcome::Refused;
}

// Goes from the cheap checks to the booking. Skipped, NotOurs and Waiting leave the file where it
// is, and Waiting also ends the cycle. Refused means it went to the error folder, and Imported
// means its jobs are committed.
FileOutcome OlderXmlImport::processFile(const ClientFolder& folder, const FoundFile& file) {
  bool tooLarge = false;
  const auto bytes = readWholeFile(file.path, kMaxJobFileBytes, &tooLarge);
  if (!bytes) {
    // The content was not read, so there is no address to mail and the file is refused with the
    // log entry alone.
    if (tooLarge) return refuse(folder, file, "the file is larger than the import takes\r\n", "");
    logLine("The file " + file.path.string() + " cannot be read; it is tried again next cycle");
    return FileOutcome::Skipped;
  }
  // Checked before parsing, because a file can still lie in the import folder after its jobs were
  // committed, when the move at the end failed. Without this step the next cycle would book its
  // jobs a second time.
  const std::string hash = sha256Hex(*bytes);
  if (const auto before = settleIfImportedBefore(kServiceName, file.name, file.path, folder.processedDir,
                                                 hash, [&](const std::string& line) { logLine(line); }))
    return *before;
  XmlFile xml;
  parseJobXml(*bytes, xml);
  if (!xml.ok()) {
    // Only XML that is not well formed gets the grace period, since an unfinished upload looks
    // like that. Other problems, or the same one after the grace, refuse the file.
    if (xml.notWellFormed && intake.withinGrace(file)) {
      // Perhaps an upload that paused: it is given back and looked at again.
      logLine("The file " + file.name + " is not complete yet (" + xml.problem + "); it waits");
      return FileOutcome::Skipped;
    }
    return refuse(folder, file, xml.problem + "\r\n", oneMailAddress(fileMailAddress(xml.doc)));
  }
  // Comes before the name check, so a file of another layout stays untouched whatever its name is.
  // The set makes the log mention it once per run and not in every cycle.
  if (jobFileLayout(xml.doc) != JobFileLayout::OlderJobs) {
    if (toldNotOurs_.insert(folder.jobDir / file.name).second)
      logLine("The file " + file.name + " is not in the older job layout; it is left for vokxml");
    return FileOutcome::NotOurs;
  }
  if (const std::optional<std::string> why = refusedName(file.name)) {
    logLine("The file " + file.name + " is refused for its name");
    return refuse(folder, file, *why, oneMailAddress(fileMailAddress(xml.doc)));
  }
  std::vector<OlderJobRecord> records = readOlderJobRecords(xml.doc);
  if (records.empty()) return refuse(folder, file, "the file holds no job record\r\n", "");
  // An unusable address does not refuse the file. The record itself is changed, so the job row,
  // the owed mail and any later refusal all use the reduced address, or none when it is empty.
  for (OlderJobRecord& r : records)
    if (const std::string one = oneMailAddress(r.EMAIL_ADDRESS); one != r.EMAIL_ADDRESS) {
      logLine("The e-mail address \"" + r.EMAIL_ADDRESS + "\" is not one address; " +
              (one.empty() ? std::string("no mail goes to it") : "only " + one + " is taken"));
      r.EMAIL_ADDRESS = one;
    }

  // Every record is checked before any is booked.
  std::string errors;
  // Filled in the order of `records`, one entry each, so an index means the same record here and
  // later in `booked`.
  std::vector<CheckedRecord> checked;
  std::set<std::string> knownServices;  // looked up once per file
  for (const OlderJobRecord& r : records) {
    CheckedRecord c;
    c.r = &r;
    // Errors of all records gather in one text, so the sender learns of every bad value in a
    // single mail.
    auto bad = [&](const std::string& value, const char* tag) { errors += invalidValueLine(value, tag); };
    // Only the file's side is put in upper case, so the folder's code has to be in upper case
    // already for the two to match.
    if (upper(r.CLIENT_CODE) != folder.clientCode) bad(r.CLIENT_CODE, "CLIENT_CODE");
    if (!r.JOB_DATE.empty()) {
      if (auto d = readDashedDate(r.JOB_DATE))
        c.jobDate = *d;
      else
        bad(r.JOB_DATE, "JOB_DATE");
    }
    if (!r.TIME_READY.empty()) {
      if (auto t = readColonTime(r.TIME_READY))
        c.timeReady = *t;
      else
        bad(r.TIME_READY, "TIME_READY");
    }
    auto number = [&](const std::string& text, int digits, int places, const char* tag, Decimal& into) {
      std::string why;
      if (auto v = readQuantity(text, digits, places, tag, why))
        into = *v;
      else
        errors += why;
    };
    // The upper limit is what a 16-bit column holds: 32767 passes and 32768 is refused. The casts
    // to std::int16_t at booking rely on this.
    auto whole = [&](const std::string& text, const char* tag, long long& into) {
      if (auto v = readWhole(text, 0, 32767))
        into = *v;
      else
        bad(text, tag);
    };
    number(r.COD_AMOUNT, 9, 2, "COD_AMOUNT", c.cod);
    number(r.WEIGHT, 7, 1, "WEIGHT", c.weight);
    number(r.CUBIC, 7, 3, "CUBIC", c.cubic);
    whole(r.ITEMS, "ITEMS", c.items);
    number(r.EL_WEIGHT, 7, 1, "EL_WEIGHT", c.elWeight);
    number(r.EL_CUBIC, 7, 3, "EL_CUBIC", c.elCubic);
    whole(r.EL_ITEMS, "EL_ITEMS", c.elItems);
    for (const auto& [code, tag] :
         {std::pair{&r.SERVICE_CODE, "SERVICE_CODE"}, std::pair{&r.EL_SERVICE, "EL_SERVICE"}}) {
      // Only codes that were found are remembered, so an unknown code is looked up and reported
      // again for each record that has it. An empty code is accepted without a lookup.
      if (code->empty() || knownServices.count(upper(*code))) continue;
      const table::RowRead known =
          table::rowExists(ACCESS_SERVICE, dict::SERVICE_Record::BY_SERVICE, {upper(*code)});
      // A failed lookup says nothing about the code, so the file waits instead of being refused
      // for a service that may well exist.
      if (known.failed) {
        logLine("Database error, the file waits for the next cycle: " +
                db::Connection::forThread().lastError().describe());
        return FileOutcome::Waiting;
      }
      if (!known.found)
        bad(*code, tag);
      else
        knownServices.insert(upper(*code));
    }
    checked.push_back(c);
  }
  // One bad value refuses the whole file, and the mail goes to the first record's address even
  // when a later record held the error.
  if (!errors.empty())
    return refuse(folder, file, "invalid data\r\n" + errors, records.front().EMAIL_ADDRESS);

  std::vector<std::pair<std::uint32_t, std::string>> booked;  // job, mail text
  {
    db::Work tx;
    if (!tx.ok()) {
      logLine("Start transaction failed; the file waits for the next cycle");
      return FileOutcome::Waiting;
    }
    db::DbError failure;
    std::string failedWhat;
    // The file's numbers are taken at once, under the counter's row lock, in this
    // transaction: a file that is not booked gives them all back.
    const std::uint32_t firstNo = GetNextCounterNumbers("INV", static_cast<std::uint32_t>(checked.size()));
    // Zero means that no numbers were had. Setting `failedWhat` keeps the booking loop from
    // starting and leads to the common failure path below.
    if (firstNo == 0) {
      failedWhat = "no job number";
      failure = db::Connection::forThread().lastError();
    }
    for (std::size_t i = 0; i < checked.size() && failedWhat.empty(); ++i) {
      const CheckedRecord& c = checked[i];
      const OlderJobRecord& r = *c.r;
      // Cleared for each record, so that no value of the previous job stays in a column this one
      // does not set.
      INV = {};
      // The numbers taken are consecutive: with 5001 as the first and three records, the jobs
      // become 5001, 5002 and 5003 in file order.
      const std::uint32_t jobNo = firstNo + static_cast<std::uint32_t>(i);
      INV.JOB_NO = jobNo;
      INV.BOOKED_VIA = "D";
      INV.BOOKED_BY = "QGT";
      INV.DATE_CREATED = Date::today();
      INV.TIME_CREATED = Time::now();
      INV.CLIENT_EMAIL_ADDR = r.EMAIL_ADDRESS;
      INV.CLIENT_CODE = upper(r.CLIENT_CODE);
      INV.JOB_DATE = c.jobDate;
      INV.TIME_READY = c.timeReady;
      INV.REFERENCE = upper(r.REFERENCE);
      INV.CONTACT = upper(r.CONTACT);
      INV.OS_DESTINATION = upper(r.OS_DESTINATION);
      INV.COD_AMT = c.cod;
      INV.FR_LOC = upper(r.PU_SUBURB);
      INV.FR_DET1 = upper(r.PU_COMPANY);
      INV.FR_DET2 = upper(r.PU_ADDR1);
      INV.FR_DET3 = upper(r.PU_ADDR2);
      INV.SERVICE = upper(r.SERVICE_CODE);
      INV.ITEMS = static_cast<std::int16_t>(c.items);
      INV.WEIGHT = c.weight;
      INV.CUBIC = c.cubic;
      INV.TO_LOC = upper(r.DEL_SUBURB);
      INV.TO_DET1 = upper(r.DEL_COMPANY);
      INV.TO_DET2 = upper(r.DEL_ADDR1);
      INV.TO_DET3 = upper(r.DEL_ADDR2);
      std::string instr;
      if (!r.PU_NOTES.empty()) instr = "Pickup Info: " + r.PU_NOTES + "\r\n";
      if (!r.DEL_NOTES.empty()) instr += "Delivery Info: " + r.DEL_NOTES;
      // Two full notes of 100 ASCII characters give 13 + 100 + 2 + 15 + 100 = 230, which fits in
      // 254. Longer prefixes or wider notes would make the cut take the end of the delivery note.
      INV.DRIVER_INSTR = std::string(utf8Cut(instr, 254));
      if (ACCESS_INV.add() != 0) {
        failedWhat = "inv";
        failure = ACCESS_INV.dbError();
        break;
      }
      // The suburb alone decides whether there is an extra leg; other EL_ values without it are
      // checked but make no row.
      if (!r.EL_SUBURB.empty()) {
        INV_FOJ = {};
        INV_FOJ.JOB_NO = jobNo;
        INV_FOJ.POSITION = 3;
        INV_FOJ.SERVICE = upper(r.EL_SERVICE);
        INV_FOJ.TO_LOC = upper(r.EL_SUBURB);
        INV_FOJ.TO_DET1 = upper(r.EL_COMPANY);
        INV_FOJ.TO_DET2 = upper(r.EL_ADDR1);
        INV_FOJ.TO_DET3 = upper(r.EL_ADDR2);
        INV_FOJ.WEIGHT = c.elWeight;
        INV_FOJ.CUBIC = c.elCubic;
        INV_FOJ.ITEMS = static_cast<std::int16_t>(c.elItems);
        INV_FOJ.DRIVER_INSTR = r.EL_NOTES;
        if (ACCESS_INV_FOJ.add() != 0) {
          failedWhat = "inv_foj";
          failure = ACCESS_INV_FOJ.dbError();
          break;
        }
      }
      // Placed after both rows are added and while INV still holds this job, because mailText
      // reads that buffer.
      booked.emplace_back(jobNo, mailText(r));
      // Owed with the job and sent once the file's work has committed.
      if (!r.EMAIL_ADDRESS.empty() &&
          !oweJobMail(tx, kServiceName, jobNo, hash,
                      {email.server, email.port, email.sender, r.EMAIL_ADDRESS,
                       "Job received in XML file for account " + upper(r.CLIENT_CODE), booked.back().second},
                      mailTried())) {
        failedWhat = "owed_effect";
        failure = tx.failure().error;
        break;
      }
    }
    // Recorded in the same transaction as the jobs, so the hash is known exactly when they are
    // booked. `booked.front()` exists here: the file has at least one record, and no failure means
    // each was booked.
    if (failedWhat.empty()) {
      db::DbError e;
      if (!recordImportedFile({kServiceName, file.name, hash, "", folder.clientCode, booked.front().first,
                               static_cast<std::uint32_t>(booked.size())},
                              &e)) {
        failedWhat = "xml_imports";
        failure = e;
      }
    }
    if (failedWhat.empty() && !tx.finish()) {
      failedWhat = "commit";
      failure = tx.failure().error;
    }
    if (!failedWhat.empty()) {
      (void)tx.refuse("Error", failedWhat);
      (void)tx.finish();  // nothing of the file stays
      logLine("Error with " + failedWhat + ": " + failure.describe() + "; nothing of " + file.name +
              " is booked");
      // A missing number or an absent database can pass, so the file stays for another try. Other
      // storage errors would probably repeat every cycle, so they send the file to the error
      // folder.
      if (failedWhat == "no job number" || isDatabaseAway(failure)) return FileOutcome::Waiting;
      return refuse(folder, file, "the jobs could not be stored (" + failedWhat + ")\r\n",
                    records.front().EMAIL_ADDRESS);
    }
  }
  std::string problem;
  // The jobs are committed by now, so a failed move is only logged and the outcome remains
  // Imported.
  if (!moveIntoFolder(file.path, folder.processedDir, &problem)) logLine(problem);
  // Written after the commit, so the log shows only jobs that were really booked. The saved text
  // is used because INV now holds just the last job of the file.
  for (std::size_t i = 0; i < booked.size(); ++i) {
    const OlderJobRecord& r = *checked[i].r;
    const std::string& text = booked[i].second;
    (void)log.appendLine(std::string(64, '#') + " ", 1000);
    (void)log.appendRaw(escapedLines(hhmmss(Time::now()) + "\r\n --- File: " + file.path.string() +
                                     " ---\r\n\r\nEmail address: " + r.EMAIL_ADDRESS + "\r\n\r\n" + text) +
                        "\r\n");
  }
  return FileOutcome::Imported;
}

}  // namespace vok::integration
