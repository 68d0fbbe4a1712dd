/*
 * Prints one adjustment note and reports what the run produced. runClientCreditAdjustment builds a
 * layout bound to the record buffers and to a local ABN string, then runs printNote as the report
 * body. printNote loads the company, the adjustment and the client before the first item prints,
 * because the page header shows all three. After that it prints one band per credited item.
 */
#include "accounts/reports/print_client_credit_adjustment.h"

#include <memory>

#include "accounts/reports/report_support.h"
#include "dictionary/reads/control.h"
#include "dictionary/reads/custfile.h"
#include "dictionary/reads/pcjfile.h"
#include "dictionary/reads/pcjitems.h"
#include "dictionary/reads/stmnt.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/pcjfile.h"
#include "dictionary/tables/pcjitems.h"
#include "dictionary/tables/stmnt.h"
#include "platform/base/text_util.h"
#include "platform/report/report_layout.h"
#include "platform/table/levels.h"
#include "services/reporting/report_run.h"
#include "services/settings/company_row.h"

namespace vok::accounts {

using report::Align;
using report::Band;
using report::Font;
using ui::Binding;

namespace {

const Font kBold{"Arial", 10, true};
const Font kSmall{"Arial", 9};

// A4 portrait; the page header carries the company, the client and the adjustment.
report::ReportLayout creditAdjustmentLayout(std::string& abnLine) {
  // The layout keeps a binding to the caller's abnLine, not its text. The string may therefore be
  // filled later, by printNote, but it has to outlive the layout returned here.
  report::ReportLayout l;
  // A4 in points of 1/72 inch: 210 mm / 25.4 * 72 gives 595.276, and 297 mm gives 841.890.
  l.paperWidth = 595.276;
  l.paperHeight = 841.890;
  Band& h = l.header;
  // The column headings end with the rule at 280, which leaves 20 before the first item.
  h.height = 300;
  h.value(0, 0, 523, Binding::field(&dict::CONTROL_Record::COY_NAME), "", Font{"Arial", 16, true});
  h.value(0, 22, 200, Binding::local(abnLine), "", kSmall);
  // The four message lines stand at 36, 48, 60 and 72, between the ABN line and the heading at 92.
  for (int i = 0; i < 4; ++i)
    h.value(0, 36 + 12 * i, 523,
            Binding::field(ACCESS_CONTROL, kInvoiceMessages[static_cast<std::size_t>(i)]), "", kSmall);
  h.text(0, 92, "ADJUSTMENT NOTE", Font{"Arial", 14, true}, 523, Align::Centre);
  h.box(0, 118, 260, 90);
  h.text(6, 122, "Send To", kBold);
  h.value(6, 138, 248, Binding::field(&dict::CUSTFILE_Record::NAME), "");
  h.value(6, 152, 248, Binding::field(&dict::CUSTFILE_Record::ADDR1), "");
  h.value(6, 166, 248, Binding::field(&dict::CUSTFILE_Record::ADDR2), "");
  h.value(6, 180, 200, Binding::field(&dict::CUSTFILE_Record::ADDR3), "");
  h.value(210, 180, 44, Binding::field(&dict::CUSTFILE_Record::PCODE), "");
  const double lx = 300, vx = 400;
  h.text(lx, 122, "Account:").value(vx, 122, 123, Binding::field(&dict::CUSTFILE_Record::CLIENT_CODE), "");
  h.text(lx, 138, "Credit Date:")
      .value(vx, 138, 123, Binding::field(&dict::PCJFILE_Record::TRAN_DATE), "@d6");
  h.text(lx, 154, "Credit Amount:")
      .value(vx, 154, 123, Binding::field(&dict::PCJFILE_Record::AMOUNT), "@n$-13.2");
  h.text(lx, 170, "Reference:").value(vx, 170, 123, Binding::field(&dict::PCJFILE_Record::REFERENCE), "");
  h.text(0, 236, "Invoices Credited with this Adjustment", kBold);
  h.text(0, 262, "Invoice Date", kSmall);
  h.text(80, 262, "Invoice No.", kSmall, 70, Align::Right);
  h.text(160, 262, "Original Invoice Anount", kSmall, 120, Align::Right);
  h.text(290, 262, "Amount Credited", kSmall, 110, Align::Right);
  h.text(410, 262, "Credit GST", kSmall, 100, Align::Right);
  h.line(0, 280, 523, 280);

  Band detail;
  detail.name = "PCJDET";
  detail.height = 14;
  // One line draws on two buffers: the statement number comes from STMNT, the dates and amounts
  // from PCJITEMS. Both must hold the same item when the band prints.
  detail.value(0, 0, 75, Binding::field(&dict::PCJITEMS_Record::STMNT_DATE), "@d6")
      .value(80, 0, 70, Binding::field(&dict::STMNT_Record::STMNT_NO), "@n_10", {}, Align::Right)
      .value(160, 0, 120, Binding::field(&dict::PCJITEMS_Record::STMNT_AMT), "@n-13.2", {}, Align::Right)
      .value(290, 0, 110, Binding::field(&dict::PCJITEMS_Record::AMOUNT), "@n-13.2", {}, Align::Right)
      .value(410, 0, 100, Binding::field(&dict::PCJITEMS_Record::GST_CREDIT), "@n-13.2", {}, Align::Right);
  l.add(detail);
  return l;
}

void printNote(report::ReportRun& r, std::uint32_t recNo, std::string& abnLine) {
  (void)readCompanyRow();  // no control row: a bare "ABN: " line, never an earlier row's number
  // Set after the company row is read and before anything prints, since the header takes the text
  // from this string.
  abnLine = "ABN: " + CONTROL.ABN.clip();
  if (!dict::readRow(PCJFILE, recNo)) return;  // no adjustment: no page
  // Copied out of the buffer once, as the key for both the client row and each statement row.
  std::string client = PCJFILE.CLIENT_CODE.clip();
  // A missing client prints an empty address block, never the client an earlier read left.
  (void)dict::readRow(CUSTFILE, client);
  // The items in key order (record number, then statement date); each is read again by
  // key before it prints, since the statement look-up runs between rows.
  std::vector<Date> dates;
  // Only the dates are kept from this pass. A refused select leaves the list empty, so the loop
  // below prints nothing.
  if (ACCESS_PCJITEMS.sendSql("SELECT * FROM pcjitems WHERE REC_NO = ? ORDER BY STMNT_DATE", {recNo}) ==
      Level::Benign)
    while (ACCESS_PCJITEMS.nextRow() == Level::Benign) dates.push_back(PCJITEMS.STMNT_DATE);
  for (const Date& date : dates) {
    // An item that can no longer be read by its key is skipped, so the band never prints with
    // another item's amounts.
    if (!dict::readRow(PCJITEMS, recNo, date)) continue;
    (void)dict::readRow(STMNT, client, date);  // none: a cleared row, statement number 0
    r.engine().print("PCJDET");
  }
}

}  // namespace

ReportOutcome runClientCreditAdjustment(std::uint32_t recNo, const report::ReportOutput& output) {
  std::string abnLine;
  // The order of these locals matters: the layout refers to abnLine and the report uses the
  // layout, so each is declared before, and destroyed after, what depends on it.
  report::ReportLayout layout = creditAdjustmentLayout(abnLine);
  report::ReportRun report("PrintClientCreditAdjustment", layout, report::ReportRun::Variant::PdfCapable);
  report.output = output;
  report.title = "Credit Adjustment";
  report.openPdfAfter = true;
  report.body = [&](report::ReportRun& r) { printNote(r, recNo, abnLine); };
  ReportOutcome out;
  // The outcome is read only after run returns, as the PDF and print results belong to the
  // finished run.
  out.response = report.run();
  out.pdfWritten = report.pdfWritten();
  out.pdfFile = report.pdfFile();
  out.printed = report.printed();
  return out;
}

// The same run for callers that have no use for the outcome.
void PrintClientCreditAdjustment(std::uint32_t recNo, const report::ReportOutput& output) {
  runClientCreditAdjustment(recNo, output);
}

}  // namespace vok::accounts
