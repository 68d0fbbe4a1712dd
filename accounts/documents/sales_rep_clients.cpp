// PrintSalesRepClients: each sales representative's clients with their number of jobs
// and sales (excluding GST) in a job-date range; the progress window is its selection.
#include <memory>

#include "accounts/documents/document_support.h"
#include "accounts/documents/sales_rep.h"
#include "accounts/reports/report_support.h"
#include "dictionary/library/glo.h"
#include "dictionary/tables/branches.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/custfile.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "platform/report/file_name_parts.h"
#include "platform/table/levels.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/file_drop.h"
#include "platform/ui/rights.h"
#include "services/pricing/sql_rows.h"
#include "services/reporting/report_run.h"
#include "services/settings/company_row.h"
#include "services/settings/folders.h"

namespace vok::documents {

using report::Align;
using report::Band;
using report::Font;

namespace {

const Font kRepBody{"Arial", 8};
const Font kRepBold{"Arial", 8, true};

// Packs the date into one number, year first: year 2025, month 3, day 7 gives 20250000 + 300 + 7 =
// 20250307.
std::string salesRepDateText(Date d) { return std::to_string(d.year() * 10000 + d.month() * 100 + d.day()); }

}  // namespace

// The four range arguments are both input and output: missing ends are written back, so the
// caller's query and title use the same range as the file name. With no representative given, both
// stay empty, which the report body reads as no restriction.
std::string salesRepPdfName(std::string& fromRep, std::string& toRep, Date& from, Date& to,
                            std::string& repPart) {
  const std::string f = clip(fromRep), t = clip(toRep);
  if (f.empty() && t.empty()) {
    repPart = "ALL";
  } else if (!f.empty() && t.empty()) {
    toRep = fromRep;
    repPart = f;
  } else if (f.empty()) {
    fromRep = toRep;
    repPart = t;
  } else if (f == t) {
    repPart = f;
  } else {
    repPart = f + "-" + t;  // a true range names both ends
  }
  std::string datePart;
  if (from.empty() && to.empty()) {
    // Seven whole days, today excluded: today - 7 up to and including today - 1.
    from = Date::today() - 7;
    to = Date::today() - 1;
  } else if (from.empty()) {
    from = to;
  } else if (to.empty()) {
    to = from;
  }
  // A single day appears once in the name, while a range shows both days joined by an underscore.
  datePart = from == to ? salesRepDateText(from) : salesRepDateText(from) + "_" + salesRepDateText(to);
  // Only the representative part is cleaned, as it comes from typed text; the date part is made of
  // digits and an underscore. Representatives AB to CD give REP_AB-CD_ followed by the dates.
  return "REP_" + report::safeFileNamePart(repPart) + "_" + datePart + ".PDF";
}

// Builds the bands and the selection window, then hands three callbacks to the report run:
// accepted reacts to a changed field, prepare completes the selection, and body queries and
// prints. They share their values through one Doc object.
SalesRepTotals PrintSalesRepClients() {
  // Without the access right an empty result is returned before any window or query is made.
  if (!(ui::rightsProvider().allowed("PrintSalesRepClients") & ui::kAccessRight)) {
    ui::showAccessRestricted("PrintSalesRepClients");
    return {};
  }
  // State shared by the window fields, the callbacks and the bands. jobs and sales belong to the
  // client being printed, repJobs and repSales to the current representative, and totals to the
  // whole report.
  struct Doc {
    std::string fromRep, toRep, branch, title, repPart;
    Date from, to;
    std::uint32_t jobs = 0;
    Decimal sales, repSales;
    std::uint32_t repJobs = 0;
    SalesRepTotals totals;
    report::ReportLayout layout;
  };
  auto d = std::make_unique<Doc>();
  // The band lambdas copy this plain pointer. The owner above is declared before the run and so
  // outlives it.
  Doc* doc = d.get();
  listingHeader(d->layout.header, 523, d->title,
                {{0, 30, "Sales Rep."},
                 {50, 60, "Client Code"},
                 {120, 200, "Client Name"},
                 {330, 60, "No. of Jobs", Align::Right},
                 {400, 90, "Sales (excl.GST)", Align::Right}});
  // The cells use the column offsets of the listing header, 0, 50, 120, 330 and 400; change both
  // together.
  Band det;
  det.name = "DETAIL";
  det.computed(
         0, 0, 40, [] { return CUSTFILE.SALES_REP.clip(); }, kRepBody)
      .computed(
          50, 0, 60, [] { return CUSTFILE.CLIENT_CODE.clip(); }, kRepBody)
      .computed(
          120, 0, 200, [] { return cut(CUSTFILE.NAME.clip(), 35); }, kRepBody)
      .computed(
          330, 0, 60, [doc] { return std::to_string(doc->jobs); }, kRepBody, Align::Right)
      .computed(
          400, 0, 90, [doc] { return format(doc->sales, "@n-14.2"); }, kRepBody, Align::Right);
  d->layout.add(det);
  Band total;
  total.name = "REPTOTAL";
  total.height = 20;
  total.line(330, 1, 490, 1)
      .text(120, 4, "Sales Rep. Total", kRepBold)
      .computed(
          330, 4, 60, [doc] { return std::to_string(doc->repJobs); }, kRepBold, Align::Right)
      .computed(
          400, 4, 90, [doc] { return format(doc->repSales, "@n-14.2"); }, kRepBold, Align::Right);
  d->layout.add(total);

  (void)readCompanyRow();  // none: the cleared record prints blank
  report::ReportOutput output;
  output.folder = clip(GET_FOLDER_NAME("Sales Rep. Client Reports"));
  // Until pdfName first runs, the file name field holds just the folder.
  output.fileName = output.folder.view();
  output.createPdf = 1;
  output.preview = 1;

  report::ReportRun run("PrintSalesRepClients", d->layout, report::ReportRun::Variant::PausedPdfCapable);
  run.output = output;
  run.openPdfAfter = true;
  ui::Window& w = run.window();
  w.title = "Print Sales Rep. Clients";
  using ui::Binding;
  ui::CriteriaFields(w).group("RepGroup", "Sales Rep. range",
                              {{"FromRepPrompt", "From", "FR_REP", Binding::local(d->fromRep, 3), "@s3"},
                               {"ToRepPrompt", "To", "TO_REP", Binding::local(d->toRep, 3), "@s3"}});
  ui::CriteriaFields(w).group("DateGroup", "Job Date range",
                              {{"FromDatePrompt", "From", "FR_DATE", Binding::local(d->from), "@d6b"},
                               {"ToDatePrompt", "To", "TO_DATE", Binding::local(d->to), "@d6b"}});
  // The fields bind to the run's own copy of the output settings; changing the local output
  // variable from here on would have no effect.
  w.check("CREATE_PDF", "Create PDF", Binding::local(run.output.createPdf), "1", "0");
  w.check("PREVIEW", "Preview", Binding::local(run.output.preview), "1", "0");
  ui::CriteriaFields(w).entry(ui::Criterion::shown("PdfNamePrompt", "PDF File Name:", "PDF_FILENAME",
                                                   Binding::local(run.output.fileName), "@s254"));
  ui::Control& branchList = ui::CriteriaFields(w).entry(ui::Criterion::dropList(
      "BranchPrompt", "Branch", "SEL_BRANCH", Binding::local(d->branch, 3), {}, "@s3"));
  ui::Control& branchPrompt = ui::CriteriaFields(w).promptOf(branchList);
  const std::string loginBranch = GLO.LOGIN_BRANCH.clip();
  // Without multi-branch the choice is hidden and the body applies no branch filter. With it, a
  // login branch is preselected and an operator without one may choose freely.
  if (!(GLO.MULTI_BRANCH == "Y")) {
    w.hide(branchPrompt);
    w.hide(branchList);
  } else if (!loginBranch.empty()) {
    d->branch = loginBranch;
  }
  ui::FileDrop branches(branchList, ACCESS_BRANCHES, dict::BRANCHES_Record::COMPANY_KEY, "BRANCH");
  (void)branches.load();
  run.title = "Clients by Sales Rep.";
  // Passes the Doc fields by reference, so making the name also fills in missing ends of the
  // ranges. If no path can be made, the file name is emptied.
  auto pdfName = [doc, &run] {
    std::string path;
    const std::string name = salesRepPdfName(doc->fromRep, doc->toRep, doc->from, doc->to, doc->repPart);
    run.output.fileName =
        report::fileInFolder(std::string(run.output.folder.view()), name, path) ? path : std::string();
  };
  run.accepted = [&](report::ReportRun&, ui::Control& c) {
    // Puts the login branch back whenever another one is picked, so such an operator cannot leave
    // it.
    if (c.name == "SEL_BRANCH" && !loginBranch.empty()) d->branch = loginBranch;
    if (c.name == "FR_REP" || c.name == "TO_REP" || c.name == "FR_DATE" || c.name == "TO_DATE") pdfName();
    w.display();
  };
  run.prepare = [&](report::ReportRun& r) {
    r.window().updateAll();
    // With only one date given, the range is widened to seven days including it: an end on the
    // 10th starts on the 4th. Two empty dates are left for pdfName to fill.
    if (d->from.empty() && !d->to.empty()) d->from = d->to - 6;
    if (d->to.empty() && !d->from.empty()) d->to = d->from + 6;
    // With neither PDF nor preview chosen, the report goes to the printer. Choosing a PDF turns
    // the preview on and printing off.
    if (!run.output.createPdf && !run.output.preview) run.output.print = 1;
    if (run.output.createPdf) {
      run.output.preview = 1;
      run.output.print = 0;
      run.output.folder = clip(GET_FOLDER_NAME("Sales Rep. Client Reports"));
    }
    // Must run before the title is built, since it may still fill in both dates.
    pdfName();
    d->title =
        "Clients by Sales Rep. - From " + formatDate(d->from, "@d6") + " to " + formatDate(d->to, "@d6");
    r.window().display();
  };
  run.body = [&](report::ReportRun& r) {
    // The login branch takes precedence over the selected one here too; an empty result means
    // every branch.
    const std::string branch =
        GLO.MULTI_BRANCH == "Y" ? (loginBranch.empty() ? clip(d->branch) : loginBranch) : "";
    // No representative given: every representative.
    const bool all = clip(d->fromRep).empty() && clip(d->toRep).empty();
    // This condition also drops clients whose SALES_REP is NULL, as a comparison with NULL is not
    // true in SQL.
    std::string sql = "SELECT * FROM custfile WHERE SALES_REP <> ''";
    std::vector<db::Param> params;
    // pdfName has already completed a one-sided range, so both parameters have a value here.
    if (!all) {
      sql += " AND SALES_REP >= ? AND SALES_REP <= ?";
      params = {clip(d->fromRep), clip(d->toRep)};
    }
    // The order by representative is essential: the loop below detects a new group only by
    // comparing neighbouring rows.
    if (ACCESS_CUSTFILE.sendSql(sql + " ORDER BY SALES_REP, CLIENT_CODE", params) != Level::Benign) {
      ui::message("SQL Syntax Error: " + db::plainReason(ACCESS_CUSTFILE.dbError()), "SQL Sytax Error",
                  Icon::Error);
      r.engine().print("REPTOTAL");
      return;
    }
    // All clients are fetched first, because nextRow fills the same CUSTFILE buffer that the loop
    // then sets for printing.
    std::vector<dict::CUSTFILE_Record> clients;
    while (ACCESS_CUSTFILE.nextRow() == Level::Benign) clients.push_back(CUSTFILE);
    // Empty means no client has been taken yet, which is unambiguous because the query leaves out
    // empty representatives.
    std::string previous;
    long count = 0;
    for (const auto& client : clients) {
      // Skipped before the group check, so a representative with no client in the branch gets no
      // total line.
      if (!branch.empty() && client.BRANCH.clip() != branch) continue;
      r.showCount(++count);
      if (previous.empty()) {
        previous = client.SALES_REP.clip();
      } else if (client.SALES_REP.clip() != previous) {
        // Printed before the sums are reset, because the band reads them as it prints. Two clients
        // of AB followed by one of CD give two details, the AB total, then the CD detail.
        r.engine().print("REPTOTAL");
        previous = client.SALES_REP.clip();
        d->repJobs = 0;
        d->repSales = Decimal();
      }
      // The DETAIL band takes the representative, code and name from this buffer.
      CUSTFILE = client;
      db::Statement st;
      // Reset for each client, so a failed query cannot print the figures of the client before.
      d->jobs = 0;
      d->sales = Decimal();
      if (!st.run("SELECT COUNT(*) AS JOBS, SUM(INV_CHG) AS SALES FROM inv WHERE CLIENT_CODE = ? AND "
                  "JOB_DATE BETWEEN ? AND ?",
                  {client.CLIENT_CODE.clip(), d->from.toSql(), d->to.toSql()})) {
        ui::message("SQL error in statement: " + st.sql(), "Error", Icon::Error);
      } else if (st.fetch()) {
        d->jobs = static_cast<std::uint32_t>(db::integerOf(st, "JOBS").value_or(0));
        // SUM over no jobs is NULL in SQL; a missing or unreadable value counts as zero, so a
        // client without jobs still gets a line.
        d->sales = Decimal::parse(db::textOf(st, "SALES").value_or("0")).value_or(Decimal());
        d->repJobs += d->jobs;
        d->repSales += d->sales;
        d->totals.jobs += d->jobs;
        d->totals.sales += d->sales;
      }
      r.engine().print("DETAIL");
    }
    // Closes the last representative, whose total no later change of group would print. With no
    // clients at all it prints a single total of zero.
    r.engine().print("REPTOTAL");
  };
  // The body adds up totals while this call runs, so they are complete only once it returns.
  d->totals.response = run.run();
  d->totals.pdfFile = run.pdfFile();
  return d->totals;
}

}  // namespace vok::documents
