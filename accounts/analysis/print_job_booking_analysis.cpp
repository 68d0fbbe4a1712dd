/*
 * Counts each client's bookings over a range of job dates, split into web and other bookings, with
 * the sum charged. The window's choices are kept in a BookingSelection; prepare fills its missing
 * dates and the title, and body passes it to selectBookingLines, which does the grouping in SQL
 * and returns one BookingLine per client. Body then copies each line into shown, which the detail
 * band reads when printed, and writes the same figures to the export. The dates must be settled
 * before the select runs, as it compares against both of them.
 */
#include "accounts/analysis/analysis_support.h"
#include "accounts/analysis/job_booking_analysis.h"
#include "accounts/reports/report_support.h"
#include "dictionary/library/glo.h"
#include "dictionary/tables/control.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "services/reporting/report_run.h"
#include "services/settings/company_row.h"

namespace vok::accounts {

using report::Align;
using report::Band;
using ui::Binding;

void BookingSelection::applyDefaults(Date today) {
  // With no date at all the range is yesterday alone. With one date given, the other takes the
  // same value, so only a From date of 3 May selects just that day. The test for both must come
  // first, as the two lines below each rely on one date being there.
  if (fromDate.empty() && toDate.empty()) fromDate = toDate = today - 1;
  if (toDate.empty()) toDate = fromDate;
  if (fromDate.empty()) fromDate = toDate;
}

bool selectBookingLines(const BookingSelection& sel, std::vector<BookingLine>& lines) {
  lines.clear();
  // The two dates come first because their question marks do; the branch is added after them, in
  // step with the text added to the condition. Both ends of the range are included.
  std::vector<db::Param> params{sel.fromDate.toSql(), sel.toDate.toSql()};
  std::string where =
      "JOB_DATE >= ? AND JOB_DATE <= ? AND COALESCE(STATUS, '') <> 'Q'";  // quotes are no bookings
  if (!clip(sel.branch).empty()) {
    where += " AND BRANCH = ?";
    params.emplace_back(clip(sel.branch));
  }
  // The filter works on the counted web bookings of a client, not on single jobs, hence HAVING.
  // Any option other than W or N leaves it empty and lists all clients with bookings.
  std::string having;
  if (sel.clientOption == "W") having = " HAVING WEB > 0";
  if (sel.clientOption == "N") having = " HAVING WEB = 0";
  db::Statement st;
  // BOOKED_VIA = 'W' yields 1 or 0 in MySQL, so its sum is the number of web bookings. Three jobs
  // marked W, W and something else give TOTAL 3, WEB 2 and OTHER 1. A missing mark adds nothing to
  // WEB and so counts under OTHER, and COALESCE turns the sum into 0 when a client has no marks at
  // all. The name is joined after the grouping, with a LEFT JOIN that keeps clients without a
  // CUSTFILE row.
  if (!st.run("SELECT g.CLIENT_CODE, g.TOTAL, g.WEB, g.TOTAL - g.WEB AS OTHER, g.CHG, c.NAME FROM (SELECT "
              "CLIENT_CODE, "
              "COUNT(*) AS TOTAL, COALESCE(SUM(BOOKED_VIA = 'W'), 0) AS WEB, SUM(INV_CHG) AS CHG FROM inv "
              "WHERE " +
                  where + " GROUP BY CLIENT_CODE" + having +
                  ") g LEFT JOIN custfile c ON c.CLIENT_CODE = g.CLIENT_CODE ORDER BY g.CLIENT_CODE",
              params)) {
    reportRefused(st);
    return false;
  }
  while (st.fetch()) {
    BookingLine l;
    l.client = clip(db::textOf(st, "CLIENT_CODE").value_or(""));
    l.total = db::integerOf(st, "TOTAL").value_or(0);
    l.web = db::integerOf(st, "WEB").value_or(0);
    l.other = db::integerOf(st, "OTHER").value_or(0);
    l.charge = decimalOf(st, "CHG", 2);
    auto name = db::textOf(st, "NAME");
    // The replacement text appears when the name is null, as it is for a client without a CUSTFILE
    // row; a name that is merely blank stays blank.
    l.name = name ? clip(*name) : "*** NAME NOT FOUND ***";
    lines.push_back(std::move(l));
  }
  return true;
}

namespace {

constexpr const char* kBookingAnalysisProcedure = "PrintJobBookingAnalysis";
constexpr double kBookingAnalysisWidth = 523;

// Shared by the PDF and the export, so both files of one run carry the same dates in their names.
std::string stem(const BookingSelection& s) {
  return "JobBookingAnalysis_" + ymd(s.fromDate) + "_" + ymd(s.toDate);
}

}  // namespace

void PrintJobBookingAnalysis() {
  BookingSelection sel;
  ExportChoice exportChoice;
  BookingLine shown;
  // Bound to the header here while still empty; prepare fills it once the dates are final.
  std::string title;
  Date reportDate = Date::today();
  (void)readCompanyRow();
  report::ReportOutput output = report::ReportOutput::previewThenPrint();
  const std::string folder = useReportFolder("Job Booking Analysis Folder", output);

  report::ReportLayout layout;
  Band& h = layout.header;
  titleBlock(h, kBookingAnalysisWidth, Binding::local(reportDate), kLongDate, Binding::local(title));
  const double xs[] = {0, 60, 250, 310, 370, 440};
  const double ws[] = {58, 188, 58, 58, 68, 83};
  const char* top[] = {"Client Code", "Client name", "Total", "Web", "Non-Web", "Total Charge"};
  const char* bottom[] = {"", "", "Jobs", "Bookings", "Bookings", "(excl.GST)"};
  for (int i = 0; i < 6; ++i) {
    h.text(xs[i], 36, top[i], kBold, ws[i], i < 2 ? Align::Left : Align::Right);
    // The first two columns have no second heading line, so nothing is placed there.
    if (*bottom[i]) h.text(xs[i], 46, bottom[i], kBold, ws[i], Align::Right);
  }
  h.line(0, 58, kBookingAnalysisWidth, 58);
  h.height = 62;
  Band d;
  d.name = "DETAIL";
  d.height = 12;
  d.computed(
       xs[0], 0, ws[0], [&] { return shown.client; }, kBody)
      .computed(
          xs[1], 0, ws[1], [&] { return shown.name; }, kBody)
      .computed(
          xs[2], 0, ws[2], [&] { return groupedAmount(Decimal(shown.total), 0); }, kBody, Align::Right)
      .computed(
          xs[3], 0, ws[3], [&] { return groupedAmount(Decimal(shown.web), 0); }, kBody, Align::Right)
      .computed(
          xs[4], 0, ws[4], [&] { return groupedAmount(Decimal(shown.other), 0); }, kBody, Align::Right)
      .computed(
          xs[5], 0, ws[5], [&] { return groupedAmount(shown.charge); }, kBody, Align::Right);
  layout.add(d);

  report::ReportRun run(kBookingAnalysisProcedure, layout, report::ReportRun::Variant::PausedPdfCapable);
  run.output = output;
  run.title = "Client Job Booking Analysis";
  ui::Window& w = run.window();
  w.title = "Job Booking Analysis";
  ui::CriteriaFields(w).group("DateGroup", "Job Date Range",
                              {{"FrDatePrompt", "From", "FR_DATE", Binding::local(sel.fromDate), "@d6"},
                               {"ToDatePrompt", "To", "TO_DATE", Binding::local(sel.toDate), "@d6"}});
  ui::Control& option =
      w.option("CLIENT_OPTION", "Select Clients with ...", Binding::local(sel.clientOption, 1));
  w.radio(option, "OPTION_A", "All Bookings", "A");
  w.radio(option, "OPTION_W", "Clients With Web Bookings", "W");
  w.radio(option, "OPTION_N", "Clients Without Web Bookings", "N");
  ui::Control& branchList = declareBranchChoice(w, sel.branch);
  report::declareOutputChoices(w, run.output);
  declareExportChoice(w, exportChoice);
  exportChoice.allowed = mayExport(kBookingAnalysisProcedure);
  if (!exportChoice.allowed) lockExportChoice(w);

  run.accepted = [&](report::ReportRun&, ui::Control& c) {
    if (c.id == branchList.id) {
      applyLoginBranch(sel.branch);
      w.display();
    } else if (c.name == "CREATE_PDF") {
      run.output.fileName = folder + "/" + stem(sel) + ".pdf";
      w.display();
    } else if (c.name == "XLS_OR_CSV" || c.name == "XLS" || c.name == "CSV") {
      // The extension depends on the type, so no name is made until one is chosen.
      if (exportChoice.type.empty()) {
        ui::message("Select export file type.", "Information");
        return;
      }
      exportChoice.name = folder + "/" + stem(sel) + (exportChoice.type == "XLS" ? ".xlsx" : ".CSV");
      w.display();
    }
  };
  run.prepare = [&](report::ReportRun& r) {
    r.window().updateAll();
    // Stands before the PDF test below, which may switch printing and preview off again.
    if (run.output.preview) run.output.print = 1;
    // Has to precede the title, which shows both dates, and the body, whose select needs them.
    sel.applyDefaults(Date::today());
    // A PDF name filled in sends the report to the PDF alone.
    if (!clip(std::string(run.output.fileName.view())).empty()) {
      run.output.createPdf = 1;
      run.output.print = 0;
      run.output.preview = 0;
    } else {
      run.output.createPdf = 0;
    }
    title = "Client Job Booking Analysis - From " + dmy(sel.fromDate) + " to " + dmy(sel.toDate);
    r.window().display();
  };
  run.body = [&](report::ReportRun& r) {
    applyLoginBranch(sel.branch);
    AnalysisExport out;
    openExport(out, exportChoice, folder,
               {"Client Code", "Client Name", "Total Bookings", "Web Bookings", "Non-Web Bookings",
                "Total Charges (ex.GST)"},
               "Client Code,Client Name,Total Bookings,Web Bookings,Non-Web Bookings,Total Charges (ex.GST)");
    std::vector<BookingLine> lines;
    (void)selectBookingLines(sel, lines);  // a refused select was told; nothing is listed
    long count = 0;
    for (const BookingLine& l : lines) {
      r.showCount(++count);
      // The band's columns read shown and not l, so the copy must be made before the print.
      shown = l;
      r.engine().print("DETAIL");
      out.line({ExportCell::of(l.client), ExportCell::of(l.name), ExportCell::count(l.total),
                ExportCell::count(l.web), ExportCell::count(l.other), ExportCell::plain(l.charge, 2)});
    }
    finishExport(out);
  };
  run.run();
}

}  // namespace vok::accounts
