/*
 * Turns a statement number, or a client and billed date, into the PDF of an invoice that was
 * billed before. The stored statement row decides whether there is anything to re-create, the
 * archive path is worked out from client and date, and printClientInvoice then draws the document
 * with its recreate flag set. Each refusal returns early with written still false, so nothing is
 * drawn until the row, the free file name, the folder and the customer have been checked in that
 * order.
 */
#include "accounts/invoicing/invoice_recreation.h"

#include <filesystem>

#include "accounts/invoicing/invoice_archive.h"
#include "accounts/invoicing/invoice_report.h"
#include "accounts/invoicing/invoice_run.h"
#include "dictionary/library/glo.h"
#include "dictionary/reads/custfile.h"
#include "dictionary/tables/stmnt.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/table/row_read.h"
#include "services/settings/company_row.h"
#include "services/settings/folders.h"

namespace vok::invoicing {

RecreateOutcome recreateInvoice(const RecreateRequest& req) {
  RecreateOutcome out;
  std::string client = clip(req.client);
  Date date = req.date;
  db::Statement st;
  // A number replaces both client and date with those of its row, so whatever the request held in
  // them is ignored. Without a number both must be given; a client alone ends in the last branch.
  if (req.statementNo != 0) {
    if (!st.run("SELECT CLIENT_CODE, STMNT_DATE FROM stmnt WHERE STMNT_NO = ?",
                {static_cast<long long>(req.statementNo)}) ||
        !st.fetch()) {
      out.message = "No invoice was ever printed for the Statement No: " + std::to_string(req.statementNo);
      out.caption = "Warning";
      return out;
    }
    client = clip(db::textOf(st, "CLIENT_CODE").value_or(""));
    date = Date::fromSql(db::textOf(st, "STMNT_DATE").value_or(""));
  } else if (!client.empty() && !date.empty()) {
    if (!table::rowExists(ACCESS_STMNT, dict::STMNT_Record::STMNT_KEY, {client, date.toSql()})) {
      out.message = "No invoice was ever printed for the selected client and date.";
      out.caption = "Warning";
      return out;
    }
  } else {
    out.message = "Please specify a group of Client Code and Billed Date or Statement Number";
    return out;
  }
  // Client and date are already copied out of the row, so the cursor is released before the reads
  // that follow.
  st.closeCursor();
  const std::string folder = invoiceArchiveFolder(req.archiveRoot, date);
  out.pdfFile = invoiceArchiveFile(req.archiveRoot, client, date);
  std::error_code ec;
  // With the error_code overload a path that can't be examined gives false instead of an
  // exception.
  if (std::filesystem::exists(out.pdfFile, ec)) {
    out.message =
        "The PDF file you are trying to create already exists. This program is not allowed to overwrite any "
        "file.";
    out.caption = "Warning";
    return out;
  }
  if (CHECK_DIRECTORY_EXISTENCE(folder) == 0) return out;  // it told the operator
  dict::CUSTFILE_Record clientRow;
  if (!dict::readRow(clientRow, client).found) {
    out.message = "Error on retrieving customer file: " + client;
    return out;
  }
  const std::string name = clientRow.NAME.clip();
  // The PDF's author takes at most 40 characters of the company name.
  const std::string company = companyRow().COY_NAME.clip().substr(0, 40);
  // The KDW format is re-created by the page format; only YRB keeps its own layout.
  const std::string format = upper(clip(req.detailLinesFormat)) == "YRB" ? "YRB" : "";
  InvoiceRequest doc;
  doc.layout = layoutFor(format, req.pageFormat, req.fuelColumn);
  doc.recreate = true;
  doc.statement = req.statement;
  doc.messages = req.messages;
  doc.client = client;
  doc.runDate = date;
  doc.linesPerPage = linesPerPage(doc.layout, req.portraitLines, req.landscapeLines);
  doc.output.createPdf = 1;
  doc.output.folder = folder;
  doc.output.fileName = out.pdfFile;
  doc.output.title = "Client Invoice";
  doc.output.subject = "Invoice for Account: " + name;
  doc.output.author = company;
  doc.output.creator = req.productTitle;
  InvoiceOutcome made = printClientInvoice(doc);
  // A document that fails to prepare has already shown its own message in printClientInvoice, so
  // only the written flag is passed on.
  out.written = made.pdfWritten;
  return out;
}

}  // namespace vok::invoicing
