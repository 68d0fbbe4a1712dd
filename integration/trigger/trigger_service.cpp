/*
 * Turns job events into files and e-mails. start() must succeed first, as it fills the settings
 * that the rest reads. Each cycle() settles what is still owed, then claims events one at a time,
 * each in its own transaction; handle() records the notification as an owed effect along with the
 * event's removal. notify() then loads the job into the shared INV record, reads the client's
 * rules and, for each, has produce() write the file before it is mailed. INV and the mail fields
 * in GLO are global, so this work must not run in parallel within one process.
 */
#include "integration/trigger/trigger_service.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <vector>

#include "accounts/periodend/delivery_pdf.h"
#include "dictionary/library/glo.h"
#include "dictionary/tables/inv.h"
#include "integration/library/log_writer.h"
#include "integration/trigger/delivery_outputs.h"
#include "integration/trigger/older_rules.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "services/mail/email_send.h"
#include "services/mail/email_setup.h"
#include "services/settings/company_row.h"
#include "services/settings/folders.h"
#include "services/settings/owed_effects.h"
#include "services/settings/settings_access.h"

namespace vok::integration {

namespace fs = std::filesystem;

namespace {

std::string twoDigits(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}

std::string clockText(Time t) {
  int h = 0, m = 0, s = 0, cs = 0;
  t.toHms(h, m, s, cs);
  return twoDigits(h) + ":" + twoDigits(m) + ":" + twoDigits(s);
}

struct Rule {
  std::string clientCode, address, addressType, format, subject, params, imageOnDoc;
};

// The rules of the job's client for the event (its name compared exactly) that apply to
// every service or to the job's own, in the order they were made.
bool readRules(const std::string& action, std::vector<Rule>& rules, db::DbError& error) {
  // Takes the client and service from INV, so the job must have been fetched before this is
  // called.
  db::Statement st;
  if (!st.run("SELECT CLIENT_CODE, ADDRESS, ADDRESS_TYPE, FORMAT, EMAIL_SUBJECT, PARAMS, IMAGE_ON_DOC "
              "FROM notify WHERE CLIENT_CODE = ? AND ACTION COLLATE utf8mb4_bin = ? "
              "AND (SERVICE = '' OR SERVICE = ?) ORDER BY ID",
              {INV.CLIENT_CODE.clip(), action, INV.SERVICE.clip()})) {
    error = st.error();
    return false;
  }
  while (st.fetch()) {
    Rule r;
    // The pointers stand in the order of the select list; a column added to one must be added at
    // the same place in the other.
    std::string* fields[] = {&r.clientCode, &r.address, &r.addressType, &r.format,
                             &r.subject,    &r.params,  &r.imageOnDoc};
    for (int i = 0; i < 7; ++i) *fields[i] = clip(st.text(i + 1).value_or(""));
    rules.push_back(std::move(r));
  }
  // The end of the rows and a broken read both end the loop; rules already added stay in `rules`,
  // and false tells the caller not to act on them.
  if (st.failed()) {
    error = st.error();
    return false;
  }
  return true;
}

// Writes `bytes` beside `path` and renames it over `path` only once it is complete.
bool writeWhole(const fs::path& path, const std::string& bytes) {
  // The partial file lies in the same folder because a rename cannot cross file systems, and its
  // leading dot keeps it out of ordinary listings.
  const fs::path part = path.parent_path() / ("." + path.filename().string() + ".part");
  {
    std::ofstream f(part, std::ios::binary | std::ios::trunc);
    f << bytes;
    // Buffered bytes may fail only when written out, as on a full disk, so the stream is flushed
    // before its state is tested.
    f.flush();
    if (!f) {
      std::error_code ec;
      fs::remove(part, ec);
      return false;
    }
  }
  std::error_code ec;
  // Replaces the empty file that claimUniqueFile left at `path`, so a reader sees either that
  // empty file or the whole output.
  fs::rename(part, path, ec);
  if (ec) fs::remove(part, ec);
  return !ec;
}

}  // namespace

// Reserves a name by creating an empty file, which the caller must fill or remove. A taken name
// gets a number before its extension: "a.csv", then "a-2.csv", up to "a-999.csv". An empty path
// means that no file could be created.
fs::path claimUniqueFile(const fs::path& folder, const std::string& name) {
  const fs::path base(name);
  const std::string stem = base.stem().string(), ext = base.extension().string();
  std::error_code ec;
  // An error here needs no check of its own: without the folder the open below fails and gives the
  // empty path.
  fs::create_directories(folder, ec);
  for (int n = 1; n < 1000; ++n) {
    const fs::path p = folder / (n == 1 ? name : stem + "-" + std::to_string(n) + ext);
    // O_EXCL makes the test and the creation one step, so two processes cannot both get the same
    // name.
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return p;
    }
    // Another number helps only when the name is taken; any other error would come back for each
    // one.
    if (errno != EEXIST) return {};
  }
  return {};
}

