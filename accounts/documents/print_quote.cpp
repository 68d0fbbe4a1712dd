// PrintQuote: the quote document of a job held as a quote, written as a PDF in the quotes
// folder and offered to the operator as an e-mail attachment.
#include <memory>

#include "accounts/documents/document_support.h"
#include "accounts/documents/documents.h"
#include "dictionary/library/glo.h"
#include "dictionary/reads/custfile.h"
#include "dictionary/reads/inv.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_addc.h"
#include "dictionary/tables/inv_foj.h"
#include "platform/base/money_text.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/report/file_name_parts.h"
#include "platform/ui/message_window.h"
#include "services/mail/email_send.h"
#include "services/mail/email_setup.h"
#include "services/pricing/sql_rows.h"
#include "services/reporting/report_run.h"
#include "services/settings/company_row.h"
#include "services/settings/folders.h"
#include "services/windows/email_windows.h"

namespace vok::documents {

using report::Align;
using report::Band;
using report::Font;

namespace {

const Font kBody{"Arial", 9};
const Font kBold{"Arial", 9, true};
const Font kTitle{"Arial", 14, true};

// Zero becomes an empty string, so a weight or volume that was not entered leaves its cell blank
// instead of showing 0.0.
std::string blankOrNumber(const Decimal& d, const char* picture) {
  return d.isZero() ? "" : format(d, picture);
}

// The control record's invoice message lines, 0 to 3.
std::string messageLine(int i) {
  // An index other than 0 to 2 falls through to the fourth message; the header loop passes 0 to 3
  // only.
  switch (i) {
    case 0:
      return CONTROL.INV_MSG1.clip();
    case 1:
      return CONTROL.INV_MSG2.clip();
    case 2:
      return CONTROL.INV_MSG3.clip();
    default:
      return CONTROL.INV_MSG4.clip();
  }
}

// Holds the layout together with the values its bands print. The constructor only places the
// cells. The lambdas run when a band is printed and read this object and the global INV, CUSTFILE
// and CONTROL buffers at that moment, so those must be filled before the run starts.
struct QuoteDocument {
  std::string quoteNumber, abnLine, extraCharge;
  // Null until the report body points it at a row. The LEG band dereferences it without a check,
  // so set it to a live row before each print of that band.
  const dict::INV_FOJ_Record* leg = nullptr;
  report::ReportLayout layout;

