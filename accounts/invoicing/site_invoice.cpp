// The site edition's job invoices and their run.
#include "accounts/invoicing/site_invoice.h"

#include "accounts/invoicing/invoice_archive.h"
#include "accounts/invoicing/invoice_billing.h"
#include "accounts/invoicing/statement_number.h"
#include "dictionary/library/glo.h"
#include "dictionary/reads/branches.h"
#include "dictionary/reads/custfile.h"
#include "platform/base/money_text.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/report/client_range.h"
#include "platform/report/report_layout.h"
#include "platform/ui/message_window.h"
#include "services/reporting/report_run.h"
#include "services/settings/company_row.h"
#include "services/settings/folders.h"

namespace vok::invoicing {

using report::Align;
using report::Band;
using report::Font;

namespace {

// One job as its page shows it, filled by clientJobs. The freight amount is not read from a
// column: it is what remains of the charge once the extras are taken off.
struct SiteJob {
  std::uint32_t jobNo = 0;
  std::string xref, toLoc, comment, trucks, drivers;
  Date jobDate, despatched, delivered;
  Decimal charge, gst, fuel, toll, freight;
  bool cash = false;
  // Description and amount of each extra charge; every pair becomes one line under the freight
  // line.
  std::vector<std::pair<std::string, Decimal>> extras;
};

// The values the layout reads while it prints. Company, client and period end are set once per
// document, while the job and the extra line are overwritten just before the band that shows them
// is printed.
struct SiteState {
  std::string coyName, clientCode, clientName;
  Date periodEnd;
  SiteJob job;
  std::string extraText;
  Decimal extraAmount;
};

std::string siteAmount(const Decimal& d) { return moneyText(d); }

// Appends with a comma and cuts the result to the width, in mid-word if need be. With width 20,
// "ABC123, XYZ789" plus "JKL456" would be 22 characters and becomes "ABC123, XYZ789, JKL4".
std::string joined(const std::string& list, const std::string& more, std::size_t width) {
  std::string out = list.empty() ? more : list + ", " + more;
  return out.size() > width ? out.substr(0, width) : out;
}

// Builds the page once; its fields hold closures that read the state by reference at print time.
// The state must therefore outlive the layout and the run, and changing it between prints is what
// moves the page from job to job.
report::ReportLayout siteLayout(const SiteState& s) {
  report::ReportLayout l;
  const double w = l.pageWidth() - 72;
  const Font label{"Arial", 9, true}, value{"Arial", 9};
  Band& h = l.header;
  h.computed(
      0, 0, w, [&s] { return s.coyName; }, Font{"Arial", 14, true, true});
  h.text(0, 24, "System ID:", label)
      .computed(
          70, 24, 100, [&s] { return std::to_string(s.job.jobNo); }, value);
  h.text(200, 24, "Account:", label)
      .computed(
          260, 24, 100, [&s] { return s.clientCode; }, value);
  h.text(360, 24, "Period Ending:", label)
      .computed(
          440, 24, 80, [&s] { return formatDate(s.periodEnd, "@d6-"); }, value);
  h.line(0, 40, w, 40);
  h.height = 46;
  Band det;
  det.name = "INVDET";
  det.height = 183;
  // Places a caption at the left edge and its value from 170 to the right margin. The callers step
  // y by 16, so a row inserted between them means moving those below it and raising the band's
  // height.
  auto row = [&](double y, const char* caption, std::function<std::string()> v) {
    det.text(0, y, caption, label).computed(170, y, w - 170, std::move(v), value);
  };
  det.text(0, 4, "JOB NO.", label)
      .computed(
          170, 4, 200, [&s] { return s.job.xref; }, label);
  row(20, "JOB DATE:", [&s] { return formatDate(s.job.jobDate, "@d6"); });
  row(36, "NAME OF CUSTOMER/SHIPPER:", [&s] { return s.clientName; });
  row(52, "TRUCK REG:", [&s] { return s.job.trucks; });
  row(68, "TRANSPORTER:", [&s] { return s.job.drivers; });
  row(84, "DESTINATION:", [&s] { return s.job.toLoc; });
  row(100, "DATE OF DISPATCH:", [&s] { return formatDate(s.job.despatched, "@d6"); });
  row(116, "DATE OF DELIVERY:", [&s] { return formatDate(s.job.delivered, "@d17"); });
  det.box(0, 136, w, 16);
  // Amounts are right-aligned in a column 100 wide starting at w - 106, which ends 6 short of the
  // right edge. The extra charges and the footer totals use the same figures, so all amounts line
  // up.
  det.text(6, 139, "Description", label).text(w - 106, 139, "Charge", label, 100, Align::Right);
  det.text(6, 158, "Freight Charges:", value)
      .computed(
          w - 106, 158, 100, [&s] { return siteAmount(s.job.freight); }, value, Align::Right);
  l.add(det);
  // A band of its own, because a job can have no extra charges or several; it is printed once for
  // each.
  Band extra;
  extra.name = "INVADDITIONALCHG";
  extra.height = 14;
  extra
      .computed(
          6, 0, w - 120, [&s] { return s.extraText; }, value)
      .computed(
          w - 106, 0, 100, [&s] { return siteAmount(s.extraAmount); }, value, Align::Right);
  l.add(extra);
  Band comment;
  comment.name = "INVCOMMENT";
  comment.height = 30;
  comment.text(6, 0, "Job comments:", label)
      .computed(
          90, 0, w - 96, [&s] { return s.job.comment; }, value);
  l.add(comment);
  Band& f = l.footer;
  f.height = 60;
  f.line(0, 2, w, 2);
  auto total = [&](double y, const char* caption, std::function<std::string()> v) {
    f.text(w - 260, y, caption, label).computed(w - 106, y, 100, std::move(v), label, Align::Right);
  };
  total(8, "TOTAL CHARGES", [&s] { return siteAmount(s.job.charge); });
  total(24, "TAXES", [&s] { return siteAmount(s.job.gst); });
  // Added up at print time from the job in the state: a charge of 120.00 and tax of 12.00 print as
  // 132.00.
  total(40, "TOTAL CLIENT CHARGE", [&s] { return siteAmount(s.job.charge + s.job.gst); });
  // Each job is an invoice of its own: its page closes, footer and all, before the next
  // job is read into the header's and footer's state.
  l.add(Band::startNewPage());
  return l;
}

// Works in two passes over one statement object: the jobs are first read to the end into the
// vector, and then the same object is reused for each job's trucks and extras. Nesting the second
// pass in the first would replace the result being fetched. A failed job query gives an empty
// list, which the caller sees as no jobs.
std::vector<SiteJob> clientJobs(const std::string& client, Date runDate, bool daily) {
  std::vector<SiteJob> jobs;
  db::Statement st;
  const std::string sql =
      "SELECT JOB_NO, XREF_JOB_NO, TO_LOC, COMMENT, JOB_DATE, DATE_DESPATCHED, DATE_DELIVERED, INV_CHG, "
      "GST_AMT, FUEL_SURCHARGE_AMT, TOLL_CHG, CASH_JOB FROM "
      "inv WHERE STATUS = 'A' AND CLIENT_CODE = ?" +
      std::string(daily ? " AND JOB_DATE <= ? AND DATE_BILLED IS NULL" : "") + " ORDER BY JOB_DATE, JOB_NO";
  std::vector<db::Param> params{client};
  // The date is bound under the same condition that puts its placeholder into the text, so that
  // the number of parameters matches. Clients on other cycles are selected by status and code
  // alone.
  if (daily) params.emplace_back(runDate.toSql());
  if (!st.run(sql, params)) return jobs;
  while (st.fetch()) {
    SiteJob j;
    j.jobNo = static_cast<std::uint32_t>(db::integerOf(st, "JOB_NO").value_or(0));
    j.xref = clip(db::textOf(st, "XREF_JOB_NO").value_or(""));
    j.toLoc = clip(db::textOf(st, "TO_LOC").value_or(""));
    j.comment = db::textOf(st, "COMMENT").value_or("");
    j.jobDate = Date::fromSql(db::textOf(st, "JOB_DATE").value_or(""));
    j.despatched = Date::fromSql(db::textOf(st, "DATE_DESPATCHED").value_or(""));
    j.delivered = Date::fromSql(db::textOf(st, "DATE_DELIVERED").value_or(""));
    // A null amount, or one that does not parse, counts as 0, so the job is still listed.
    j.charge = Decimal::parse(db::textOf(st, "INV_CHG").value_or("0")).value_or(Decimal(0));
    j.gst = Decimal::parse(db::textOf(st, "GST_AMT").value_or("0")).value_or(Decimal(0));
    j.fuel = Decimal::parse(db::textOf(st, "FUEL_SURCHARGE_AMT").value_or("0")).value_or(Decimal(0));
    j.toll = Decimal::parse(db::textOf(st, "TOLL_CHG").value_or("0")).value_or(Decimal(0));
    j.cash = db::integerOf(st, "CASH_JOB").value_or(0) != 0;
    jobs.push_back(std::move(j));
  }
  for (SiteJob& j : jobs) {
    // Each truck of the job with its driver; a driver no longer on file adds nothing.
    if (st.run("SELECT D.TRUCK_REG, F.TRADE_NAME, F.NAME FROM inv_driv D JOIN drivfile F ON F.DRIVER_CODE = "
               "D.DRIVER_CODE WHERE D.JOB_NO = ? ORDER BY D.DRIVER_CODE",
               {j.jobNo}))
      while (st.fetch()) {
        j.trucks = joined(j.trucks, clip(db::textOf(st, "TRUCK_REG").value_or("")), 20);
        const std::string trade = clip(db::textOf(st, "TRADE_NAME").value_or(""));
        // The trade name is preferred, and the driver's own name is used when that is blank. The
        // list is cut to 40 characters, the truck list to 20.
        j.drivers = joined(j.drivers, trade.empty() ? clip(db::textOf(st, "NAME").value_or("")) : trade, 40);
      }
    // Starts from the whole charge, from which each extra is then subtracted. A charge of 120.00
    // with extras of 15.50 and 4.50 leaves freight of 100.00, so the lines on the page add up to
    // TOTAL CHARGES.
    j.freight = j.charge;
    if (st.run("SELECT DESCRIPTION, CHARGE_AMT FROM inv_addc WHERE JOB_NO = ?", {j.jobNo}))
      while (st.fetch()) {
        const Decimal amt = Decimal::parse(db::textOf(st, "CHARGE_AMT").value_or("0")).value_or(Decimal(0));
        j.extras.emplace_back(clip(db::textOf(st, "DESCRIPTION").value_or("")), amt);
        j.freight = (j.freight - amt).rescaled(2);
      }
  }
  return jobs;
}

}  // namespace

// Looks up the client and the name to print, takes the statement number, reads the jobs, prints
// them and then resets the summary totals. An unknown client or a refused number returns an
// outcome with produced still false.
SiteInvoiceOutcome printSiteInvoice(const std::string& client, Date runDate,
                                    const report::ReportOutput& output) {
  SiteInvoiceOutcome out;
  SiteState s;
  dict::CUSTFILE_Record clientRow;
  // Leaves before a number is taken, so an unknown client code uses none up.
  if (!dict::readRow(clientRow, client).found) return out;
  s.clientName = clientRow.NAME.clip();
  const std::string branch = clientRow.BRANCH.clip();
  const std::string cycle = clientRow.BILLING_PER.clip();
  // The name of the client's branch heads the invoice. With no branch code, or a code without a
  // row, the company's own name is used instead.
  if (dict::BRANCHES_Record b; !branch.empty() && dict::readRow(b, branch).found)
    s.coyName = b.COY_NAME.clip();
  else if (dict::CONTROL_Record c; readCompanyRow(c))
    s.coyName = c.COY_NAME.clip();
  s.clientCode = client;
  s.periodEnd = runDate;
  // The number is committed before printing starts. If the printing then fails, the client keeps
  // it, and the next attempt gets the same one until the billing.
  auto number = takeStatementNumber(client);
  if (!number) {
    ui::message("Cannot create summary record for account " + client, "Error", Icon::Error);
    return out;
  }
  out.statementNo = *number;
  // The cycle comes from the client's own row, not from the run's settings. The two agree in
  // runSiteInvoices, which picks clients by that same column.
  const std::vector<SiteJob> jobs = clientJobs(client, runDate, cycle == "D");
  report::ReportLayout layout = siteLayout(s);
  report::ReportRun run("PrintClientInvoice_ZENTA", layout, report::ReportRun::Variant::PdfCapable);
  run.output = output;
  run.title = "Job Invoices " + client;
  run.showPdfProgress = false;
  // Called back by run.run() below. Each job goes into the state before its first band is printed,
  // because header, detail and footer all read it from there.
  run.body = [&](report::ReportRun& r) {
    for (const SiteJob& j : jobs) {
      s.job = j;
      // Collected while printing, so that the billing can be given the very jobs and amounts that
      // are on the document.
      out.jobs.push_back({j.jobNo, j.charge, j.gst, j.fuel, j.toll, j.cash});
      r.engine().print("INVDET");
      for (const auto& [text, amt] : j.extras) {
        // There is one slot for the extra line, so it must be filled right before each print of
        // its band.
        s.extraText = text;
        s.extraAmount = amt;
        r.engine().print("INVADDITIONALCHG");
      }
      if (!clip(j.comment).empty()) r.engine().print("INVCOMMENT");
      r.engine().print("STARTNEWPAGE");
    }
  };
  run.run();
  // Tells that there were jobs to print, not that a file exists; pdfWritten answers that, and the
  // run tests the two separately.
  out.produced = !jobs.empty();
  out.pdfWritten = run.pdfWritten();
  out.pdfFile = run.pdfFile();
  // The site edition's statements carry no amounts.
  if (!writeSummaryTotals(client, out.statementNo, SummaryTotals{}))
    ui::message("Cannot create summary record for account " + client, "Error", Icon::Error);
  // Refused totals are reported but do not undo the document: the outcome still carries its
  // number, jobs and PDF result.
  return out;
}

// Prints client by client and, on a daily run, offers each one for billing straight after its
// document. The result has one entry for each client printed; clients without jobs are left out.
std::vector<SiteClientRun> runSiteInvoices(const SiteRunSettings& s, const InvoiceRunHooks& hooks) {
  std::vector<SiteClientRun> out;
  const std::string folder = invoiceArchiveFolder(s.archiveRoot, s.runDate);
  // Without the archive folder there is nowhere to put the PDFs, so the run ends with an empty
  // result before any client is read.
  if (CHECK_DIRECTORY_EXISTENCE(folder) == 0) return out;
  // Copies, because the settings are const and the range is normalised in place.
  std::string from = s.fromClient, to = s.toClient;
  report::normaliseClientRange(from, to);
  const bool daily = s.billingPeriod == "D";
  // The client list is read in full and its statement closed by the inner block before the loop,
  // since each client's turn runs queries and transactions of its own.
  std::vector<std::pair<std::string, std::string>> clients;
  {
    db::Statement st;
    if (st.run("SELECT CLIENT_CODE, NAME FROM custfile WHERE CLIENT_CODE BETWEEN ? AND ? AND BILLING_PER = ? "
               "ORDER BY "
               "CLIENT_CODE",
               {clip(from), clip(to), s.billingPeriod}))
      while (st.fetch())
        clients.emplace_back(clip(db::textOf(st, "CLIENT_CODE").value_or("")),
                             clip(db::textOf(st, "NAME").value_or("")));
  }
  for (const auto& [code, name] : clients) {
    // Tested before printSiteInvoice, which would otherwise take a statement number for a client
    // with nothing to invoice.
    if (!hasJobsInAccounts(code, daily, s.runDate)) continue;
    if (hooks.progress) hooks.progress(code + " " + name);
    // The site run always previews; each client's document gets its own output.
    report::ReportOutput output;
    output.preview = 1;
    output.print = 1;
    output.createPdf = 1;
    output.title = "Client Job Invoices";
    output.subject = "Job invoices for Account: " + name;
    output.author = s.company;
    output.creator = s.productTitle;
    output.folder = folder;
    output.fileName = invoiceArchiveFile(s.archiveRoot, code, s.runDate);
    SiteClientRun run;
    run.client = code;
    run.document = printSiteInvoice(code, s.runDate, output);
    // Three outcomes for a daily client: a PDF that was not written rules out billing without
    // asking, a confirmed one is billed, and a declined one, or a run without a confirmation hook,
    // leaves the jobs unbilled with a notice. Other cycles skip all of this and keep billed at
    // false.
    if (daily && run.document.produced) {
      if (!run.document.pdfWritten) {
        if (hooks.tell)
          hooks.tell("The invoice PDF for account " + code +
                         " could not be written. The jobs have NOT been marked as "
                         "Billed.",
                     "Warning");
      } else if (hooks.confirmBilling && hooks.confirmBilling(code)) {
        // Passes on the list recorded during printing instead of querying again, so a job that
        // reached accounts after the print is not in the request.
        BillingRequest bill{code, s.runDate, run.document.statementNo, run.document.jobs};
        bill.setInvoiceNumber = false;
        bill.withCardCharge = false;
        bill.summaryMessageForBoth = true;
        BillingResult billed = markClientBilled(bill);
        run.billed = billed.done;
        if (!billed && hooks.tell) hooks.tell(billed.message, billed.caption);
      } else if (hooks.tell) {
        hooks.tell("Jobs for account " + code +
                       " have NOT been marked as Billed. You will need to reprint the invoice to mark them "
                       "as Billed.",
                   "Warning");
      }
    }
    // Recorded whether or not billing took place; the entry is moved, so it must not be used after
    // this line.
    out.push_back(std::move(run));
  }
  return out;
}

}  // namespace vok::invoicing
