/*
 * Prints statements of unpaid invoices, one report run for each client. PrintClientStatementSel
 * asks for the billing period, client range and message lines, collects the matching client codes,
 * and for each client with something outstanding loads the CUSTFILE row and calls
 * PrintClientStatement. The client is passed through that buffer, not as an argument, so the row
 * must be loaded before the call. Each statement counts its lines and pads the last page, which
 * puts the remittance part at the same height however many invoices there are.
 */
#include <string>
#include <vector>

#include "accounts/reports/client_statements.h"
#include "accounts/reports/report_support.h"
#include "dictionary/reads/control.h"
#include "dictionary/reads/custfile.h"
#include "dictionary/reads/stmnt.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/stmnt.h"
#include "platform/base/text_util.h"
#include "platform/report/client_range.h"
#include "platform/table/levels.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/thread_context.h"
#include "services/reporting/report_run.h"
#include "services/reporting/report_selection.h"
#include "services/settings/company_row.h"

namespace vok::accounts {

using report::Align;
using report::Band;
using ui::Binding;

namespace {

constexpr double kStatementWidth = 523;
// 34 lines of 12 take 408, under a header of 194 and above a remittance part of 120, which makes
// 722 in all. Changing one of these heights means checking that the page still holds the sum.
constexpr int kPageLines = 34;  // statement lines a page holds
constexpr double kStatementLine = 12;
constexpr double kStatementAmtW = 100;
constexpr double kCols[] = {20, 140, 270, 400};  // date, amount, outstanding, GST

// The bands are bound to these members, so the object has to stay in place and alive for the whole
// run.
struct Statement {
  std::string abnLine, acnLine, msgLine;
  Dec<9, 2> totalOs;
  report::ReportLayout layout;

