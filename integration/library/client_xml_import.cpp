/*
 * Imports the XML job files that clients drop into their folders. Each cycle first settles job
 * mails still owed, then claims the waiting files folder by folder. A file is checked in full
 * before one transaction writes the job, its legs and containers, the import record and the owed
 * mail. The outcome decides whether the file goes to the processed or the error folder or stays
 * for a later cycle. The global buffers INV, INV_FOJ and INV_CONT hold the row being written, and
 * the job mail is built from INV, so the order of steps matters.
 */
#include "integration/library/client_xml_import.h"

#include <optional>

#include "dictionary/library/glo.h"
#include "dictionary/reads/custfile.h"
#include "dictionary/reads/inv.h"
#include "dictionary/reads/inv_cont.h"
#include "dictionary/reads/inv_foj.h"
#include "dictionary/reads/timezone.h"
#include "dictionary/tables/service.h"
#include "integration/library/field_values.h"
#include "integration/library/job_file_layout.h"
#include "integration/library/job_mail_text.h"
#include "integration/library/log_writer.h"
#include "integration/library/owed_job_mail.h"
#include "integration/library/service_email.h"
#include "jobs/rules/job_roads.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "platform/table/row_query.h"
#include "platform/table/row_read.h"
#include "services/mail/attachment_list.h"
#include "services/mail/email_send.h"
#include "services/mail/email_setup.h"
#include "services/settings/counters.h"
#include "services/settings/folders.h"
#include "services/settings/settings_access.h"

namespace vok::integration {

namespace fs = std::filesystem;

namespace {

std::string up(const std::string& s) { return upper(s); }

// The refused update's words in the client's mail, by the job rules' reason.
std::string refusedUpdateText(jobrules::Reason reason) {
  // A reason without a case of its own, one added later included, is answered with the accounts
  // wording.
  switch (reason) {
    case jobrules::Reason::Despatched:
      return "has already been despatched";
    case jobrules::Reason::PickedUp:
      return "has already been picked up";
    case jobrules::Reason::Delivered:
      return "has already been delivered";
    case jobrules::Reason::Billed:
      return "has been billed";
    case jobrules::Reason::Quote:
      return "is a quote";
    default:
      return "has been moved to accounts";
  }
}

// Sets a text column only when the file gives a value (an update keeps the rest).
template <class Field>
void putText(Field& field, const std::string& value, bool upperCase = true) {
  // A blank value leaves the field alone, so an update cannot empty a column through here, and a
  // new job needs a cleared buffer beforehand.
  if (!value.empty()) field = upperCase ? up(value) : value;
}

// `fields` points into the legs of the ClientJobFields that was checked. That record must outlive
// this one, and its list must not change while the pointer is in use.
struct ParsedLeg {
  const ExtraLegFields* fields = nullptr;
  Decimal weight, cubic;
  long long items = 0;
};

}  // namespace

// What checkFile() hands to book(): the converted values, and the reasons against the file.
// `errors` means the file itself is wrong and is refused; `databaseAway` means nothing could be
// decided and the file waits.
struct ClientXmlImport::Checked {
  std::string errorText;
  int errors = 0;
  std::string branch;
  Date jobDate;
  Time timeReady;
  // Filled for updates only; a new job gets its number in book().
  std::optional<std::uint32_t> jobNo;
  Decimal cod, weight, cubic;
  long long items = 0;
  std::vector<ParsedLeg> legs;
  // The pointers lead into the checked record's containers, under the same rule as the legs.
  std::vector<std::pair<const ContainerFields*, long long>> containers;
  bool databaseAway = false;
  db::DbError dbError;

