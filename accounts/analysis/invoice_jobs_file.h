#pragma once
// The file of one client invoice's jobs, one line per job: an Excel workbook (.xlsx) or
// a CSV file with the nineteen columns (invoice number to total), or the BRQ partner
// line format (a header line, a detail line and, with a fuel surcharge, a fuel line per
// job; no heading). Used by the interactive export and by the invoice run's unattended
// workbook of the same jobs.
#include <cstdint>
#include <string>

#include "accounts/analysis/analysis_export.h"
#include "platform/db/statement.h"

namespace vok::accounts {

enum class InvoiceJobsFormat { Workbook, Csv, Brq };

// The columns the job statement must give, in this order, after the invoice's
// `FROM inv` (see `selectInvoiceJobs`).
extern const char* const kInvoiceJobColumns;

// Selects the jobs of an invoice: the jobs in accounts of the client (`currentPeriod`;
// with `unbilledOnly` only those not yet billed), or those billed on `billed` (quotes
// left out), in job date and number order.
bool selectInvoiceJobs(db::Statement& st, const std::string& client, const std::string& billed,
                       bool currentPeriod, bool unbilledOnly = false);

class InvoiceJobsFile {
 public:
  // `brqSender`: the sender code of the BRQ header record (each export names its own).
  bool open(InvoiceJobsFormat format, const std::string& path, std::string brqSender = "QORVEN");
  // The current row of `st` (selected by selectInvoiceJobs) under invoice `invoice`.
  void job(std::uint32_t invoice, db::Statement& st);
  bool finish();
  const std::string& path() const { return out_.path(); }

 private:
  InvoiceJobsFormat format_ = InvoiceJobsFormat::Csv;
  std::string brqSender_;
  AnalysisExport out_;
};

}  // namespace vok::accounts