  Statement() {
    Band& h = layout.header;
    h.value(0, 0, 360, Binding::field(&dict::CONTROL_Record::COY_NAME), "", report::Font{"Arial", 16, true});
    h.text(360, 0, "STATEMENT", report::Font{"Arial", 16, true}, kStatementWidth - 360, Align::Right);
    h.value(0, 22, 150, Binding::local(abnLine), "", kBody)
        .value(160, 22, 150, Binding::local(acnLine), "", kBody);
    // The company's four message lines stand at 36, 47, 58 and 69, clear of the address block that
    // starts at 92.
    for (int i = 0; i < 4; ++i)
      h.value(0, 36 + 11 * i, kStatementWidth,
              Binding::field(ACCESS_CONTROL, kInvoiceMessages[static_cast<std::size_t>(i)]), "", kBody);
    const double ay = 92;
    h.value(20, ay, 280, Binding::field(&dict::CUSTFILE_Record::NAME), "", kBold)
        .value(20, ay + 13, 280, Binding::field(&dict::CUSTFILE_Record::ADDR1), "", kBody)
        .value(20, ay + 26, 280, Binding::field(&dict::CUSTFILE_Record::ADDR2), "", kBody)
        .value(20, ay + 39, 200, Binding::field(&dict::CUSTFILE_Record::ADDR3), "", kBody)
        .value(225, ay + 39, 50, Binding::field(&dict::CUSTFILE_Record::PCODE), "", kBody);
    h.text(360, ay, "Account:", kBold)
        .value(420, ay, 103, Binding::field(&dict::CUSTFILE_Record::CLIENT_CODE), "", kBold);
    h.text(360, ay + 13, "Page:", kBody).pageNumber(420, ay + 13, 40, kBody);
    const double by = 158;
    h.box(0, by, kStatementWidth, 30);
    h.text(kCols[0], by + 10, "Invoice Date", kBold)
        .text(kCols[1], by + 10, "Invoice Amount", kBold, kStatementAmtW, Align::Right)
        .text(kCols[2], by + 10, "Amount Outstanding", kBold, kStatementAmtW, Align::Right)
        .text(kCols[3], by + 4, "GST Charged", kBold, kStatementAmtW, Align::Right)
        .text(kCols[3], by + 15, "on Invoice", kBold, kStatementAmtW, Align::Right);
    h.height = by + 36;

    Band inv;
    inv.name = "INVDET";
    inv.height = kStatementLine;
    inv.value(kCols[0], 0, 90, Binding::field(&dict::STMNT_Record::STMNT_DATE), "@d6-", kBody)
        .value(kCols[1], 0, kStatementAmtW, Binding::field(&dict::STMNT_Record::STMNT_AMT), kAmount, kBody,
               Align::Right)
        .value(kCols[2], 0, kStatementAmtW, Binding::field(&dict::STMNT_Record::STMNT_AMT_OS), kAmount, kBody,
               Align::Right)
        .value(kCols[3], 0, kStatementAmtW, Binding::field(&dict::STMNT_Record::GST_CHARGES), kAmount, kBody,
               Align::Right);
    layout.add(inv);
    Band msg;
    msg.name = "MSGDET";
    msg.height = kStatementLine;
    msg.value(kCols[0], 0, kStatementWidth - kCols[0], Binding::local(msgLine), "", kBody);
    layout.add(msg);
    // As high as an invoice or message line, so the line counter can treat all three bands alike.
    layout.add(Band::blankLine(kStatementLine));
    layout.add(Band::continueNote(0, kStatementWidth, "This statement continues on next page ...", kBody));

    Band remit;
    remit.name = "REMITLINES";
    remit.height = 120;
    // The rule runs from 290 to 370 and ends at the right edge of the Amount Outstanding column,
    // directly above the total.
    remit.line(kCols[2] + 20, 2, kCols[2] + kStatementAmtW, 2)
        .text(kCols[0], 6, "Total Outstanding ( includes GST )", kBold)
        .value(kCols[2], 6, kStatementAmtW, Binding::local(totalOs), "@n$-15.2", kBold, Align::Right);
    std::string dashes(38, '-');
    remit.text(0, 30, dashes + "  Please Remit with your payment  " + dashes, kBody, kStatementWidth,
               Align::Centre);
    remit.value(20, 48, 300, Binding::field(&dict::CONTROL_Record::COY_NAME), "", kBold)
        .value(20, 61, 300, Binding::field(&dict::CONTROL_Record::REMIT_DET1), "", kBody)
        .value(20, 73, 300, Binding::field(&dict::CONTROL_Record::REMIT_DET2), "", kBody)
        .value(20, 85, 300, Binding::field(&dict::CONTROL_Record::REMIT_DET3), "", kBody);
    // Which account the payment is for, so the remittance part stands on its own.
    remit.text(340, 48, "Account:", kBody)
        .value(400, 48, 123, Binding::field(&dict::CUSTFILE_Record::CLIENT_CODE), "", kBold);
    // The same total again, bound to the same member, so the part sent back with the payment
    // agrees with the part the client keeps.
    remit.text(20, 102, "Total Amount Outstatnding", kBold)
        .value(kCols[2], 102, kStatementAmtW, Binding::local(totalOs), "@n$-15.2", kBold, Align::Right);
    layout.add(remit);
  }
};

}  // namespace

// Expects CUSTFILE to hold the client's full row: the title, the address block and the statement
// select all take the client from it.
void PrintClientStatement(bool preview, const std::array<std::string, 5>& messages) {
  Statement s;
  report::ReportRun run("PrintClientStatement", s.layout, report::ReportRun::Variant::Plain);
  run.previewFlag = preview;
  run.title = "Statement " + CUSTFILE.CLIENT_CODE.clip();
  run.body = [&](report::ReportRun& r) {
    (void)readCompanyRow();
    s.abnLine = "ABN: " + CONTROL.ABN.clip();
    s.acnLine = "ACN: " + CONTROL.ACN_NO.clip();
    // Reset inside the body, so running the body again starts from zero instead of doubling the
    // total.
    s.totalOs = 0;
    int lines = 0;
    auto makeRoom = [&] {
      if (lines < kPageLines) return;
      r.engine().print("CONTINUE");
      lines = 0;
    };
    // Every invoice, message and separating line goes through here. Printing such a band directly
    // would leave the count short and push the remittance part down.
    auto printLine = [&](const char* band) {
      makeRoom();
      r.engine().print(band);
      ++lines;
    };
    // Credits (outstanding amounts below zero) never show and never reduce the total.
    if (ACCESS_STMNT.sendSql(
            "SELECT * FROM stmnt WHERE CLIENT_CODE = ? AND STMNT_AMT_OS > 0.00 ORDER BY STMNT_DATE",
            {CUSTFILE.CLIENT_CODE.clip()}) == Level::Benign)
      while (ACCESS_STMNT.nextRow() == Level::Benign) {
        // Added up in the same loop that prints the invoices, so the total is always the sum of
        // the lines shown.
        s.totalOs = s.totalOs + STMNT.STMNT_AMT_OS;
        printLine("INVDET");
      }
    // The first message line decides for all five: when it is blank, the others are not printed
    // even if they are filled.
    if (!clip(messages[0]).empty()) {
      printLine("BLANKLINE");
      for (const std::string& m : messages) {
        if (clip(m).empty()) continue;  // blank lines among 2 to 5 leave no gap
        // The MSGDET band is bound to msgLine, so the text must be in place before the print.
        s.msgLine = clip(m);
        printLine("MSGDET");
      }
    }
    // Pads the page to its full 34 lines. With 10 invoices and 3 messages the count is 10 + 1 + 3
    // = 14, so 20 blank lines follow; a full page gets none.
    while (lines < kPageLines) {
      r.engine().print("BLANKLINE");
      ++lines;
    }
    r.engine().print("REMITLINES");
  };
  run.run();
}

void PrintClientStatementSel() {
  ui::Window w("Print Client Statements", {0, 0, 260, 220});
  std::string period = "W", from, to, waitMsg;
  std::array<std::string, 5> msgs;
  std::uint8_t preview = 0;
  ui::Control& first = billingPeriodOption(w, "BILLING_PER", "Print for ...", Binding::local(period, 1));
  ui::CriteriaFields(w).group("RangeGroup", "Client Code range",
                              {{"FromPrompt", "From", "FR_CLIENT", Binding::local(from, 10), "@s10"},
                               {"ToPrompt", "To", "TO_CLIENT", Binding::local(to, 10), "@s10"}});
  const ui::Control& messages = w.group("MsgGroup", "Message to print on statements");
  // Creates the controls MSG1 to MSG5, the names the inGroup call below refers to, each bound to
  // its own element of msgs.
  for (std::size_t i = 0; i < 5; ++i)
    w.entry("MSG" + std::to_string(i + 1), Binding::local(msgs[i], 80), "@s80").tip =
        "Statement message, line " + std::to_string(i + 1);
  inGroup(w, messages, {"MSG1", "MSG2", "MSG3", "MSG4", "MSG5"});
  w.check("REPORT_PREVIEW", "Report Preview", Binding::local(preview), "1", "0");
  ui::Control& wait = w.messageLine("WAIT_MSG", Binding::local(waitMsg), "@s30");
  report::ReportSelection sel("PrintClientStatementSel", w);
  sel.setFirstField(&first);
  sel.print = [&] {
    // Done before the select, which compares against both ends of the range, inclusive.
    report::normaliseClientRange(from, to);
    // The clients first: each statement reads its own rows, and the client's row is read
    // again into the buffer the statement prints from.
    std::vector<std::string> clients;
    if (ACCESS_CUSTFILE.sendSql(
            "SELECT CLIENT_CODE FROM custfile WHERE CLIENT_CODE >= ? AND CLIENT_CODE <= ? "
            "AND BILLING_PER = ? ORDER BY CLIENT_CODE",
            {clip(from), clip(to), period}) == Level::Benign)
      while (ACCESS_CUSTFILE.nextRow() == Level::Benign) clients.push_back(CUSTFILE.CLIENT_CODE.clip());
    for (const std::string& code : clients) {
      // Uses the same condition as the statement's own select, so a client with only credits or
      // settled invoices gets no statement. One row is enough to decide.
      if (ACCESS_STMNT.sendSql("SELECT * FROM stmnt WHERE CLIENT_CODE = ? AND STMNT_AMT_OS > 0.00 LIMIT 1",
                               {code}) != Level::Benign ||
          ACCESS_STMNT.nextRow() != Level::Benign)
        continue;  // nothing outstanding: no statement
      // The select above fetched only the client code, while the statement needs name and address
      // too. A client whose row cannot be read is passed over.
      if (!dict::readRow(CUSTFILE, code)) continue;
      waitMsg = code + " " + CUSTFILE.NAME.clip();
      sel.window().display(wait);
      ui::ThreadContext::current().source().windowChanged(sel.window());
      // Runs to its end for one client before the next row replaces the CUSTFILE buffer; the same
      // messages go on every statement.
      PrintClientStatement(preview != 0, msgs);
    }
    return true;
  };
  sel.run();
}

}  // namespace vok::accounts
