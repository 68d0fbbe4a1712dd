// The active clients whose latest job is older than their booking frequency, written as
// "ClientsNotTrading.pdf" and e-mailed unattended (the scheduler's task).
#include <memory>

#include "accounts/documents/document_support.h"
#include "accounts/documents/not_trading.h"
#include "dictionary/library/glo.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/inv.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/db/work.h"
#include "platform/report/file_name_parts.h"
#include "platform/table/levels.h"
#include "platform/ui/message_window.h"
#include "services/mail/email_send.h"
#include "services/mail/email_setup.h"
#include "services/pricing/sql_rows.h"
#include "services/reporting/report_run.h"
#include "services/settings/company_row.h"
#include "services/settings/folders.h"
#include "services/settings/settings_access.h"

namespace vok::documents {

using report::Band;
using report::Font;

// A job dated on the returned day already counts as too old. Six days or more are plain calendar
// days; shorter frequencies step over the weekend. With a frequency of 3, Saturday, Sunday and
// Monday take off 4, 5 and 6 days and all land on the same Tuesday, leaving Wednesday to Friday
// without a job. On a Tuesday (w = 2), 3 > 2 takes off 6 days and gives Wednesday of the week
// before.
Date notTradingCutOff(Date today, int frequency) {
  if (frequency >= 6) return today - frequency;
  const int w = today.dayOfWeek();
  if (w == 6) return today - frequency - 1;  // Saturday
  if (w == 0) return today - frequency - 2;  // Sunday
  if (w == 1) return today - frequency - 3;  // Monday
  // Tuesday to Friday: a frequency reaching back over the weekend skips it.
  return frequency > w ? today - frequency - 3 : today - frequency - 1;
}

// Early returns hand back the outcome as filled so far, so the caller can tell "no folder" from
// "written but not sent". `unattended` only suppresses the running count; whether mail goes out
// depends on `address`.
NotTradingOutcome PrintClientsRecentlyNotTrading(std::uint8_t unattended, const std::string& address,
                                                 const std::string& caller) {
  NotTradingOutcome out;
  struct Doc {
    std::string title = "Active clients that have not booked a job for at least three days";
    Date lastJob;
    report::ReportLayout layout;
  };
  // The layout's lambdas keep the raw `doc` pointer and run at print time, so the record must stay
  // at one address until the report has finished.
  auto d = std::make_unique<Doc>();
  Doc* doc = d.get();
  Band& h = d->layout.header;
  const Font body{"Arial", 8}, bold{"Arial", 8, true};
  h.height = 50;
  h.computed(
      0, 0, 100, [] { return formatDate(Date::today(), "@d8"); }, body);
  h.text(440, 0, "Page", body).pageNumber(470, 0, 53, body, report::Align::Right);
  h.computed(
      0, 14, 523, [doc] { return doc->title; }, Font{"Arial", 10, true}, report::Align::Centre);
  h.text(0, 34, "Client Code", bold).text(80, 34, "Name", bold).text(330, 34, "Last Job date", bold);
  h.line(0, 46, 523, 46);
  Band det;
  det.name = "DETAIL";
  det.computed(
         0, 0, 76, [] { return CUSTFILE.CLIENT_CODE.clip(); }, body)
      .computed(
          80, 0, 240, [] { return CUSTFILE.NAME.clip(); }, body)
      .computed(
          330, 0, 80, [doc] { return formatDate(doc->lastJob, "@d6"); }, body);
  d->layout.add(det);

  (void)readCompanyRow();  // none: the cleared record prints blank
  EMAIL_SETUP();
  const std::string folder = clip(GET_FOLDER_NAME("PDF-Folder"));
  std::string path;
  // Without the folder nothing is listed, written or sent.
  if (!CHECK_DIRECTORY_EXISTENCE(folder) || !report::fileInFolder(folder, "ClientsNotTrading.pdf", path))
    return out;
  report::ReportRun run("PrintClientsRecentlyNotTrading", d->layout, report::ReportRun::Variant::PdfCapable);
  run.output.createPdf = 1;
  run.output.folder = folder;
  run.output.fileName = path;
  run.title = d->title;
  run.showPdfProgress = false;
  run.body = [&](report::ReportRun& r) {
    if (ACCESS_CUSTFILE.sendSql("SELECT * FROM custfile WHERE STATUS = 'A' AND FREQ_OF_BOOKINGS > 0 ORDER BY "
                                "CLIENT_CODE") != Level::Benign) {
      ui::message("SQL Syntax Error: " + db::plainReason(ACCESS_CUSTFILE.dbError()), "SQL Sytax Error",
                  Icon::Error);
      return;
    }
    // The rows are copied out first because nextRow() works through the CUSTFILE buffer, which the
    // loop below overwrites for printing.
    std::vector<dict::CUSTFILE_Record> clients;
    while (ACCESS_CUSTFILE.nextRow() == Level::Benign) clients.push_back(CUSTFILE);
    // Taken once, so that every client is measured against the same day even when the run passes
    // midnight.
    const Date today = Date::today();
    long count = 0;
    for (const auto& client : clients) {
      // Counts the clients examined, including those skipped below; `out.listed` counts the
      // printed ones.
      if (!unattended) r.showCount(++count);
      if (!services::readFirst(ACCESS_INV,
                               "SELECT * FROM inv WHERE CLIENT_CODE = ? ORDER BY JOB_DATE DESC LIMIT 1",
                               {client.CLIENT_CODE.clip()}))
        continue;  // a client without jobs is not listed
      if (INV.JOB_DATE > notTradingCutOff(today, client.FREQ_OF_BOOKINGS)) continue;
      // The DETAIL band reads the buffer, which still holds another client after the reading loop,
      // so the client and its date are put in place before print().
      CUSTFILE = client;
      doc->lastJob = INV.JOB_DATE;
      ++out.listed;
      r.engine().print("DETAIL");
    }
  };
  run.run();
  // Read only after run(), which is what carries out the body assigned above.
  out.pdfWritten = run.pdfWritten();
  out.pdfFile = run.pdfFile();
  if (clip(address).empty()) return out;  // written, sent to nobody
  out.sent = report::emailReportPdf(run, [&](const std::string& pdf) {
    mail::fillBlockForFile(pdf, "Clients that have not booked jobs for the last 3 working days",
                           clip(address));
    // Only the scheduler gets its own sender; for other callers GLO.EMAILFROM stays as it is. The
    // system setting comes first, and a blank one falls back to the admin mailbox of the company's
    // domain.
    if (caller == "voksched") {
      std::string sender = clip(GET_SYSTABLE_VALUE("voksched sender email address"));
      if (sender.empty()) sender = "admin@" + clip(GLO.DOMAINNAME.view());
      GLO.EMAILFROM = sender;
    }
    return mail::sendBlockUnattended().sent;
  });
  return out;
}

}  // namespace vok::documents