void TriggerService::logLine(const std::string& text) {
  // No log file is set until start() has found a log folder, so earlier lines, and all lines
  // without such a folder, are dropped.
  if (settings.logFile.empty()) return;
  std::ofstream f(settings.logFile, std::ios::binary | std::ios::app);
  // Control characters are escaped before the cut, so the limit applies to the text as it is
  // written.
  f << clip(utf8Cut(escapeControls(text), 2000)) << "\r\n";  // one call, one line
}

bool TriggerService::start() {
  // Comes first because the sender check below reads GLO.EMAILFROM.
  EMAIL_SETUP();
  if (dict::CONTROL_Record c; readCompanyRow(c)) settings.companyName = c.COY_NAME.clip();
  int critical = 0;
  // Counts and collects instead of returning, so one failed start reports every missing setting
  // together.
  auto error = [&](const std::string& text) {
    ++critical;
    startMessages.push_back(text);
    std::cerr << "Error: " << text << "\n";
  };
  settings.outputFolder = clip(GET_SYSTABLE_VALUE("Milestone Files Folder"));
  if (settings.outputFolder.empty())
    error("Please enter a valid directory entry for \"Milestone Files Folder\" in System Parameters");
  // The setting itself: without it the e-mail set-up would make up a sender of its own.
  if (GLO.EMAILFROM.clip().empty() || clip(GET_SYSTABLE_VALUE("SmtpSenderAddress")).empty())
    error("The System Parameter \"SmtpSenderAddress\" must contain the email address emails will be send by");
  if (critical > 0) {
    char count[8];
    std::snprintf(count, sizeof count, "%2d", critical);
    startMessages.push_back(std::string("There are ") + count +
                            " critical errors. Please fix System variables and try again.");
    std::cerr << "Warning: " << startMessages.back() << "\n";
    return false;
  }
  screen.status = "Waiting for time loop ...";
  screen.limit = 11999;
  const std::string logFolder = clip(GET_FOLDER_NAME("Milestone Log Folder"));
  if (!logFolder.empty() && CHECK_DIRECTORY_EXISTENCE(logFolder)) {
    const Date d = Date::today();
    // Named for the day the service starts, as in VOKTRIGGER_2012-02-06.log; the date is not
    // worked out again in the cycles.
    settings.logFile = (fs::path(logFolder) / ("VOKTRIGGER_" + std::to_string(d.year()) + "-" +
                                               twoDigits(d.month()) + "-" + twoDigits(d.day()) + ".log"))
                           .string();
    // Opening in append mode creates the file at once and keeps what an earlier start of the same
    // day wrote.
    std::ofstream touch(settings.logFile, std::ios::binary | std::ios::app);
    screen.logFileName = settings.logFile;
  } else {
    std::cerr << "Warning: the log folder \"" << logFolder
              << "\" cannot be made; the service runs without a log\n";
  }
  // Done after the log is set up so that its outcome can be logged. A failed conversion does not
  // keep the service from starting.
  const OlderRulesConversion converted = convertOlderNotifySettings();
  if (converted.failed) logLine("The older notification settings cannot be converted: " + converted.problem);
  if (converted.rulesAdded > 0)
    logLine("Notification rules made from the older settings: " + std::to_string(converted.rulesAdded));
  return true;
}

