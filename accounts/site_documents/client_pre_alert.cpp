// The shipment pre-alert of one job, local or cross-border: the job block twice, then
// every goods line of the job and the job's totals.
#include "accounts/site_documents/job_block.h"
#include "accounts/site_documents/site_documents.h"
#include "dictionary/reads/inv_driv.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/ui/message_window.h"
#include "services/reporting/report_run.h"

namespace vok::site {

// Prints one job's pre-alert by filling a JobBlock, building the layout from it and printing the
// bands in the run's body. The reads come first because the information lines are put together
// from the dates, containers and customs text they leave in the block. Type CBPA adds driver
// lines, departure and customs details to what LPA shows. If the job cannot be read, the user gets
// a message and the caller an outcome with nothing filled in; otherwise the outcome carries the
// PDF result of the run.
DocumentOutcome PrintClientPreAlert_ZENTA(std::uint32_t jobNo, const std::string& reportType,
                                          const report::ReportOutput& output) {
  DocumentOutcome out;
  const std::string type = clip(reportType);
  JobBlock b;
  b.title = type == "LPA"    ? "Shipment Pre-alert for Local Customers"
            : type == "CBPA" ? "Shipment Pre-alert for Cross Border"
                             : "";
  b.reportDate = Date::today();
  readHeaderSettings(b);
  if (!readJob(b, jobNo)) {
    ui::message(
        "Error: cannot read job number " + std::to_string(jobNo) + " even though it is linked to driver.",
        "Warning", Icon::Exclamation);
    return out;
  }
  // Only the row with the lowest driver code supplies the driver and truck, even when the job has
  // several; with no row the driver lines are not read.
  if (type == "CBPA") {
    using R = dict::INV_DRIV_Record;
    R first;
    if (table::Rows<R>().where(table::eq(&R::JOB_NO, jobNo)).orderBy(&R::DRIVER_CODE).first(first))
      readDriverLines(b, first.DRIVER_CODE, first.TRUCK_REG.clip());
  }
  std::string containers, bills;
  collectContainers(jobNo, "", containers, bills);
  b.info[1] = "ETA: " + dateAndTime(b.delDate, b.delTime);
  b.info[3] = "Container Number: " + containers;
  b.info[4] = "Bill of Lading: " + bills;
  if (type == "CBPA") {
    b.info[0] = "ETD: " + dateAndTime(b.pupDate, b.pupTime);
    b.info[2] = "Customs Formalities: " + b.customs;
  }
  report::ReportLayout layout = jobBlockLayout(b, true);
  report::ReportRun run("PrintClientPreAlert_ZENTA", layout, report::ReportRun::Variant::PdfCapable);
  run.output = output;
  run.title = "Pre-Alert " + std::to_string(jobNo);
  run.showPdfProgress = false;
  run.body = [&](report::ReportRun& r) {
    r.engine().print("DETAIL");
    r.engine().print("DETAIL");
    for (const GoodsLine& g : detailGoods(jobNo, "")) {
      // The block holds one goods line at a time, so it must be replaced before each INVDETAIL is
      // printed.
      b.goods = g;
      r.engine().print("INVDETAIL");
    }
    r.engine().print("INVTOTALS");
    out.printedAny = true;
  };
  run.run();
  out.pdfWritten = run.pdfWritten();
  out.pdfFile = run.pdfFile();
  return out;
}

}  // namespace vok::site
