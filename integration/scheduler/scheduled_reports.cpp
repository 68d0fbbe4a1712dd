/*
 * Makes one scheduled report for a row and tells the scheduler how it went. runScheduledReport
 * picks the runner by program name; each runner checks the row, makes its report under an
 * UnattendedRun that gathers the messages shown, and turns the outcome into a result and a log
 * text. The KPI runner reserves its file and mails it itself, while the other report does its own
 * mailing. Anything but Sent makes the scheduler put the row's date back.
 */
#include "integration/scheduler/scheduled_reports.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "accounts/analysis/client_kpi.h"
#include "accounts/documents/not_trading.h"
#include "dictionary/library/glo.h"
#include "dictionary/reads/custfile.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/report/file_name_parts.h"
#include "platform/ui/scripted_event_source.h"
#include "platform/ui/thread_context.h"
#include "services/mail/email_send.h"
#include "services/settings/folders.h"
#include "services/settings/settings_access.h"

namespace vok::integration {

namespace {

using Result = ScheduledRun::Result;

// A report run with nobody at the screen: its progress windows get the time they need
// (the thread's own headless source would close them before their first tick), every
// message takes its default answer and is kept, so the run's log can tell of it.
class UnattendedRun {
 public:
  // Replaces the thread's event source until the destructor puts the old one back, so an instance
  // belongs in a block that holds just the report call. Copying is barred because a second
  // destructor would restore the source again.
  UnattendedRun() {
    source_.idle(std::chrono::hours(2));
    previous_ = ui::setEventSource(&source_);
  }
  ~UnattendedRun() { ui::setEventSource(previous_); }
  UnattendedRun(const UnattendedRun&) = delete;
  UnattendedRun& operator=(const UnattendedRun&) = delete;

  // The warnings and errors shown, joined for the log; empty when there were none.
  std::string troubles() const {
    std::string text;
    for (const auto& m : source_.messages())
      if (m.icon == Icon::Error || m.icon == Icon::Exclamation)
        text += (text.empty() ? "" : "; ") + m.caption + ": " + m.text;
    // Bars and line ends become blanks, so the joined messages stay one log entry.
    for (char& c : text)
      if (c == '|' || c == '\r' || c == '\n') c = ' ';
    return text;
  }

 private:
  ui::ScriptedEventSource source_;
  ui::EventSource* previous_ = nullptr;
};

// The setting wins; when it is blank the address is made up as admin@ and the global domain name.
std::string senderAddress() {
  std::string sender = clip(GET_SYSTABLE_VALUE("voksched sender email address"));
  return sender.empty() ? "admin@" + clip(std::string(GLO.DOMAINNAME.view())) : sender;
}

// Reads through the shared CUSTFILE record, which holds the client's row after a hit. After a miss
// it is cleared, so no other client's data stays behind, and the code itself serves as the name.
std::string clientName(const std::string& code) {
  // A code longer than the column names no client (the key would cut it short).
  if (utf8Length(code) <= decltype(CUSTFILE.CLIENT_CODE)::capacity && dict::readRow(CUSTFILE, code).found)
    return CUSTFILE.NAME.clip();
  CUSTFILE = {};
  return code;
}

}  // namespace

void kpiPeriod(Date today, Date& first, Date& last) {
  // The day before the 1st of this month needs no month lengths: on 15 March 2024 it gives 29
  // February 2024, and the period starts on 1 January 2024.
  last = Date::fromYmd(today.year(), today.month(), 1) - 1;
  first = Date::fromYmd(last.year(), 1, 1);
}

std::string reserveOutputFile(const std::string& folder, const std::string& stem,
                              const std::string& extension) {
  // Tries the plain name, then _2 up to _999, and gives up with an empty path after that.
  for (int n = 1; n < 1000; ++n) {
    const std::string name = stem + (n == 1 ? "" : "_" + std::to_string(n)) + extension;
    std::string path;
    if (!report::fileInFolder(folder, name, path)) return {};
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0640);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    // Only a taken name is worth another try; any other error, such as a folder that cannot be
    // written, would come back for each number.
    if (errno != EEXIST) return {};
  }
  return {};
}