// False means that the database is away. Other failures, a request to stop and an empty queue all
// return true.
bool TriggerService::cycle(const std::function<bool()>& stopping) {
  // What an earlier cycle, or a copy that stopped, owes still goes first.
  const services::OwedPass owed =
      services::settleOwedEffects(kNotifyEffect, [this](const OwedEffect& e) { return notify(e); });
  if (owed.failed) {
    logLine("The notifications owed cannot be read: " + owed.error.describe());
    if (isDatabaseAway(owed.error)) return false;
  }
  // Moves past each claimed event, even one whose removal failed, so a bad event cannot hold the
  // loop. It starts at 0 again in the next cycle, which gives such an event another try.
  long long after = 0;
  // Tested between events, so a stop never interrupts one that has been claimed.
  while (!(stopping && stopping())) {
    db::Work tx;
    if (!tx.ok()) return !isDatabaseAway(tx.failure().error);
    const JobEventClaim claim = claimNextJobEvent(JobEventConsumer::Notifications, after);
    if (claim.failed) {
      logLine("The job events cannot be read: " + claim.error.describe());
      return !isDatabaseAway(claim.error);
    }
    if (!claim.event) break;
    after = claim.event->id;
    if (handle(tx, *claim.event) == Handled::DatabaseAway) return false;
    db::DbError error;
    // The removal commits together with the owed effect that handle() recorded; if either step
    // fails, neither is kept.
    if (!removeJobEvent(claim.event->id, error) || !tx.finish()) {
      // `error` is set when the removal itself failed; otherwise the reason lies with the commit.
      const db::DbError& why = error.failed() ? error : tx.failure().error;
      logLine("The job event " + std::to_string(claim.event->id) + " cannot be removed: " + why.describe());
      if (isDatabaseAway(why)) return false;
    }
  }
  const Date d = Date::today();
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  screen.status = "Waiting for next processing cycle ... last cycle " + clockText(Time::now()).substr(0, 5) +
                  "  " + twoDigits(d.day()) + " " + months[d.month() - 1] + " " + std::to_string(d.year());
  return true;
}

TriggerService::Handled TriggerService::handle(db::Work& work, const JobEvent& event) {
  // Cleared first so that no field of the previous job remains if the fetch finds nothing.
  INV = {};
  INV.JOB_NO = event.jobNo;
  if (ACCESS_INV.tryFetch(dict::INV_Record::JOB_NO_KEY) != 0) {
    // A job that is gone is passed over without a trace; a database that is gone is not.
    return ACCESS_INV.dbError().failed() && isDatabaseAway(ACCESS_INV.dbError()) ? Handled::DatabaseAway
                                                                                 : Handled::Done;
  }
  // Owed with the event's removal, and made once that has committed: the server may undo
  // the work (the next cycle then takes the event again), and a stop after the commit
  // leaves it owed for the next cycle, never lost.
  if (!services::oweEffect(work,
                           {std::string(kNotifyEffect), std::to_string(event.id),
                            std::to_string(event.jobNo) + " " + event.action},
                           [this](const OwedEffect& effect) { return notify(effect); }))
    return isDatabaseAway(work.failure().error) ? Handled::DatabaseAway : Handled::Done;
  return Handled::Done;
}