  // The layout's bands read this object: a copy would leave them reading the original.
  QuoteDocument(const QuoteDocument&) = delete;
  QuoteDocument& operator=(const QuoteDocument&) = delete;
  QuoteDocument() {
    // The full print width. Boxes that reach the right edge are sized to it by hand, such as
    // Delivery at 262 + 261 and the charge box at 250 + 273, so a new width means changing those
    // numbers too.
    const double w = 523;
    Band& h = layout.header;
    // The lowest header boxes end at 240 + 72 = 312, which leaves 6 units before the first body
    // band.
    h.height = 318;
    h.box(0, 0, w, 110);
    h.computed(
        8, 6, 360, [] { return cut(CONTROL.COY_NAME.clip(), 40); }, kTitle);
    h.computed(
        8, 26, 200, [this] { return abnLine; }, kBody);
    // The four lines sit at 42, 56, 70 and 84, inside the 110-high box. The index is captured by
    // value because the loop variable no longer exists when the header is printed.
    for (int i = 0; i < 4; ++i)
      h.computed(
          8, 42 + 14 * i, 380, [i] { return messageLine(i); }, kBody);
    h.text(390, 8, "Quote:", kBold)
        .computed(
            430, 8, 90, [this] { return quoteNumber; }, kBold);
    // Quote for
    h.box(0, 120, 280, 96);
    h.text(6, 124, "Quote for", kBold);
    h.computed(
        6, 140, 268, [] { return CUSTFILE.NAME.clip(); }, kBody);
    h.computed(
        6, 154, 268, [] { return CUSTFILE.ADDR1.clip(); }, kBody);
    h.computed(
        6, 168, 268, [] { return CUSTFILE.ADDR2.clip(); }, kBody);
    h.computed(
        6, 182, 200, [] { return CUSTFILE.ADDR3.clip(); }, kBody);
    h.computed(
        210, 182, 60, [] { return CUSTFILE.PCODE.clip(); }, kBody);
    h.text(300, 140, "Account:", kBody)
        .computed(
            400, 140, 123, [] { return CUSTFILE.CLIENT_CODE.clip(); }, kBody);
    h.text(300, 156, "Date:", kBody)
        .computed(
            400, 156, 123, [] { return formatDate(INV.JOB_DATE, "@d8"); }, kBody);
    h.text(300, 172, "Your Reference:", kBody)
        .computed(
            400, 172, 123, [] { return INV.REFERENCE.clip(); }, kBody);
    // Quote details
    h.text(0, 226, "Quote Details", kBold);
    h.box(0, 240, 250, 72);
    h.text(6, 243, "Pickup", kBold);
    h.computed(
        6, 257, 240, [] { return cut(INV.FR_DET1.clip(), 25); }, kBody);
    h.computed(
        6, 270, 240, [] { return cut(INV.FR_DET2.clip(), 25); }, kBody);
    h.computed(
        6, 283, 240, [] { return cut(INV.FR_DET3.clip(), 25); }, kBody);
    h.computed(
        6, 296, 240, [] { return cut(INV.FR_LOC.clip(), 20); }, kBold);
    h.box(262, 240, 261, 72);
    h.text(268, 243, "Delivery", kBold);
    h.computed(
        268, 257, 250, [] { return cut(INV.TO_DET1.clip(), 25); }, kBody);
    h.computed(
        268, 270, 250, [] { return cut(INV.TO_DET2.clip(), 25); }, kBody);
    h.computed(
        268, 283, 250, [] { return cut(INV.TO_DET3.clip(), 25); }, kBody);
    h.computed(
        268, 296, 250, [] { return cut(INV.TO_LOC.clip(), 20); }, kBold);

    Band goods;
    goods.name = "GOODS";
    goods.height = 30;
    goods.text(0, 2, "Service Code:", kBody)
        .computed(
            70, 2, 60, [] { return INV.SERVICE.clip(); }, kBody);
    // An item count of zero prints as blank, in the same way as weight and volume.
    goods.text(140, 2, "Items/Parcels:", kBody)
        .computed(
            210, 2, 40, [] { return INV.ITEMS ? std::to_string(INV.ITEMS) : std::string(); }, kBody);
    goods.text(260, 2, "Weight (Kgs):", kBody)
        .computed(
            330, 2, 50, [] { return blankOrNumber(INV.WEIGHT.value(), "@n8.1"); }, kBody);
    goods.text(390, 2, "Cubic Metres:", kBody)
        .computed(
            460, 2, 60, [] { return blankOrNumber(INV.CUBIC.value(), "@n8.3"); }, kBody);
    layout.add(goods);

    // This local band hides the member of the same name, which is why the lambdas below write
    // this->leg to reach the row being printed.
    Band leg;
    leg.name = "LEG";
    leg.height = 74;
    // Same left edge and width as the Delivery box in the header, so onward legs line up beneath
    // the first delivery.
    leg.box(262, 0, 261, 70);
    leg.text(268, 3, "Then on to", kBold);
    leg.computed(
        268, 16, 250, [this] { return this->leg->TO_DET1.clip(); }, kBody);
    leg.computed(
        268, 28, 250, [this] { return this->leg->TO_DET2.clip(); }, kBody);
    leg.computed(
        268, 40, 250, [this] { return this->leg->TO_DET3.clip(); }, kBody);
    leg.computed(
        268, 54, 250, [this] { return cut(this->leg->TO_LOC.clip(), 15); }, kBold);
    layout.add(leg);

    Band extra;
    extra.name = "EXTRACHARGE";
    extra.text(0, 0, "Other details:", kBody)
        .computed(
            90, 0, 430, [this] { return extraCharge; }, kBody);
    layout.add(extra);

    Band comment;
    comment.name = "COMMENT";
    comment.height = 28;
    comment.text(0, 2, "Job Comments:", kBold)
        .computed(
            90, 2, 430, [] { return INV.COMMENT.clip(); }, kBody);
    layout.add(comment);
    layout.add(Band::blankLine(14)).name = "BLANKLINE";

    Band closing;
    closing.name = "CLOSING";
    closing.height = 110;
    closing.box(250, 0, 273, 60);
    closing.text(258, 6, "Quote Charge (excl. GST)", kBody)
        .computed(
            420, 6, 96, [] { return moneyText(INV.INV_CHG.value(), {.dollarSign = true}); }, kBody,
            Align::Right);
    closing.text(258, 22, "GST Charge", kBody)
        .computed(
            420, 22, 96, [] { return moneyText(INV.GST_AMT.value(), {.dollarSign = true}); }, kBody,
            Align::Right);
    // The total is not stored but added when the band prints: a charge of 100.00 with GST of 10.00
    // shows 110.00.
    closing.text(258, 40, "Quote Total (incl. GST)", kBold)
        .computed(
            420, 40, 96,
            [] { return moneyText(INV.INV_CHG.value() + INV.GST_AMT.value(), {.dollarSign = true}); }, kBold,
            Align::Right);
    closing.text(0, 74, "This quote is valid for 7 days from the date above", kBody);
    closing.text(0, 88, "All prices are subject to change without notice", kBody);
    layout.add(closing);
  }
};

}  // namespace

namespace {

// The caller's buffers as they were: the job form prints the quote of the job it shows.
struct KeptBuffers {
  // The copies are taken as the object is constructed, so it must exist before the first read that
  // overwrites one of these buffers.
  dict::INV_Record inv = INV;
  dict::CUSTFILE_Record client = CUSTFILE;
  dict::CONTROL_Record control = CONTROL;
  dict::INV_FOJ_Record leg = INV_FOJ;
  dict::INV_ADDC_Record extra = INV_ADDC;
  // Restoring in the destructor covers every way out of PrintQuote, early returns included. A
  // further global record overwritten by the quote needs both a copy above and a line here.
  ~KeptBuffers() {
    INV = inv;
    CUSTFILE = client;
    CONTROL = control;
    INV_FOJ = leg;
    INV_ADDC = extra;
  }
};

}  // namespace

// Checks the folder and the job, loads the global buffers the layout reads, runs the report and
// then offers the PDF by e-mail. Each early return leaves the outcome as constructed, so the
// caller learns from its written and emailOffered fields how far the quote got.
QuoteOutcome PrintQuote(std::uint32_t jobNo) {
  QuoteOutcome out;
  // Declared ahead of the document and the report run, so it is destroyed after them and the
  // caller's rows come back only when nothing here reads the buffers any more.
  const KeptBuffers kept;
  const std::string folder = clip(GET_FOLDER_NAME("PDF-Folder-Quotes"));
  std::string path;
  // Without its folder there is no quote: nothing is written and nothing is sent.
  if (!CHECK_DIRECTORY_EXISTENCE(folder)) return out;
  // Builds the full path, for example Q1234.pdf in the folder for job 1234; a false result ends
  // the quote before any row is read.
  if (!report::fileInFolder(folder, "Q" + std::to_string(jobNo) + ".pdf", path)) return out;
  (void)readCompanyRow();  // none: the cleared record prints blank
  if (!vok::dict::readRow(INV, jobNo).found) {
    ui::message("Job " + std::to_string(jobNo) + " cannot be found.", "Quote", Icon::Exclamation);
    return out;
  }
  // The status is tested on the row just read, so a job that is no longer held as a quote is
  // refused even if the caller still shows it as one.
  if (INV.STATUS != "Q") {
    ui::message("Job " + std::to_string(jobNo) + " is not a quote.", "Quote", Icon::Exclamation);
    return out;
  }
  // Cleared before the read, so a client code without a row does not leave the caller's previous
  // client on this quote.
  CUSTFILE = dict::CUSTFILE_Record{};
  (void)vok::dict::readRow(CUSTFILE, INV.CLIENT_CODE.clip());
  // The bands captured this object's address, so it stays in one place on the heap for the whole
  // run.
  auto doc = std::make_unique<QuoteDocument>();
  doc->quoteNumber = "Q" + std::to_string(jobNo);
  // Without an ABN the whole line stays empty, rather than showing a label with nothing after it.
  doc->abnLine = CONTROL.ABN.empty() ? std::string() : "ABN: " + CONTROL.ABN.clip();
  report::ReportOutput output;
  output.createPdf = 1;
  output.folder = folder;
  output.fileName = path;
  output.title = "Job Quote";
  output.subject = "Quote for Account: " + CUSTFILE.NAME.clip();
  output.author = CONTROL.COY_NAME.clip();
  output.creator = "KALT";
  // The recipient is chosen for this job before its quote is made.
  GLO.ANYSTRING.clear();
  // Needs the INV row for its client code, and hands the choice back through GLO.ANYSTRING, which
  // is copied out on the next line because that buffer is shared.
  SELECTCLIENTEMAILADDRESS(INV.CLIENT_CODE.clip());
  const std::string recipient = clip(GLO.ANYSTRING.view());

  // Read before the run and kept until the function ends, since the body stores pointers to these
  // rows.
  const auto legs = jobLegs(jobNo);
  std::vector<dict::INV_ADDC_Record> extras;
  if (CONTROL.PRINT_ADDITIONAL_CHGS == "Y") extras = jobExtras(jobNo);
  report::ReportRun run("PrintQuote", doc->layout, report::ReportRun::Variant::PdfCapable);
  run.output = output;
  run.title = "Job Quote";
  run.openPdfAfter = true;
  // Runs inside run.run() and decides the order of the bands: goods, one box per onward leg, one
  // line per extra charge, the comment if there is one, then the closing charges.
  run.body = [&](report::ReportRun& r) {
    auto& e = r.engine();
    e.print("GOODS");
    for (const auto& leg : legs) {
      // Must come before the print, because the LEG band reads its text through this pointer.
      doc->leg = &leg;
      e.print("LEG");
    }
    for (const auto& x : extras) {
      std::string amount = format(x.CHARGE_AMT.value(), "@n$12.2");
      // The picture pads the amount on the left, so the blanks are removed to fit the brackets: a
      // 25.00 charge described as Tail lift reads "Tail lift ( $25.00 )".
      amount.erase(0, amount.find_first_not_of(' '));
      doc->extraCharge = x.DESCRIPTION.clip() + " ( " + amount + " )";
      e.print("EXTRACHARGE");
    }
    if (!INV.COMMENT.empty()) e.print("COMMENT");
    e.print("BLANKLINE");
    e.print("CLOSING");
  };
  run.run();
  // The result and the file name are taken from the run only after it has finished.
  out.written = run.pdfWritten();
  out.pdfFile = run.pdfFile();
  if (!out.written) return out;  // only a quote this run wrote is offered
  EMAIL_SETUP();
  // The mail block gets the file, subject and recipient first, and the message text is set after
  // it, all before EMAIL_SEND.
  mail::fillBlockForFile(out.pdfFile, "Quote from MOLV", recipient);
  GLO.EMAILMESSAGETEXT = "The attached Quote is in PDF format.";
  (void)EMAIL_SEND();
  // Set whatever EMAIL_SEND returned, so it tells that the e-mail was offered, not that it was
  // sent.
  out.emailOffered = true;
  return out;
}

}  // namespace vok::documents
