// The COD and cash jobs reports and the client name and address listing.
#include <memory>

#include "accounts/documents/document_support.h"
#include "accounts/documents/listings.h"
#include "accounts/reports/report_support.h"
#include "dictionary/reads/custfile.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_driv.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/table/levels.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/rights.h"
#include "services/pricing/sql_rows.h"
#include "services/reporting/report_run.h"
#include "services/settings/company_row.h"

namespace vok::documents {

using report::Align;
using report::Band;
using report::Font;

namespace {

// Takes the criteria from a window, selects rows from `inv` or `custfile` and prints one detail
// band per row. The print functions build the layout first and fetch rows later, inside the run's
// body. The bands hold no data themselves: they read INV, CUSTFILE or the local Doc at the moment
// print is called, so those must hold the right row by then. The two job reports share one print
// function and one window, switched by a flag, and the client listing has its own pair.
const Font kJobClientListingBody{"Arial", 8};

// The job's driver codes, each right-aligned in four characters, cut at ten.
std::string jobDrivers(std::uint32_t jobNo) {
  std::string all;
  for (const auto& line : services::readAll(
           ACCESS_INV_DRIV, INV_DRIV,
           "SELECT * FROM inv_driv WHERE JOB_NO = ? ORDER BY DRIVER_CODE, TRUCK_REG", {jobNo})) {
    // Codes 12 and 345 give "  12 345". The size test matters because the subtraction is unsigned:
    // a five-digit code would otherwise ask for an enormous run of blanks instead of none.
    std::string code = std::to_string(line.DRIVER_CODE);
    all += std::string(code.size() < 4 ? 4 - code.size() : 0, ' ') + code;
  }
  return cut(all, 10);
}

// COD and cash jobs share everything but their selection and amount column.
void printJobs(bool cod, const std::string& branch, Date from, Date to, bool preview) {
  struct Doc {
    std::string title, drivers;
    report::ReportLayout layout;
  };
  // The bands keep the raw pointer `doc`, so the Doc must stay alive and in place until run.run()
  // has finished. It is released when this function returns.
  auto d = std::make_unique<Doc>();
  Doc* doc = d.get();
  d->title = std::string(cod ? "COD JOBS - From: " : "CASH JOBS - From: ") + formatDate(from, "@d5") +
             " To: " + formatDate(to, "@d5");
  // The offsets and widths here are repeated in the INVDET band below, so a column moved in one
  // must be moved in the other. The last column ends at 456 + 67 = 523, the width given to the
  // header.
  listingHeader(d->layout.header, 523, d->title,
                {{0, 44, "Job Date"},
                 {46, 40, "Job No."},
                 {90, 70, "Pickup"},
                 {162, 70, "Delivery"},
                 {234, 56, "Reference"},
                 {292, 46, "Serv."},
                 {340, 56, cod ? "COD Amount" : "Job Charge", Align::Right},
                 {402, 50, "Client Code"},
                 {456, 67, "Driver(s)"}});
  Band det;
  // The body prints the band by this name, so the two strings must stay equal.
  det.name = "INVDET";
  det.computed(
         0, 0, 44, [] { return formatDate(INV.JOB_DATE, "@d5-"); }, kJobClientListingBody)
      .computed(
          46, 0, 40, [] { return cut(INV.CON_NOTE.clip(), 8); }, kJobClientListingBody)
      .computed(
          90, 0, 70, [] { return cut(INV.FR_LOC.clip(), 15); }, kJobClientListingBody)
      .computed(
          162, 0, 70, [] { return cut(INV.TO_LOC.clip(), 15); }, kJobClientListingBody)
      .computed(
          234, 0, 56, [] { return cut(INV.REFERENCE.clip(), 10); }, kJobClientListingBody)
      .computed(
          292, 0, 46, [cod] { return cut(INV.SERVICE.clip(), cod ? 10 : 6); }, kJobClientListingBody)
      .computed(
          340, 0, 56,
          [cod] {
            // The COD report shows the COD amount alone, while the cash report shows the charge
            // plus GST: a charge of 100.00 with 10.00 GST prints as 110.00.
            return format(cod ? INV.COD_AMT.value() : INV.INV_CHG.value() + INV.GST_AMT.value(), "@n-11.2");
          },
          kJobClientListingBody, Align::Right)
      .computed(
          402, 0, 50, [] { return INV.CLIENT_CODE.clip(); }, kJobClientListingBody)
      .computed(
          456, 0, 67, [doc] { return doc->drivers; }, Font{"Courier New", 8});
  d->layout.add(det);
  d->layout.add(Band::blankLine(12)).name = "BLANKLINE";
  report::ReportRun run(cod ? "PrintCODjobs" : "PrintCashJobs", d->layout, report::ReportRun::Variant::Plain);
  run.title = d->title;
  run.previewFlag = preview;
  // The body captures by reference and runs inside run.run(), while the locals of this function
  // still exist.
  run.body = [&](report::ReportRun& r) {
    (void)readCompanyRow();
    // Both ends of the date range are included. The cash selection leaves out jobs of status 'Q';
    // the COD selection does not look at the status.
    std::string sql =
        cod ? "SELECT * FROM inv WHERE JOB_DATE >= ? AND JOB_DATE <= ? AND COD_AMT > 0.00"
            : "SELECT * FROM inv WHERE JOB_DATE >= ? AND JOB_DATE <= ? AND CASH_JOB = 1 AND STATUS <> 'Q'";
    std::vector<db::Param> params{from.empty() ? db::Param() : db::Param(from.toSql()),
                                  to.empty() ? db::Param() : db::Param(to.toSql())};
    // The parameters are matched to the question marks by position, so the branch is added to the
    // text and to the list together, after the two dates. An empty branch adds no condition.
    if (!branch.empty()) {
      sql += " AND BRANCH = ?";
      params.emplace_back(branch);
    }
    sql += " ORDER BY JOB_DATE, JOB_NO";
    // When the select fails the body ends here, before any detail band is printed.
    if (ACCESS_INV.sendSql(sql, params) != Level::Benign) {
      if (cod) ui::message("SQL error in statement: " + sql, "Error", Icon::Error);
      return;
    }
    // The rows are copied out first, so the fetch on ACCESS_INV is finished before the loop below
    // starts a driver select for each job.
    std::vector<dict::INV_Record> jobs;
    while (ACCESS_INV.nextRow() == Level::Benign) jobs.push_back(INV);
    for (const auto& job : jobs) {
      // The band reads the global INV, which after the fetch no longer follows the loop, so each
      // saved job is put back before it is printed. The drivers are set in the same step, or the
      // line would show those of the job before.
      INV = job;
      doc->drivers = jobDrivers(job.JOB_NO);
      r.engine().print("INVDET");
    }
    // The cash list closes with an empty band 12 high, even when no job was found.
    if (!cod) r.engine().print("BLANKLINE");
  };
  run.run();
}

void jobsWindow(bool cod) {
  ui::Window w(cod ? "Print COD Jobs" : "Print Cash Jobs", {0, 0, 240, 130});
  // Both dates start as today, so an unchanged window lists today's jobs. The controls and the
  // print lambda refer to these locals, which therefore have to outlive sel.run().
  Date from = Date::today(), to = Date::today();
  // The check box stores "1" when ticked and an empty string when not, hence the comparison with
  // "1" on printing.
  std::string preview = "1", branch;
  using ui::Binding;
  ui::Control& first =
      ui::CriteriaFields(w).group("DateGroup", "Date range",
                                  {{"FromPrompt", "From", "FR_DATE", Binding::local(from), "@d6b"},
                                   {"ToPrompt", "To", "TO_DATE", Binding::local(to), "@d6b"}});
  w.check("REPORT_PREVIEW", "Report Preview", Binding::local(preview, 1), "1", "");
  report::ReportSelection sel(cod ? "PrintCODjobsSel" : "PrintCashJobsSel", w);
  BranchChoice branches(w, sel, branch);
  sel.setFirstField(&first);
  sel.print = [&] {
    if (cod)
      PrintCODjobs(branches.chosen(), from, to, preview == "1");
    else
      PrintCashJobs(branches.chosen(), from, to, preview == "1");
    return true;
  };
  sel.run();
}

}  // namespace

void PrintCODjobs(const std::string& branch, Date from, Date to, bool preview) {
  printJobs(true, branch, from, to, preview);
}
void PrintCashJobs(const std::string& branch, Date from, Date to, bool preview) {
  printJobs(false, branch, from, to, preview);
}
void PrintCODjobsSel() { jobsWindow(true); }
void PrintCashJobsSel() { jobsWindow(false); }

void PrintClientNameAddr(const std::string& from, const std::string& to, const std::string& status,
                         const std::string& branch, bool preview) {
  struct Doc {
    std::string title = "Client Name and Address Listing";
    report::ReportLayout layout;
  };
  auto d = std::make_unique<Doc>();
  d->layout.landscape = true;
  // The phone column ends at 680 + 90 = 770, so the width worked out here has to reach that far
  // for the header to span all columns.
  const double kW = d->layout.pageWidth() - 72;
  listingHeader(d->layout.header, kW, d->title,
                {{0, 56, "Code"},
                 {60, 170, "Name"},
                 {235, 150, "Address Line 1"},
                 {390, 150, "Address Line 2"},
                 {545, 130, "Address Line 3"},
                 {680, 90, "Phone"}});
  Band det;
  det.name = "CLIENTDET";
  // These values are bound to members of the CUSTFILE record, not to copied text, so the band
  // shows whichever row is current when it is printed. The body can therefore print straight after
  // each nextRow without keeping the rows.
  det.value(0, 0, 56, ui::Binding::field(&dict::CUSTFILE_Record::CLIENT_CODE), "@s10", kJobClientListingBody)
      .value(60, 0, 170, ui::Binding::field(&dict::CUSTFILE_Record::NAME), "@s35", kJobClientListingBody)
      .value(235, 0, 150, ui::Binding::field(&dict::CUSTFILE_Record::OP_ADDR1), "@s30", kJobClientListingBody)
      .value(390, 0, 150, ui::Binding::field(&dict::CUSTFILE_Record::OP_ADDR2), "@s30", kJobClientListingBody)
      .value(545, 0, 130, ui::Binding::field(&dict::CUSTFILE_Record::OP_ADDR3), "@s25", kJobClientListingBody)
      .value(680, 0, 90, ui::Binding::field(&dict::CUSTFILE_Record::PHONE), "@s12", kJobClientListingBody);
  d->layout.add(det);
  report::ReportRun run("PrintClientNameAddr", d->layout, report::ReportRun::Variant::Plain);
  run.title = d->title;
  run.previewFlag = preview;
  run.body = [&](report::ReportRun& r) {
    (void)readCompanyRow();
    // The range is compared as text, not as numbers: code "10" sorts before code "9". Both ends
    // are included.
    std::string sql = "SELECT * FROM custfile WHERE CLIENT_CODE >= ? AND CLIENT_CODE <= ?";
    std::vector<db::Param> params{clip(from), clip(to)};
    if (!branch.empty()) {
      sql += " AND BRANCH = ?";
      params.emplace_back(branch);
    }
    // Any status other than these two exact words, "All" among them, adds no condition and lists
    // clients of every status.
    if (status == "Active") sql += " AND STATUS = 'A'";
    if (status == "Inactive") sql += " AND STATUS = 'I'";
    sql += " ORDER BY CLIENT_CODE";
    if (ACCESS_CUSTFILE.sendSql(sql, params) != Level::Benign) return;
    while (ACCESS_CUSTFILE.nextRow() == Level::Benign) r.engine().print("CLIENTDET");
  };
  run.run();
}

void PrintClientNameAddrSel() {
  ui::Window w("Client Name and Address Listing", {0, 0, 260, 160});
  std::string from, to, status = "All", preview = "1", branch;
  using ui::Binding;
  // The group is created before its fields, and inGroup further down ties the controls to it by
  // name, so a renamed field must be renamed there too.
  const ui::Control& range = w.group("RangeGroup", "Client Range");
  ui::Control& first =
      ui::CriteriaFields(w).entry({"FromPrompt", "From", "FR_CLIENT", Binding::local(from, 10), "@s10"});
  ui::CriteriaFields(w).entry({"ToPrompt", "To", "TO_CLIENT", Binding::local(to, 10), "@s10"});
  w.string("AllNote", "Leave range blank ro print ALL");
  accounts::inGroup(w, range, {"FromPrompt", "FR_CLIENT", "ToPrompt", "TO_CLIENT", "AllNote"});
  ui::Control& option = w.option("CLIENT_STATUS", "Select", Binding::local(status, 10));
  w.radio(option, "STATUS_ALL", "All", "All");
  w.radio(option, "STATUS_ACTIVE", "Active", "Active");
  w.radio(option, "STATUS_INACTIVE", "Inactive", "Inactive");
  w.check("REPORT_PREVIEW", "Report Preview", Binding::local(preview, 1), "1", "");
  report::ReportSelection sel("PrintClientNameAddrSel", w);
  sel.protect(ui::rightNameList({"Access", "Print"}));
  // The number 1 stands for the same right here and in the allowed(1) test of the print lambda, so
  // reordering the names passed to rightNameList would change both.
  sel.restrictControl(1, w["Print"], false);
  BranchChoice branches(w, sel, branch);
  sel.setFirstField(&first);
  sel.print = [&] {
    if (!sel.allowed(1)) return false;
    // With both ends blank the upper bound becomes ten z's, the full width of the field, which
    // sorts after ordinary codes of letters and digits. The variable is bound to the TO_CLIENT
    // control, so the value remains in the window's buffer.
    if (clip(from).empty() && clip(to).empty()) to = "zzzzzzzzzz";
    PrintClientNameAddr(from, to, status, branches.chosen(), preview == "1");
    return true;
  };
  sel.run();
}

}  // namespace vok::documents