// A row that lacks its client, address or folder is NotRun; trouble from the file name onwards is
// Failed. The scheduler counts the two apart but keeps the row due for both.
ScheduledRun runClientKpiExcel(const ScheduleRow& row) {
  const std::string head = ": ClientKpiExcel";
  if (row.clientCode.empty()) return {Result::NotRun, head + " *** schedule record has NO Client Code"};
  const std::string account = head + " for Account: " + row.clientCode;
  if (row.email.empty()) return {Result::NotRun, account + " *** schedule record has NO Email address"};
  const std::string folder = clip(GET_FOLDER_NAME("Client KPI in Excel Format"));
  if (folder.empty() || !CHECK_DIRECTORY_EXISTENCE(folder))
    return {Result::NotRun,
            account + " *** the KPI folder \"" + folder + "\" does not exist and cannot be made"};

  Date first, last;
  kpiPeriod(Date::today(), first, last);
  const std::string stem = report::safeFileNamePart(row.clientCode) + "_KPI_" + formatDate(last, "@D12") +
                           "_" + formatTime(Time::now(), "@T5");
  const std::string reserved = reserveOutputFile(folder, stem, ".xlsx");
  if (reserved.empty())
    return {Result::Failed,
            account + " FAILED: no file name is free in \"" + folder + "\"; the schedule is kept"};
  // Mailed here, not by the report, so that a mail that did not go keeps the schedule.
  std::string written, troubles;
  {
    // Lives only in this block, so the thread has its former event source back before the mail is
    // sent. The troubles are copied out first, as they go with it.
    UnattendedRun unattended;
    written = CLIENTKPIEXCEL("voksched", first, last, reserved, "", "W", 1, row.clientCode);
    troubles = unattended.troubles();
  }
  // A warning or error shown during the run fails it even if a workbook was written. The reserved
  // file is deleted only when no workbook came back; otherwise it stays in the folder, unsent.
  if (written.empty() || !troubles.empty()) {
    if (written.empty()) ::unlink(reserved.c_str());
    return {Result::Failed, account + " FAILED: the workbook was not made" +
                                (troubles.empty() ? std::string() : " (" + troubles + ")") +
                                "; nothing was sent and the schedule is kept"};
  }
  GLO.EMAILFROM = senderAddress();
  mail::fillBlockForFile(written, "KPI report for: " + clientName(row.clientCode), row.email);
  const auto sent = mail::sendBlockUnattended();
  if (!sent)
    return {Result::Failed, account + " FAILED: the e-mail to " + row.email + " did not go (" + sent.error +
                                "); the schedule is kept"};
  return {Result::Sent, account + ", email to: " + row.email};
}

// Here the report's own outcome decides, not the messages: a run that was mailed counts as Sent
// even with troubles, which are only added to the log text.
ScheduledRun runClientsNotTrading(const ScheduleRow& row) {
  if (row.email.empty()) return {};  // nothing run, nothing logged
  documents::NotTradingOutcome out;
  std::string troubles;
  {
    UnattendedRun unattended;
    out = documents::PrintClientsRecentlyNotTrading(1, row.email, "voksched");
    troubles = unattended.troubles();
  }
  const std::string told = troubles.empty() ? std::string() : " (" + troubles + ")";
  if (out.sent) return {Result::Sent, ": Clients Recently Not Trading, email to: " + row.email + told};
  if (out.pdfWritten)
    return {Result::Failed, ": Clients Recently Not Trading FAILED: the e-mail to " + row.email +
                                " did not go" + told + "; the schedule is kept"};
  return {Result::Failed,
          ": Clients Recently Not Trading FAILED: no PDF was written (is the folder "
          "\"PDF-Folder\" set?)" +
              told + "; nothing was sent and the schedule is kept"};
}

ScheduledRun runScheduledReport(const ScheduleRow& row) {
  if (row.program == "ClientKpiExcel") return runClientKpiExcel(row);
  if (row.program == "ClientsNotTrading") return runClientsNotTrading(row);
  return {};
}

}  // namespace vok::integration
