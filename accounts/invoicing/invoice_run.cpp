/*
 * Runs the billing of a client range: it picks the customers of one billing period, keeps those
 * with something to bill, and produces, prints, emails and, for daily runs, bills each document in
 * turn. One set of candidates is read up front to spare a query per client, and each document can
 * repeat the check for its own client later. Messages, progress, confirmation and the jobs file go
 * through the caller's hooks, most of which may be left unset. The result has one ClientRun per
 * document attempted, whether or not it was produced.
 */
#include "accounts/invoicing/invoice_run.h"

#include <charconv>
#include <optional>
#include <set>

#include "accounts/invoicing/invoice_archive.h"
#include "accounts/invoicing/invoice_billing.h"
#include "accounts/invoicing/invoice_email.h"
#include "accounts/invoicing/invoice_report.h"
#include "accounts/reports/report_support.h"
#include "dictionary/library/glo.h"
#include "dictionary/tables/control.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/report/client_range.h"
#include "services/settings/company_row.h"
#include "services/settings/folders.h"

namespace vok::invoicing {

namespace {

// The fields stand in the column order of the custfile select in runInvoices, which fills them by
// position; a change here needs the same change there.
struct Client {
  std::string code, name, emailInvoice, emailFormat, toName, toAddress;
};

// True when the query gives at least one row. A failed query also returns false, and only the
// failed flag tells the two apart; it is never reset here, so the caller starts it at false.
bool anyRow(const std::string& sql, const std::vector<db::Param>& params, bool* failed = nullptr) {
  db::Statement st;
  if (!st.run(sql, params)) {
    if (failed) *failed = true;
    return false;
  }
  return st.fetch();
}

// Both settings must be on for warehouse charges to join the invoice. A daily run takes them only
// on the day that equals nextPendW, any other billing period on every run date.
bool withWarehouseCharges(const InvoiceRunSettings& s, Date nextPendW) {
  return upper(GLO.WH_INTERFACE.clip()) == "Y" && upper(GLO.WH_INV_OPTION.clip()) == "COMBINED" &&
         (s.billingPeriod != "D" || s.runDate == nextPendW);
}

// Jobs in accounts, warehouse charges of a combined invoice, or open credits: the one
// client's check, asked again by a document that found no job (another run may have
// billed the client since this run chose it).
bool somethingToBill(const InvoiceRunSettings& s, const std::string& client, Date nextPendW,
                     const InvoiceRunHooks& hooks) {
  // The three kinds are asked in turn and the first hit ends the check, so the later queries run
  // only when the earlier ones found nothing.
  const bool daily = s.billingPeriod == "D";
  if (hasJobsInAccounts(client, daily, s.runDate)) return true;
  if (withWarehouseCharges(s, nextPendW)) {
    bool failed = false;
    if (anyRow("SELECT 1 FROM warehouse_charges WHERE INVOICE_DATE IS NULL AND CUSTFILE_CODE = ? AND "
               "CHARGE_DATE <= ? "
               "AND STATUS <> 'B' LIMIT 1",
               {client, s.runDate.toSql()}, &failed))
      return true;
    // A failed warehouse query is reported but does not end the check: open credits can still make
    // the client billable.
    if (failed && hooks.tell) hooks.tell("SQL error: attempting to retrieve warehouse charges.", "Error");
  }
  return anyRow("SELECT 1 FROM pcjfile WHERE STATUS = 'NEW' AND CLIENT_CODE = ? AND TYPE <> 'CSH' LIMIT 1",
                {client});
}

// The same check for every client of the range at once: one select per kind for the
// run, not one per client.
std::set<std::string> clientsWithSomethingToBill(const InvoiceRunSettings& s, const std::string& from,
                                                 const std::string& to, Date nextPendW,
                                                 const InvoiceRunHooks& hooks) {
  std::set<std::string> out;
  // Adds the clients of one query to the shared set, where a client with both jobs and credits
  // appears once. It returns false if the query or a later fetch failed; clients read before the
  // failure stay in the set.
  auto collect = [&out](const std::string& sql, const std::vector<db::Param>& params) {
    db::Statement st;
    if (!st.run(sql, params)) return false;
    while (st.fetch()) out.insert(clip(db::textOf(st, "CLIENT_CODE").value_or("")));
    return !st.failed();
  };
  // A daily run takes unbilled jobs up to and including the run date, other periods every job in
  // status A whatever its date.
  if (s.billingPeriod == "D")
    collect(
        "SELECT DISTINCT CLIENT_CODE FROM inv WHERE STATUS = 'A' AND DATE_BILLED IS NULL AND CLIENT_CODE "
        "BETWEEN ? AND ? AND JOB_DATE <= ?",
        {from, to, s.runDate.toSql()});
  else
    collect("SELECT DISTINCT CLIENT_CODE FROM inv WHERE STATUS = 'A' AND CLIENT_CODE BETWEEN ? AND ?",
            {from, to});
  // The column is renamed to CLIENT_CODE because collect reads it by that name. After a failure
  // the run goes on with the clients that jobs and credits supply.
  if (withWarehouseCharges(s, nextPendW) &&
      !collect("SELECT DISTINCT CUSTFILE_CODE AS CLIENT_CODE FROM warehouse_charges WHERE INVOICE_DATE IS "
               "NULL AND "
               "CUSTFILE_CODE BETWEEN ? AND ? AND CHARGE_DATE <= ? AND STATUS <> 'B'",
               {from, to, s.runDate.toSql()}) &&
      hooks.tell)
    hooks.tell("SQL error: attempting to retrieve warehouse charges.", "Error");
  collect(
      "SELECT DISTINCT CLIENT_CODE FROM pcjfile WHERE STATUS = 'NEW' AND CLIENT_CODE BETWEEN ? AND ? AND "
      "TYPE <> 'CSH'",
      {from, to});
  return out;
}

// The contacts taking the jobs file in `format`: the first is the recipient, the others copies.
void contactJobsFiles(const InvoiceRunSettings& s, const Client& c, const InvoiceRunHooks& hooks,
                      int sendMode) {
  // Each format is sent separately with its own recipient. With contacts a, b and c on CSV, in
  // address order, a becomes the recipient and "b, c" the copies; a format without contacts is
  // skipped.
  for (const char* format : {"CSV", "XLS"}) {
    db::Statement st;
    std::string to, cc;
    if (st.run("SELECT EMAIL_ADDRESS FROM custcont WHERE CLIENT_CODE = ? AND EMAIL_ADDRESS != '' AND "
               "EMAIL_INVOICE = "
               "'Y' AND EMAIL_INVOICE_FORMAT = ? ORDER BY EMAIL_ADDRESS",
               {c.code, std::string(format)}))
      while (st.fetch()) {
        std::string a = clip(db::textOf(st, "EMAIL_ADDRESS").value_or(""));
        if (to.empty())
          to = a;
        else
          cc += (cc.empty() ? "" : ", ") + a;
      }
    if (to.empty()) continue;
    // The mail fields are global, so all four are set before each call and nothing from an earlier
    // mail carries over. The jobsFile hook is called unchecked here: the caller must have made
    // sure it is set.
    GLO.EMAILTO = "";
    GLO.EMAILCC = cc;
    GLO.EMAILBCC = "";
    GLO.EMAILMESSAGETEXT = "";
    hooks.jobsFile(c.code, to, format, s.runDate, sendMode);
  }
}

}  // namespace

// A customer format wins over the page format and is matched in any case, so "yrb" gives Yrb even
// with page format "P". The fuel column counts only when the page is not portrait; any page format
// other than exactly "P" is landscape.
LayoutKind layoutFor(const std::string& detailLinesFormat, const std::string& pageFormat, bool fuelColumn) {
  const std::string format = upper(clip(detailLinesFormat));
  if (format == "YRB") return LayoutKind::Yrb;
  if (format == "KDW") return LayoutKind::Kdw;
  if (clip(pageFormat) == "P") return LayoutKind::Portrait;
  return fuelColumn ? LayoutKind::LandscapeFuel : LayoutKind::Landscape;
}

// Reads the leading number of the setting that belongs to the layout's orientation. from_chars
// does not skip blanks, hence the search for the first other character. " 60" gives 60, while an
// empty text, "abc", "0", "-5" or a number too large for int falls back to the layout's default.
int linesPerPage(LayoutKind layout, const std::string& portrait, const std::string& landscape) {
  const std::string text = clip(isLandscape(layout) ? landscape : portrait);
  const std::size_t at = text.find_first_not_of(' ');
  int n = 0;
  if (at != std::string::npos) std::from_chars(text.data() + at, text.data() + text.size(), n);
  return n > 0 ? n : defaultLinesPerPage(layout);
}

std::vector<ClientRun> runInvoices(const InvoiceRunSettings& s, const InvoiceRunHooks& hooks) {
  std::vector<ClientRun> out;
  const std::string folder = invoiceArchiveFolder(s.archiveRoot, s.runDate);
  if (CHECK_DIRECTORY_EXISTENCE(folder) == 0) return out;  // it told the operator
  std::string from = s.fromClient, to = s.toClient;
  // The range is put in order once, before the customer select and the candidate selects, so both
  // work on the same clients.
  report::normaliseClientRange(from, to);
  const LayoutKind layout = layoutFor(s.detailLinesFormat, s.pageFormat, s.fuelColumn);
  const int lines = linesPerPage(layout, s.portraitLines, s.landscapeLines);
  // The company row once for the run: every document takes its details from it.
  (void)readCompanyRow();
  const Date nextPendW = CONTROL.NEXT_PEND_W;
  std::vector<Client> clients;
  {
    // The inner block ends the statement once all customers are in memory, so no cursor stays open
    // while documents are produced and billed.
    db::Statement st;
    if (st.run("SELECT CLIENT_CODE, NAME, EMAIL_INVOICE, EMAIL_INVOICE_FORMAT, EMAIL_INVOICE_TO_NAME, "
               "EMAIL_INVOICE_TO_ADDRESS FROM custfile WHERE CLIENT_CODE BETWEEN ? AND ? AND BILLING_PER = ? "
               "ORDER BY CLIENT_CODE",
               {clip(from), clip(to), s.billingPeriod}))
      while (st.fetch()) {
        auto t = [&](int c) { return clip(st.text(c).value_or("")); };
        clients.push_back({t(1), t(2), t(3), upper(t(4)), t(5), t(6)});
      }
  }
  const std::set<std::string> candidates =
      clientsWithSomethingToBill(s, clip(from), clip(to), nextPendW, hooks);
  // Confirmed clients are billed in batches: one commit for many clients.
  BillingBatch billing;
  for (const Client& c : clients) {
    report::ReportOutput output;
    output.createPdf = 1;
    bool twoCopies = false;
    // A customer counts as emailed only with mode P or A and an address. One with a mode but no
    // address follows the choice for printed customers instead.
    const bool emailed = (c.emailInvoice == "P" || c.emailInvoice == "A") && !c.toAddress.empty();
    const std::string choice = upper(clip(emailed ? s.emailedChoice : s.printedChoice));
    if (choice == "DO NOT PROCESS") continue;
    if (emailed) {
      // A PDF is created in every case, and the choice only adds to it. A text that matches none
      // of these leaves a PDF that is neither mailed nor printed.
      if (choice == "CREATE PDF AND EMAIL AND PRINT") output.emailPdf = output.print = 1;
      if (choice == "CREATE PDF AND PRINT") output.print = 1;
      if (choice == "CREATE PDF AND EMAIL") output.emailPdf = 1;
    } else {
      if (choice == "CREATE PDF AND PRINT") output.print = 1;
      if (choice == "CREATE PDF AND PRINT 2 COPIES") output.print = 1, twoCopies = true;
    }
    if (!candidates.contains(c.code)) continue;
    if (hooks.progress) hooks.progress(c.code + " " + c.name);
    output.preview = s.preview ? 1 : 0;
    output.title = "Client Invoice";
    output.subject = "Invoice for Account: " + c.name;
    output.author = s.company;
    output.creator = s.productTitle;
    output.folder = folder;
    output.fileName = invoiceArchiveFile(s.archiveRoot, c.code, s.runDate);

    ClientRun run;
    run.client = c.code;
    InvoiceRequest req;
    req.output = output;
    req.layout = layout;
    req.statement = s.statement && s.billingPeriod != "D";  // daily runs always make invoices
    req.messages = s.messages;
    req.client = c.code;
    req.runDate = s.runDate;
    req.discountDate = s.discountDate;
    req.linesPerPage = lines;
    // The company row was read before the loop, so the document need not read it again for each
    // client.
    req.companyRead = true;
    // The check refers to this iteration's client and is meant to be called while the document is
    // being produced, not kept beyond it.
    req.somethingToBill = [&s, &c, nextPendW, &hooks] {
      return somethingToBill(s, c.code, nextPendW, hooks);
    };
    auto produce = [&hooks](const InvoiceRequest& r) {
      return hooks.produce ? hooks.produce(r) : printClientInvoice(r);
    };
    InvoiceOutcome doc = produce(req);
    // The client lost its work between the candidate select and now, so it leaves no entry in the
    // result.
    if (doc.document.nothingToBill) continue;
    // printClientInvoice itself shows the message of a document it could not prepare. Telling only
    // those of produced documents keeps the operator from seeing the same one twice.
    if (doc.document.produced && !doc.document.message.empty() && hooks.tell)
      hooks.tell(doc.document.message, doc.document.caption);
    run.produced = doc.document.produced;
    run.statementNo = doc.document.statementNo;
    run.jobs = doc.document.jobs;
    run.pdfWritten = doc.pdfWritten;
    run.pdfFile = doc.pdfFile;
    run.printedCopies = doc.printed ? 1 : 0;
    // The second copy repeats the whole request, PDF included, under the same file name. Hence
    // pdfWritten stays true only if both passes wrote the file, and printedCopies reaches 2 only
    // if both were printed.
    if (run.produced && twoCopies && output.print) {
      InvoiceOutcome copy = produce(req);  // same number: the summary row holds it
      if (copy.printed) ++run.printedCopies;
      run.pdfWritten = run.pdfWritten && copy.pdfWritten;
    }
    // A document that was not produced is still recorded, but is neither mailed nor billed.
    if (!run.produced) {
      out.push_back(std::move(run));
      continue;
    }
    if (output.emailPdf) {
      InvoiceEmail mail;
      mail.client = c.code;
      mail.mode = c.emailInvoice == "P" ? 'P' : 'A';
      mail.toName = c.toName;
      mail.toAddress = c.toAddress;
      mail.redirect = s.redirect;
      mail.subject = invoiceSubject(s.runDate, s.company);
      mail.pdfFile = run.pdfFile;
      mail.pdfWritten = run.pdfWritten;
      run.emailed = emailInvoice(mail);
      const int sendMode = mail.mode == 'P' ? 1 : 0;
      if (hooks.jobsFile) {
        if (c.emailFormat == "CSV" || c.emailFormat == "XLS") {
          // Copies left over from the contacts of an earlier client must not receive this
          // customer's jobs file.
          GLO.EMAILCC = "";
          hooks.jobsFile(c.code, clip(s.redirect).empty() ? c.toAddress : clip(s.redirect), c.emailFormat,
                         s.runDate, sendMode);
        }
        // With a redirect address set, the customer's own contacts are left out, so that nothing
        // goes to them while mail is being diverted.
        if (clip(s.redirect).empty()) contactJobsFiles(s, c, hooks, sendMode);
      }
    }
    // The billing request is built before run is moved into the result but added afterwards,
    // because the callback needs the position of that entry. It stays empty for periods other than
    // daily, which mark no jobs here.
    std::optional<BillingRequest> toBill;
    if (s.billingPeriod == "D") {
      // Only a document that was stored can be billed: the archive copy is the invoice.
      if (!run.pdfWritten) {
        if (hooks.tell)
          hooks.tell("The invoice PDF for account " + c.code +
                         " could not be written. The jobs have NOT been marked as Billed.",
                     "Warning");
      } else if (hooks.confirmBilling && hooks.confirmBilling(c.code)) {
        toBill = BillingRequest{c.code, s.runDate, run.statementNo, run.jobs};
      } else if (hooks.tell) {
        hooks.tell("Jobs for account " + c.code +
                       " have NOT been marked as Billed. You will need to reprint the invoice to mark them "
                       "as Billed.",
                   "Warning");
      }
    }
    out.push_back(std::move(run));
    // The callback may come only when the batch is carried out, after more clients have been
    // appended. It therefore keeps an index, 2 for the third entry, since a reference into the
    // vector would dangle once it grows.
    if (toBill)
      billing.add(std::move(*toBill),
                  [&out, &hooks, at = out.size() - 1](const BillingRequest&, const BillingResult& billed) {
                    out[at].billed = billed.done;
                    if (!billed && hooks.tell) hooks.tell(billed.message, billed.caption);
                  });
  }
  // Bills what still waits in the batch. This has to come before the return, because the callbacks
  // write the billed flag into out.
  billing.flush();
  return out;
}

}  // namespace vok::invoicing