// Returns false when the job or its rules cannot be read. Once the rules are read it returns true,
// even if a file or an e-mail failed: those are logged and not tried again, since a repeat would
// also send the other rules' messages twice.
bool TriggerService::notify(const OwedEffect& effect) {
  // The payload is the one handle() wrote, such as "1234 DELIVERY": the number ends at the first
  // blank and the rest is the action.
  const std::size_t space = effect.payload.find(' ');
  const std::string effectAction =
      space == std::string::npos ? std::string() : effect.payload.substr(space + 1);
  INV = {};
  INV.JOB_NO = static_cast<std::uint32_t>(std::strtoul(effect.payload.c_str(), nullptr, 10));
  if (ACCESS_INV.tryFetch(dict::INV_Record::JOB_NO_KEY) != 0) {
    if (!ACCESS_INV.dbError().failed()) return true;  // the job is gone: nothing to tell
    logLine("The job " + std::to_string(INV.JOB_NO) + " cannot be read: " + ACCESS_INV.dbError().describe());
    return false;
  }
  std::vector<Rule> rules;
  db::DbError error;
  if (!readRules(effectAction, rules, error)) {
    logLine("The notification rules of job " + std::to_string(INV.JOB_NO) +
            " cannot be read: " + error.describe());
    return false;
  }
  const std::string jobText = std::to_string(INV.JOB_NO);
  for (const Rule& rule : rules) {
    const std::string start = "<START><Time: " + clockText(Time::now()) + "><Job No: " + jobText +
                              "><Client: " + rule.clientCode + "><Action: " + effectAction +
                              "><Service: " + INV.SERVICE.clip() + ">";
    logLine(start);
    screen.putInFront(start + "\r\n");
    logLine("FORMAT: " + rule.format);
    logLine("TO: (" + rule.addressType + ") " + rule.address);
    // Other address types leave this empty: the file is still written, but no e-mail goes out.
    const std::string recipient = rule.addressType == "EM" ? rule.address : "";
    const std::string subject = !rule.subject.empty()
                                    ? rule.subject
                                    : effectAction + ": Job No. " + jobText + " from " + settings.companyName;
    const std::string name =
        notificationFileName(rule.format, effectAction, rule.params, INV.JOB_NO, Date::today(), Time::now());
    // Other actions go through the same log lines but write no file and therefore send nothing.
    const bool producing = effectAction == "DELIVERY" && !name.empty();
    // The name is claimed before anything is written, so two outputs of one second
    // (or of two copies of the service) never replace one another.
    fs::path path = producing ? claimUniqueFile(settings.outputFolder, name) : fs::path();
    // Logs the claimed path, which may carry a number; without a claim it shows the name that
    // would have been used.
    logLine("File Name: " + (name.empty() ? std::string()
                             : producing && !path.empty()
                                 ? path.string()
                                 : (fs::path(settings.outputFolder) / name).string()));
    std::string written;
    if (producing && path.empty())
      logLine("The file " + name + " cannot be made in " + settings.outputFolder);
    else if (producing)
      written = produce(rule.format, rule.params, rule.imageOnDoc, path);
    logLine("<END><Time: " + clockText(Time::now()) + ">");
    logLine("");
    // An e-mail needs both a recipient and a finished file.
    if (recipient.empty() || written.empty()) continue;
    mail::fillBlockForFile(written, subject, recipient);
    // Set for each message, because GLO keeps its value and a PDF's text would otherwise appear in
    // the next rule's e-mail.
    GLO.EMAILMESSAGETEXT = rule.format == "PDF" ? "Delivery Information attached." : "";
    const auto sent = mail::sendBlockUnattended();
    if (!sent) logLine("The e-mail to " + recipient + " could not be sent: " + mail::describeFailure(sent));
  }
  return true;
}

// Writes one rule's output into the file claimed for it; the path written, or ""
// (logged, and the claimed file removed) when nothing was produced.
std::string TriggerService::produce(const std::string& format, const std::string& params,
                                    const std::string& imageOnDoc, const fs::path& path) {
  std::error_code ec;
  bool ok = false;
  if (format == "PDF") {
    logLine("Procedure: PDF_DELIVERY");
    periodend::DeliveryPdfOptions o;
    o.logo = imageOnDoc;
    o.fileName = path.filename().string();
    const periodend::DeliveryPdfResult r = periodend::writeDeliveryPdf(INV.JOB_NO, settings.outputFolder, o);
    // The claimed file already exists and is empty, so its size is checked as well as the writer's
    // own answer.
    ok = r.written && fs::file_size(path, ec) > 0;
    if (!ok) logLine("The delivery PDF was not produced: " + r.error);
  } else if (format == "BRQ") {
    logLine("Procedure: BRQ_DELIVERY");
    ok = writeWhole(path, deliveryLine(params, INV));
  } else {
    // Reached for WZAIR and DOVER, the only other formats for which notificationFileName gives a
    // name.
    logLine("Procedure: WZ_DELIVERY");
    ok = writeWhole(path, deliveryStatusXml(format, params, INV, Date::today(), Time::now()));
  }
  if (ok) return path.string();
  // The PDF branch has already logged its own reason.
  if (format != "PDF") logLine("The file " + path.string() + " cannot be written");
  // Removes the claimed file so that no empty or partial output is left in the folder for a reader
  // to pick up.
  fs::remove(path, ec);
  return {};
}

}  // namespace vok::integration