  void invalid(const std::string& value, const std::string& tag) {
    ++errors;
    errorText += invalidValueLine(value, tag);
  }
};

// The newest line stands at the top of the screen text.
void ClientXmlImport::scrollLine(const std::string& text) { screen.putInFront(text + "\r\n"); }

std::vector<ClientFolder> readClientFolders(bool makeFolders) {
  std::vector<ClientFolder> folders;
  db::Statement st;
  if (st.run(
          "SELECT CLIENT_CODE, QGT_DIRECTORY FROM custfile WHERE QGT_DIRECTORY != '' ORDER BY CLIENT_CODE")) {
    while (st.fetch()) {
      ClientFolder f;
      // Raised to upper case because the checks compare it with the upper-cased code from the file
      // and with the upper-cased owner of a job.
      f.clientCode = upper(clip(db::textOf(st, "CLIENT_CODE").value_or("")));
      std::string dir = clip(db::textOf(st, "QGT_DIRECTORY").value_or(""));
      // One trailing separator is dropped, so "/in/abc/" becomes "/in/abc"; the size test keeps a
      // lone "/" whole.
      if (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
      f.jobDir = dir;
      f.processedDir = f.jobDir / "processed";
      f.errorDir = f.jobDir / "error";
      if (makeFolders) {
        CHECK_DIRECTORY_EXISTENCE(f.jobDir.string());
        CHECK_DIRECTORY_EXISTENCE(f.processedDir.string());
        CHECK_DIRECTORY_EXISTENCE(f.errorDir.string());
      }
      removeStaleParts(f.processedDir);
      removeStaleParts(f.errorDir);
      folders.push_back(std::move(f));
    }
  }
  return folders;
}

void ClientXmlImport::open() {
  screen.status = "Please wait ... getting XML job directories ...";
  folders = readClientFolders(true);
  // Done before the first cycle, while this import holds no claim of its own.
  for (const ClientFolder& f : folders) releaseClaims(f.jobDir, kServiceName);
  log.Init("XML_Jobs_");
  const std::string logFolder = GET_FOLDER_NAME("XML Jobs Log Folder");
  // Without the folder the log keeps the place that Init() gave it, and the warning is written
  // there. The import runs on either way.
  if (CHECK_DIRECTORY_EXISTENCE(logFolder)) {
    log.LOG_FOLDER = logFolder;
  } else {
    log.Append("Could not create folder for Log files \"" + logFolder +
               "\". Please stop this program, create manually and restart.");
  }
  log.Append("vokxml Started");
  // Taken only after the folder is settled and the first line is written; cycle() takes the path
  // anew on each pass.
  screen.logFileName = log.LOG_FILE_PATH;
  GLO.EXPORT_FILE_NAME = log.LOG_FILE_PATH;
  if (folders.empty()) {
    screen.status = "There are no client directories for importing XML jobs defined";
    log.Append("There are no client directories for importing XML jobs defined. Please exit this program.");
  } else {
    screen.status = "Waiting for time loop ...";
  }
  EMAIL_SETUP();
}

// Returns false only when a file came back as Waiting and the pass was broken off. A stop request
// ends the pass too, but returns true.
bool ClientXmlImport::cycle(const std::function<bool()>& stopAsked) {
  log.CheckExist();
  screen.logFileName = log.LOG_FILE_PATH;
  // What an earlier cycle, or a copy that stopped, owes goes first.
  if (const services::OwedPass owed = settleJobMails(mailTried()); owed.failed)
    log.Append("The job mails owed cannot be read: " + owed.error.describe());
  for (const ClientFolder& folder : folders) {
    screen.status = "Processing account " + folder.clientCode;
    std::vector<std::string> waiting;
    // Files still being written are not returned but named in `waiting`, which is logged once the
    // folder is done.
    for (const FoundFile& found : intake.settledFiles(folder.jobDir, &waiting)) {
      // Asked before the claim, so that a stop never leaves a file claimed and unprocessed.
      if (stopAsked && stopAsked()) return true;
      const std::optional<FoundFile> file = claimFile(found, folder.jobDir, kServiceName);
      if (!file) continue;  // the other import took it
      scrollLine(screenStamp() + "  " + found.path.string());
      const FileOutcome outcome = processFile(folder, *file);
      std::string problem;
      // The claim is given back after every outcome, whether the file was moved or stays. A
      // problem here is logged and does not end the pass.
      if (!releaseFile(*file, folder.jobDir, &problem)) log.Append(problem);
      // The database is away or gave no job number, and the remaining files would meet the same
      // trouble, so the whole pass ends. Other outcomes, Skipped included, go on to the next file.
      if (outcome == FileOutcome::Waiting) {
        screen.status = "Waiting for next processing cycle ...";
        return false;
      }
    }
    for (const std::string& name : waiting) log.Append("Waiting for " + name + " to be written completely");
  }
  screen.status = "Waiting for next processing cycle ...";
  return true;
}

// Fills `c` and writes nothing to the database. True means that the check could be completed, not
// that the file is good: the caller must look at `c.errors` as well. False means that a lookup
// failed and the file must be neither refused nor booked.
bool ClientXmlImport::checkFile(const ClientFolder& folder, const ClientJobFields& f, Checked& c) {
  const std::string code = up(clip(f.clientCode));
  // The client named in the file.
  // A code longer than the column holds names no client (the key would cut it short).
  dict::CUSTFILE_Record client;
  const bool fits = utf8Length(code) <= decltype(client.CLIENT_CODE)::capacity;
  const table::RowRead read = fits ? dict::readRow(client, code) : table::RowRead{};
  if (read.failed) {
    c.databaseAway = true;
    c.dbError = ACCESS_CUSTFILE.dbError();
    return false;
  }
  const bool known = !code.empty() && read.found;
  // Kept for book(), which takes the time zone and a new job's branch from it.
  if (known) c.branch = clip(client.BRANCH.view());
  // The check ends here for an unknown client, so the refusal names this error alone.
  if (!known) {
    c.invalid(f.clientCode, "client_code");
    scrollLine(screenStamp() + " Failed to read client code " + f.clientCode);
    return true;
  }
  if (code != folder.clientCode) {
    // A file in one client's folder never books or changes another client's jobs.
    c.invalid(f.clientCode, "client_code");
    c.errorText += "The file was delivered into the folder of account " + folder.clientCode + ".\r\n";
    scrollLine(screenStamp() + " Client code " + code + " does not belong to the folder of " +
               folder.clientCode);
    log.Append("Client code " + code + " does not belong to the folder of " + folder.clientCode);
    return true;
  }
  if (f.layout == "XML2") {
    // Required in this layout only. In the other one blank values pass: an update then keeps what
    // the job has.
    const std::pair<const std::string*, const char*> required[] = {
        {&f.jobDate, "Job Date is missing."},
        {&f.reference, "Reference is missing."},
        {&f.serviceCode, "Service Code is missing."},
        {&f.items, "Items is missing."},
        {&f.weight, "Weight is missing."},
        {&f.puSuburb, "Pickup Suburb is missing."},
        {&f.delSuburb, "Delivery Suburb is missing."},
    };
    const int before = c.errors;
    // All missing fields are collected before the file is refused, so that the client can correct
    // them in one go.
    for (const auto& [value, message] : required)
      if (value->empty()) {
        ++c.errors;
        c.errorText += std::string(message) + "\r\n";
      }
    if (c.errors > before) scrollLine(screenStamp() + " The following fields are missing:\r\n" + c.errorText);
  }
  // Every value is checked before anything is written.
  const bool xml2 = f.layout == "XML2";
  // A blank date is no error here: a new job gets today's date and an update keeps its own. For
  // XML2 it was already counted as missing above.
  if (!f.jobDate.empty()) {
    const auto d = xml2 ? readSlashedDate(f.jobDate) : readDashedDate(f.jobDate);
    if (d)
      c.jobDate = *d;
    else
      c.invalid(f.jobDate, xml2 ? "date_ready" : "job_date");
  }
  // Both layouts may use the colon form; the compact form is tried for XML2 only. A blank time is
  // settled in book().
  if (!f.timeReady.empty()) {
    auto t = readColonTime(f.timeReady);
    if (!t && xml2) t = readCompactTime(f.timeReady);
    if (t)
      c.timeReady = *t;
    else
      c.invalid(f.timeReady, "time_ready");
  }
  // book() reads this number without testing it. That holds because a number that cannot be read
  // counts as an error here, and processFile() refuses the file before booking.
  if (up(f.jobType) == "UPDATE") {
    c.jobNo = readJobNumber(f.jobNo);
    if (!c.jobNo) c.invalid(f.jobNo, "job_no");
  }
  // readQuantity() words its own error line, so the text is added as it comes instead of through
  // invalid().
  auto number = [&](const std::string& text, int digits, int places, const char* tag, Decimal& into) {
    std::string why;
    if (auto v = readQuantity(text, digits, places, tag, why)) {
      into = *v;
    } else {
      ++c.errors;
      c.errorText += why;
    }
  };
  number(f.codAmount, 9, 2, "cod_amount", c.cod);
  number(f.weight, 7, 1, "weight", c.weight);
  number(f.cubic, 7, 3, xml2 ? "volume" : "cubic", c.cubic);
  // The upper bound is the largest 16-bit signed number, since the items are narrowed to that type
  // when stored. Without it 40000 items would become -25536.
  if (auto v = readWhole(f.items, 0, 32767))
    c.items = *v;
  else
    c.invalid(f.items, xml2 ? "qty" : "items");
  // A blank service passes. A failed lookup only sets the flag, and the other checks still run
  // before the final return reports it.
  auto knownService = [&](const std::string& service, const char* tag) {
    if (service.empty()) return;
    // Looked up in upper case, the form in which the job and its legs store it.
    const table::RowRead known =
        table::rowExists(ACCESS_SERVICE, dict::SERVICE_Record::BY_SERVICE, {up(service)});
    if (known.failed) {
      c.databaseAway = true;
      c.dbError = db::Connection::forThread().lastError();
      return;
    }
    if (!known.found) c.invalid(service, tag);
  };
  knownService(f.serviceCode, xml2 ? "type" : "service_code");
  // Blank, D, P and B pass, in either case.
  auto action = [&](const std::string& a, const char* tag) {
    if (!a.empty() && up(a) != "D" && up(a) != "P" && up(a) != "B") c.invalid(a, tag);
  };
  action(f.delAction, "del_action");
  for (const ExtraLegFields& l : f.legs) {
    // A leg without a suburb is passed over before its values are read, so a wrong weight in it
    // refuses nothing. The mail text leaves out the same legs.
    if (l.suburb.empty()) continue;
    ParsedLeg p;
    p.fields = &l;
    number(l.weight, 7, 1, "el_weight", p.weight);
    number(l.cubic, 7, 3, "el_cubic", p.cubic);
    if (auto v = readWhole(l.items, 0, 32767))
      p.items = *v;
    else
      c.invalid(l.items, "el_items");
    knownService(l.service, "el_service");
    action(l.action, "el_action");
    c.legs.push_back(p);
  }
  // Positions are counted in one byte from 3, so 250 legs take 3 to 252 and stay clear of the wrap
  // after 255.
  if (c.legs.size() > 250) c.invalid(std::to_string(c.legs.size()), "extra_leg");
  for (const ContainerFields& k : f.containers) {
    if (k.number.empty()) continue;
    // The upper bound is the largest unsigned 32-bit number, the type the weight is narrowed to
    // when stored.
    if (auto v = readWhole(k.weight, 0, 4294967295LL))
      c.containers.push_back({&k, *v});
    else
      c.invalid(k.weight, "weight");
  }
  // Positions are counted in one byte from 1: 255 containers use 1 to 255, and one more would wrap
  // to 0.
  if (c.containers.size() > 255) c.invalid(std::to_string(c.containers.size()), "container");
  // A failed lookup outweighs any errors found, so a file is not refused on half a check.
  return !c.databaseAway;
}

namespace {

// Writes the file's values over whatever INV holds, so the caller prepares the buffer: cleared for
// a new job, the locked row for an update. Only values given in the file replace anything, apart
// from today's date on a new job.
void fillJob(const ClientJobFields& f, const Date jobDate, const Time ready, const Decimal& cod,
             const Decimal& weight, const Decimal& cubic, long long items, bool update) {
  putText(INV.CLIENT_EMAIL_ADDR, f.email, false);
  putText(INV.CLIENT_CODE, f.clientCode);
  if (!jobDate.empty())
    INV.JOB_DATE = jobDate;
  else if (!update)
    INV.JOB_DATE = Date::today();  // an update keeps the job's date when the file gives none
  putText(INV.REFERENCE, f.reference);
  putText(INV.ORDER_NO, f.orderNumber);
  putText(INV.CONTACT, f.contact);
  putText(INV.OS_DESTINATION, f.osDestination);
  // The file's text is tested, not the number: "0" sets the amount to zero, while a blank keeps
  // what is there. The items, weight and volume below follow the same rule.
  if (!f.codAmount.empty()) INV.COD_AMT = cod;
  putText(INV.FR_LOC, f.puSuburb);
  putText(INV.FR_DET1, f.puCompany);
  putText(INV.FR_DET2, f.puAddr1);
  putText(INV.FR_DET3, f.puAddr2);
  putText(INV.FR_DET4, f.puAddr3);
  putText(INV.SERVICE, f.serviceCode);
  if (!f.items.empty()) INV.ITEMS = static_cast<std::int16_t>(items);
  if (!f.weight.empty()) INV.WEIGHT = weight;
  if (!f.cubic.empty()) INV.CUBIC = cubic;
  putText(INV.TO_ACTION, f.delAction);
  putText(INV.TO_LOC, f.delSuburb);
  putText(INV.TO_DET1, f.delCompany);
  putText(INV.TO_DET2, f.delAddr1);
  putText(INV.TO_DET3, f.delAddr2);
  putText(INV.TO_DET4, f.delAddr3);
  // Free texts keep the client's upper and lower case, like the e-mail address above; the other
  // texts are raised.
  putText(INV.NOTES, f.jobNotes, false);
  putText(INV.COMMENT, f.jobComments, false);
  putText(INV.DRIVER_INSTR, f.driverInstr, false);
  if (!ready.empty()) INV.TIME_READY = ready;
  std::string instr = clip(INV.DRIVER_INSTR.view());
  for (const auto& [label, notes] :
       {std::pair{"Pickup Info: ", &f.puDriverInstr}, std::pair{"Delivery Info: ", &f.delDriverInstr}}) {
    if (notes->empty()) continue;
    // The line break goes in only after existing text: "Ring bell" with the pickup note "Dock 2"
    // becomes "Ring bell", a line break, then "Pickup Info: Dock 2".
    instr += (instr.empty() ? "" : "\r\n") + std::string(label) + *notes;
  }
  // The notes were added at the end, so an overlong text loses the delivery note first.
  INV.DRIVER_INSTR = std::string(utf8Cut(instr, 254));
}

}  // namespace

// Takes one claimed file from its bytes to an outcome. Each early return settles the file: a
// refusal moves it to the error folder, while Skipped and Waiting leave it for a later cycle. The
// order is deliberate in effect: repeats are caught before parsing, and the values are checked
// before book() opens a transaction.
FileOutcome ClientXmlImport::processFile(const ClientFolder& folder, const FoundFile& file) {
  log.Append("Parsing file: " + file.path.string() + "...");
  bool tooLarge = false;
  const auto bytes = readWholeFile(file.path, kMaxJobFileBytes, &tooLarge);
  if (!bytes) {
    // A read failure may pass, so the file stays. A file that is too large will not shrink, so it
    // is refused, without a mail because no address has been read from it.
    if (!tooLarge) {
      log.Append("The file " + file.path.string() + " cannot be read; it is tried again next cycle");
      return FileOutcome::Skipped;
    }
    return refuse(folder, file, "", "The file is larger than the import takes.\r\n");
  }
  // The hash covers the whole content and is stored by book() together with the job. A file whose
  // job was committed but which could not be moved is thereby known again and not booked twice.
  const std::string hash = sha256Hex(*bytes);
  if (const auto before = settleIfImportedBefore(kServiceName, file.name, file.path, folder.processedDir,
                                                 hash, [&](const std::string& line) { log.Append(line); }))
    return *before;

  XmlFile xml;
  parseJobXml(*bytes, xml);
  if (!xml.ok()) {
    if (xml.notWellFormed && intake.withinGrace(file)) {
      // Perhaps an upload that paused: it is given back and looked at again.
      log.Append("The file " + file.name + " is not complete yet (" + xml.problem + "); it waits");
      return FileOutcome::Skipped;
    }
    log.Append("Invalid file: " + xml.problem);
    // The working record does not exist yet, so the address is sought in whatever part of the
    // document was parsed.
    return refuse(folder, file, oneMailAddress(fileMailAddress(xml.doc)),
                  "The file cannot be read: " + xml.problem + ".\r\n");
  }
  if (jobFileLayout(xml.doc) == JobFileLayout::OlderJobs) {
    // Such a file stays in the folder and turns up each cycle; the set lets the log mention each
    // path only once.
    if (toldNotOurs_.insert(folder.jobDir / file.name).second)
      log.Append("The file " + file.name + " is in the older job layout; it is left for xjobgate");
    return FileOutcome::NotOurs;
  }
  ClientJobFields f = readClientJob(xml.doc);
  // Must come before any refusal by name or content and before booking, because those mails go to
  // `f.email` and the job stores it. If nothing usable is left the address is blank, which an
  // update treats as not given.
  if (const std::string one = oneMailAddress(f.email); one != f.email) {
    log.Append("The e-mail address \"" + f.email + "\" is not one address; " +
               (one.empty() ? std::string("no mail goes to it") : "only " + one + " is taken"));
    f.email = one;
  }
  // Tested only after the file was read, so that the client's address is known for the refusal
  // mail.
  if (const std::optional<std::string> why = refusedName(file.name)) {
    log.Append("The file " + file.name + " is refused for its name");
    return refuse(folder, file, f.email, *why);
  }
  log.Append("Validating data...");
  Checked c;
  // Asked before the error count, which may be incomplete when a lookup failed.
  if (!checkFile(folder, f, c)) {
    log.Append("Error on Validating data, retrying next cycle: " + c.dbError.describe());
    return FileOutcome::Waiting;
  }
  if (c.errors > 0) {
    log.Append("Invalid data found");
    return refuse(folder, file, f.email, c.errorText);
  }
  log.Append("All data ok");
  const std::string type = up(f.jobType);
  // Only XML1 can get here with another type, a blank one included. The file goes to processed
  // without a job and without a mail.
  if (type != "NEW" && type != "UPDATE") {
    log.Append("Job type \"" + f.jobType + "\" is neither NEW nor UPDATE: nothing done");
    return finishMove(folder, file, FileOutcome::NothingDone);
  }
  return book(folder, file, hash, f, c);
}

// Stores the job in one transaction and then moves the file. `failure` carries the outcome through
// the steps: once it is set the later steps are passed over, the transaction is undone, and the
// file either waits or is refused, depending on whether the database was lost.
FileOutcome ClientXmlImport::book(const ClientFolder& folder, const FoundFile& file, const std::string& hash,
                                  const ClientJobFields& f, Checked& c) {
  // Stays 0, the clock of this machine, when the client has no branch or the branch has no time
  // zone row.
  std::int32_t offset = 0;
  if (!c.branch.empty()) {
    dict::TIMEZONE_Record zone;
    if (dict::readRow(zone, c.branch).found) offset = zone.OFFSET;
  }
  log.Append("CLIENT: " + up(f.clientCode) + " TIMEZONE OFFSET: " + std::to_string(offset));
  const Time localTime = offsetClockTime(Time::now(), offset);
  const bool update = up(f.jobType) == "UPDATE";
  // A new job without a ready time is ready now; an update without one keeps the job's.
  const Time ready = !c.timeReady.empty() ? c.timeReady : update ? Time() : localTime;

  std::string failure;    // why the file is refused
  db::DbError dbFailure;  // set when the database itself failed
  // Keeps the name of the step for the refusal text and the database's error for the choice
  // between waiting and refusing.
  auto failed = [&](const std::string& what, const db::DbError& e) {
    failure = what;
    dbFailure = e;
    log.Append("Error with " + what + ": " + e.describe());
  };
  std::uint32_t jobNo = 0;
  std::string subject, text, to;
  {
    // The block bounds the transaction: the refusal after it, with its file move and mail, runs
    // when the work is over. The refusals inside the block end the work first for the same reason.
    db::Work tx;
    if (!tx.ok()) {
      log.Append("Start transaction failed; the file waits for the next cycle");
      return FileOutcome::Waiting;
    }
    if (update) {
      jobNo = *c.jobNo;
      log.Append("Updating Job: " + std::to_string(jobNo));
      // The job, locked, into INV: the row the update below writes.
      const table::RowRead read = dict::readRow(INV, jobNo, table::ReadLock::ForUpdate);
      if (read.failed) {
        log.Append("Database error, the file waits for the next cycle: " + ACCESS_INV.dbError().describe());
        return FileOutcome::Waiting;
      }
      const bool found = read.found;
      const std::string owner = found ? up(clip(INV.CLIENT_CODE.view())) : "";
      if (!found || owner != folder.clientCode) {
        // Another client's job is answered as if it did not exist.
        log.Append("Failed to find job (" + std::to_string(jobNo) + ") for job update process");
        scrollLine(screenStamp() + " Failed to find jobno: " + std::to_string(jobNo) + " for job update");
        (void)tx.refuse("Error", "job not found for updating");
        (void)tx.finish();
        return refuse(folder, file, f.email, " Value \"" + f.jobNo + "\" not found for updating.\r\n");
      }
      // An update rewrites the job, its legs and its containers: only a job still booked.
      if (const jobrules::Verdict verdict =
              jobrules::check(jobrules::Road::XmlImport, jobrules::Action::Change, INV);
          !verdict) {
        log.Append("Job " + std::to_string(jobNo) + ": " + std::string(verdict.message));
        (void)tx.refuse("Error", "update refused");
        (void)tx.finish();
        return refuse(folder, file, f.email,
                      "Job (JobNo: " + std::to_string(jobNo) + ") " + refusedUpdateText(verdict.reason) +
                          ", update refused.\r\n");
      }
      log.Append("Updating existing job: " + std::to_string(jobNo) + " - " + clip(INV.BOOKED_BY.view()) +
                 "...");
      // INV holds the stored row here, so fields the file leaves blank keep their values. Legs and
      // containers are not merged that way: an update that names none leaves the job with none.
      fillJob(f, c.jobDate, ready, c.cod, c.weight, c.cubic, c.items, true);
      log.Append("Updating main job details on database...");
      if (ACCESS_INV.tryUpdate() != 0)
        failed("inv", ACCESS_INV.dbError());
      else {
        // The job's legs and containers go: the file's take their places.
        if (const table::Changed legs = table::deleteWhere(table::eq(&dict::INV_FOJ_Record::JOB_NO, jobNo));
            !legs)
          failed("inv_foj", legs.error);
        else if (const table::Changed boxes =
                     table::deleteWhere(table::eq(&dict::INV_CONT_Record::JOB_NO, jobNo));
                 !boxes)
          failed("inv_cont", boxes.error);
      }
    } else {
      log.Append("Creating new job...");
      // The buffer is shared by all files and blank values are not written to it, so without this
      // a new job would take over fields from the job before it.
      INV = {};
      jobNo = GET_NEXT_NUMBER("INV");
      log.Append("Job Number: " + std::to_string(jobNo));
      // Zero stands for no number. The file is not at fault, so it waits instead of being refused.
      if (jobNo == 0) {
        log.Append("No job number could be had; the file waits for the next cycle");
        return FileOutcome::Waiting;
      }
      // Set for new jobs only: an update keeps the job's branch, who booked it and when it was
      // created.
      INV.JOB_NO = jobNo;
      INV.BOOKED_VIA = "D";
      INV.BOOKED_BY = "QGT";
      INV.DATE_CREATED = Date::today();
      INV.TIME_CREATED = localTime;
      INV.BRANCH = c.branch;
      fillJob(f, c.jobDate, ready, c.cod, c.weight, c.cubic, c.items, false);
      if (ACCESS_INV.add() != 0) failed("inv", ACCESS_INV.dbError());
    }
    std::uint8_t position = 3;
    for (const ParsedLeg& p : c.legs) {
      // After a failure no further row is tried: the transaction will be undone, and the first
      // reason is the one to report.
      if (!failure.empty()) break;
      const ExtraLegFields& l = *p.fields;
      // Cleared for each leg, so that a column not set below does not carry over from the previous
      // one.
      INV_FOJ = {};
      INV_FOJ.JOB_NO = jobNo;
      INV_FOJ.POSITION = position++;
      INV_FOJ.SERVICE = up(l.service);
      INV_FOJ.TO_ACTION = up(l.action);
      INV_FOJ.TO_LOC = up(l.suburb);
      INV_FOJ.TO_DET1 = up(l.company);
      INV_FOJ.TO_DET2 = up(l.addr1);
      INV_FOJ.TO_DET3 = up(l.addr2);
      INV_FOJ.TO_DET4 = up(l.addr3);
      INV_FOJ.WEIGHT = p.weight;
      INV_FOJ.CUBIC = p.cubic;
      INV_FOJ.ITEMS = static_cast<std::int16_t>(p.items);
      INV_FOJ.DRIVER_INSTR = l.driverInstr;
      if (ACCESS_INV_FOJ.add() != 0) failed("inv_foj", ACCESS_INV_FOJ.dbError());
    }
    std::uint8_t containerPosition = 1;
    for (const auto& [k, weight] : c.containers) {
      if (!failure.empty()) break;
      INV_CONT = {};
      INV_CONT.JOB_NO = jobNo;
      INV_CONT.POSITION = containerPosition++;
      INV_CONT.CONTAINER_NO = k->number;
      INV_CONT.SEAL_NO = k->seal;
      INV_CONT.WEIGHT = static_cast<std::uint32_t>(weight);
      if (ACCESS_INV_CONT.add() != 0) failed("inv_cont", ACCESS_INV_CONT.dbError());
    }
    // Recorded in the job's own transaction, so that the job and the memory of its file are kept
    // or undone together. Recorded separately, a stop in between could book the file twice or lose
    // the job.
    if (failure.empty()) {
      db::DbError e;
      if (!recordImportedFile({kServiceName, file.name, hash, "", folder.clientCode, jobNo, 1}, &e))
        failed("xml_imports", e);
    }
    if (failure.empty()) {
      // Owed with the job and sent once it has committed: a stop between leaves it owed.
      subject = std::string(update ? "Job updated in XML file for account "
                                   : "Job received in XML file for account ") +
                clip(INV.CLIENT_CODE.view());
      // Built while INV still holds the job as stored, after the number and the raised texts are
      // in place.
      text = clientJobMailText(f);
      // Taken from the job, not from the file: an update that gives no address still mails the one
      // stored earlier. With no address at all, no mail is owed and the job is booked just the
      // same.
      to = clip(INV.CLIENT_EMAIL_ADDR.view());
      if (!to.empty() && !oweJobMail(tx, kServiceName, jobNo, hash, jobMail(to, subject, text), mailTried()))
        failed("owed_effect", tx.failure().error);
    }
    // A commit that fails counts like any failed step, so the file is not moved to processed on
    // the strength of it.
    if (failure.empty() && !tx.finish()) failed("commit", tx.failure().error);
    if (!failure.empty()) {
      (void)tx.refuse("Error", failure);
      (void)tx.finish();  // undone before any mail
      // Only a lost database makes the file wait. Any other database error would come back with
      // the same file, so that file is refused below.
      if (isDatabaseAway(dbFailure)) {
        log.Append("The database went away; the file waits for the next cycle");
        return FileOutcome::Waiting;
      }
    }
  }
  if (!failure.empty())
    return refuse(folder, file, f.email,
                  update ? "Error on updating main job detail, JobNo: " + std::to_string(jobNo) + "\r\n"
                         : "The job could not be stored (" + failure + ").\r\n");

  // Committed (the client's mail has been tried): the file moves.
  const FileOutcome moved = finishMove(folder, file, FileOutcome::Imported);
  log.Append(std::string(64, '#') + " ");
  log.AppendLines(hhmmss(Time::now()) + "\r\n --- File: " + file.path.string() +
                  " ---\r\n\r\nEmail address: " + to + "\r\n\r\n" + text);
  return moved;
}

// Ends a file that needs no refusal. When the move fails, an imported file still counts as
// imported, because its job is committed and its hash recorded; a file with nothing done becomes
// Skipped, because nothing was recorded and it is read anew next cycle.
FileOutcome ClientXmlImport::finishMove(const ClientFolder& folder, const FoundFile& file,
                                        FileOutcome outcome) {
  std::string problem;
  if (!moveIntoFolder(file.path, folder.processedDir, &problem)) {
    log.Append("The file could not be moved to processed: " + problem);
    return outcome == FileOutcome::NothingDone ? FileOutcome::Skipped : outcome;
  }
  return outcome;
}

// Moves the file to the error folder, logs why, and mails the client when there is an address.
// Callers inside a transaction end it before they come here.
FileOutcome ClientXmlImport::refuse(const ClientFolder& folder, const FoundFile& file,
                                    const std::string& toAddress, const std::string& errorText) {
  std::string problem;
  // The move comes before the mail. In the other order a file that cannot be moved would bring the
  // client the same mail every cycle.
  const auto target = moveIntoFolder(file.path, folder.errorDir, &problem);
  if (!target) {
    // The file stays and is read again next cycle; nothing is lost.
    log.Append("The file could not be moved to the error folder: " + problem);
    return FileOutcome::Skipped;
  }
  // The name comes from the client; escaping it keeps a line break in the name from splitting the
  // log entry.
  log.AppendLines("File " + escapeControls(file.name) + " moved to " + escapeControls(target->string()) +
                  ": " + errorText);
  if (toAddress.empty()) return FileOutcome::Refused;
  // The attachment is the file at its new place, since the old path no longer holds it. If the
  // mail fails, the file still counts as refused.
  if (sendMail(
          toAddress, "XML file \"" + file.name + "\" contains invalid data",
          "The following errors were found in file: " + escapeControls(file.name) + "\r\n\r\n" + errorText,
          mail::attachmentField(target->string())))
    log.Append("Sent email for notifying error.");
  return FileOutcome::Refused;
}

// Gathers all that a send needs into one value, which can go out at once or be stored as owed. The
// sender from the settings table wins; GLO's sender is used when that one is blank.
JobMail ClientXmlImport::jobMail(const std::string& to, const std::string& subject, const std::string& text) {
  const std::string configured = clip(GET_SYSTABLE_VALUE("QGTSenderAddress"));
  // These GLO fields belong to the calling thread, so another thread would see its own values and
  // not the ones set here.
  return {clip(GLO.EMAILSERVER.view()),
          GLO.EMAILPORT,
          configured.empty() ? clip(GLO.EMAILFROM.view()) : configured,
          to,
          subject,
          std::string(utf8Cut(text, 1024))};
}

// Logs each attempt and lists it in `mailsSent`, whether or not it went out.
void ClientXmlImport::mailed(const JobMail& m, const mail::SendResult& result) {
  log.Append("GET GLO:EmailFrom: " + m.from + " to: " + m.to + " subject: " + m.subject);
  if (!result) log.Append("The e-mail to " + m.to + " could not be sent: " + mail::describeFailure(result));
  mailsSent.emplace_back(m.to, m.subject);
}

// The returned function refers to this object, so it must not be called after the import is gone.
// It is given both to the settling of owed mails and to the owing of a new one.
JobMailTried ClientXmlImport::mailTried() {
  // The log says what the sending did: a failed send is logged as failed.
  return [this](const JobMail& m, const mail::SendResult& result) {
    mailed(m, result);
    if (result) log.Append("Email sent for notifying job creation/update");
  };
}

// Sends at once and outside the owed mails, as refuse() needs it: a failed send is logged and not
// repeated.
bool ClientXmlImport::sendMail(const std::string& to, const std::string& subject, const std::string& text,
                               const std::string& attachment) {
  const JobMail m = jobMail(to, subject, text);
  const auto result =
      EMAIL_SEND_AUTO(m.server, std::to_string(m.port), m.from, m.to, m.subject, "", "", attachment, m.text);
  mailed(m, result);
  return static_cast<bool>(result);
}

// Reads the main job from INV and the legs from the file's record, so it must be called while INV
// still holds the job that `f` describes.
std::string clientJobMailText(const ClientJobFields& f) {
  auto line = [](const char* label, const std::string& value) { return mailLine(label, value); };
  std::string t;
  t += line("Our Job ID.....: ", std::to_string(INV.JOB_NO)) + "\r\n";
  t += line("Account .......: ", clip(INV.CLIENT_CODE.view()));
  t += line("Job Date.......: ", slashDate(INV.JOB_DATE));
  t += line("Time ready ....: ", hhmm(INV.TIME_READY));
  t += line("Reference .....: ", clip(INV.REFERENCE.view()));
  t += line("Contact .......: ", clip(INV.CONTACT.view())) + "\r\n";
  t += jobMailPickup(3) + "\r\n";
  t += jobMailGoods(fixed(INV.WEIGHT.value(), 1), fixed(INV.CUBIC.value(), 3)) + "\r\n";
  t += line("Action.........: ", clip(f.delAction));
  t += jobMailDelivery(3);
  // Counts only the legs that are shown: of three legs with the second lacking a suburb, the mail
  // numbers the others 1 and 2, and they are the ones stored at positions 3 and 4.
  int n = 0;
  for (const ExtraLegFields& l : f.legs) {
    if (l.suburb.empty()) continue;
    t += "\r\n" + line("Extra Leg ", std::to_string(++n)) + "-----------\r\n";
    t += line("Service Code ..: ", up(l.service));
    // The legs' numbers are read again from the file's text; text that gives no number is shown as
    // 0.
    t += line("Number of Items: ", std::to_string(readWhole(l.items, 0, 32767).value_or(0)));
    t += line("Weight (Kgs)...: ", fixed(readNumber(l.weight, 7, 1).value_or(Decimal(0)), 1));
    t += line("Cubic Metres...: ", fixed(readNumber(l.cubic, 7, 3).value_or(Decimal(0)), 3)) + "\r\n";
    t += line("Action ........: ", up(l.action));
    t += line("Suburb/Town....: ", up(l.suburb));
    t += line("Company Name ..: ", up(l.company));
    t += line("Address 1 .....: ", up(l.addr1));
    t += line("        2 .....: ", up(l.addr2));
    t += line("        3 .....: ", up(l.addr3));
  }
  // Cut to the same width that jobMail() applies, so a job with many legs loses the last of them
  // in the mail, though not in the database.
  return std::string(utf8Cut(t, 1024));
}

}  // namespace vok::integration
