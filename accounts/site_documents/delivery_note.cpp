// The delivery note (truck consignment note) of one job: one job block per truck, with
// that truck's goods lines, every pack line of the job and the job's own totals.
#include <map>

#include "accounts/site_documents/job_block.h"
#include "accounts/site_documents/site_documents.h"
#include "dictionary/library/glo.h"
#include "dictionary/reads/inv_driv.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/ui/message_window.h"
#include "services/reporting/report_run.h"

namespace vok::site {

namespace {

// Prints a job's delivery note as one block per truck, each ending with the job's totals. The
// trucks are collected before anything else, because a job without one gets a message instead of a
// document. The run's body then reads the pack lines once and refills the shared JobBlock for each
// truck before printing its bands. Goods lines and pack lines go through the same band, so packs
// are read into the same GoodsLine form.
std::vector<GoodsLine> packLines(std::uint32_t jobNo) {
  std::vector<GoodsLine> out;
  db::Statement st;
  const char* sql =
      "SELECT PACK_ID, ITEMS, WEIGHT, CUBIC, LENGTH, WIDTH, HEIGHT, LENGTH_UOM FROM inv_packid WHERE JOB_NO "
      "= ? ORDER "
      "BY PACK_ID";
  if (!st.run(sql, {jobNo})) {
    ui::message(std::string("SQL error in statement: ") + sql, "Error", Icon::Error);
    return out;
  }
  // A null or unreadable number becomes 0, so one bad column does not lose the pack line.
  auto dec = [&](const char* column) {
    return Decimal::parse(db::textOf(st, column).value_or("0")).value_or(Decimal(0));
  };
  while (st.fetch()) {
    GoodsLine g;
    g.description = clip(db::textOf(st, "PACK_ID").value_or(""));
    g.items = static_cast<long>(db::integerOf(st, "ITEMS").value_or(0));
    g.weight = dec("WEIGHT");
    g.cubic = dec("CUBIC");
    // The length decides whether dimensions are shown at all. Length 120, width 80 and height 100
    // in CM give 120.00 x 80.00 x 100.00 CM; with length 0 the text stays blank, whatever the
    // other two hold.
    if (!dec("LENGTH").isZero())
      g.dims = dec("LENGTH").rescaled(2).toString() + " x " + dec("WIDTH").rescaled(2).toString() + " x " +
               dec("HEIGHT").rescaled(2).toString() + " " + clip(db::textOf(st, "LENGTH_UOM").value_or(""));
    out.push_back(std::move(g));
  }
  return out;
}

}  // namespace

// A blank truckReg covers every truck of the job, and a filled one limits the note to that truck.
// With no matching truck, or a job that readJob turns down, the outcome comes back with nothing
// filled in.
DocumentOutcome PrintDriverDeliveryNote_ZENTA(std::uint32_t jobNo, const std::string& truckReg,
                                              const std::string& jobType,
                                              const report::ReportOutput& output) {
  DocumentOutcome out;
  JobBlock b;
  b.title = "DELIVERY NOTE/TRUCK CONSIGNMENT NOTE";
  b.reportDate = Date::today();
  b.preparedBy = GLO.LOGIN_NAME.clip();
  readHeaderSettings(b);
  // The trucks of the job, each with the driver of its first row.
  std::map<std::string, int> trucks;
  {
    using R = dict::INV_DRIV_Record;
    auto which = table::eq(&R::JOB_NO, jobNo);
    if (!clip(truckReg).empty()) which = which && table::eq(&R::TRUCK_REG, clip(truckReg));
    table::Rows<R> rows;
    rows.where(which).orderBy(&R::DRIVER_CODE);
    // The rows arrive by driver code and emplace keeps the first entry for a truck, so a truck
    // listed under drivers 7 and 12 is printed with driver 7. The map then puts the blocks in
    // order of truck registration.
    for (R line; rows.next(line);) trucks.emplace(line.TRUCK_REG.clip(), static_cast<int>(line.DRIVER_CODE));
  }
  if (trucks.empty()) {
    ui::message("Delivery Note can only be produced when a job has at least one truck allocated",
                "Information", Icon::Information);
    return out;
  }
  // Ends without a message here when readJob refuses the job for the given job type.
  if (!readJob(b, jobNo, jobType)) return out;
  report::ReportLayout layout = jobBlockLayout(b, false);
  report::ReportRun run("PrintDriverDeliveryNote_ZENTA", layout, report::ReportRun::Variant::PdfCapable);
  run.output = output;
  run.title = "Delivery Note " + std::to_string(jobNo);
  run.showPdfProgress = false;
  run.body = [&](report::ReportRun& r) {
    // Packs belong to the job and not to a truck, so one read serves every block.
    const std::vector<GoodsLine> packs = packLines(jobNo);
    for (const auto& [reg, driver] : trucks) {
      // Clears the lines of the previous truck; ETD and ETA below are written only when their date
      // is set and would not overwrite them otherwise.
      b.info = {};
      readDriverLines(b, driver, reg);
      std::string containers, bills;
      collectContainers(jobNo, reg, containers, bills);
      b.info[3] = containers;
      b.info[4] = bills;
      if (!b.pupDate.empty()) b.info[0] = "ETD: " + dateAndTime(b.pupDate, b.pupTime);
      if (!b.delDate.empty()) b.info[1] = "ETA: " + dateAndTime(b.delDate, b.delTime);
      r.engine().print("DETAIL");
      for (const GoodsLine& g : detailGoods(jobNo, reg)) {
        b.goods = g;
        r.engine().print("INVDETAIL");
      }
      // The full pack list is repeated under each truck: two trucks and three packs print three
      // pack lines in both blocks.
      for (const GoodsLine& g : packs) {
        b.goods = g;
        r.engine().print("INVDETAIL");
      }
      r.engine().print("INVTOTALS");
    }
    out.printedAny = true;
  };
  run.run();
  // The PDF result is known only once the run has ended.
  out.pdfWritten = run.pdfWritten();
  out.pdfFile = run.pdfFile();
  return out;
}

}  // namespace vok::site
