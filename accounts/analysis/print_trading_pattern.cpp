// The trading pattern's window ("Print Trading Pattern Report") and bands.
#include "accounts/analysis/analysis_support.h"
#include "accounts/analysis/trading_pattern.h"
#include "accounts/reports/report_support.h"
#include "dictionary/library/glo.h"
#include "platform/base/text_util.h"
#include "platform/report/file_name_parts.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/rights.h"
#include "services/reporting/report_run.h"
#include "services/settings/company_row.h"
#include "services/settings/folders.h"

namespace vok::accounts {

using report::Align;
using report::Band;
using ui::Binding;

namespace {

// Prints each client's trading entries with a total after each run of entries for the same client.
// The bands read the function's local variables through closures, so the body must load an entry
// into those variables before it prints a band. Preparing the run fills in blank criteria, settles
// the output and builds the title and PDF name. The body then selects the entries and watches for
// a change of client code, which closes one total and starts the next.
constexpr double kTradingWidth = 523;

}  // namespace

void PrintTradingPattern() {
  TradingSelection sel;
  TradingEntry shown;
  Date workDate, reportDate = Date::today();
  Decimal clientTotal, clientAverage;
  long long clientJobs = 0;
  int clientDays = 0;
  std::string title, clientName;
  (void)readCompanyRow();
  report::ReportOutput output = report::ReportOutput::previewThenPrint();

  report::ReportLayout layout;
  Band& h = layout.header;
  // The title is still empty here; the header is bound to the variable, which is filled when the
  // run is prepared.
  titleBlock(h, kTradingWidth, Binding::local(reportDate), kLongDate, Binding::local(title));
  // There are seven column slots but six headings. The last slot starts at 450 and is 73 wide, so
  // it ends at 523, the width of the report.
  const double xs[] = {0, 58, 165, 262, 318, 390, 450};
  const double ws[] = {56, 105, 100, 56, 70, 60, 73};
  const char* top[] = {"Client Code", "Client's Group/Class", "Date", "Number", "Average", "Sales"};
  const char* bottom[] = {"", "", "", "of Jobs", "per job", "(excl.GST)"};
  const int at[] = {0, 1, 2, 3, 4, 6};
  for (int i = 0; i < 6; ++i) {
    // Maps a heading to its slot and passes over slot 5: heading 5, "Sales", goes to slot 6 at
    // 450. The detail and total bands skip the same slot, so all three must change together.
    int c = at[i];
    h.text(xs[c], 36, top[i], kBold, ws[c], c < 3 ? Align::Left : Align::Right);
    if (*bottom[i]) h.text(xs[c], 46, bottom[i], kBold, ws[c], Align::Right);
  }
  h.line(0, 58, kTradingWidth, 58);
  h.height = 62;
  Band d;
  d.name = "DETAIL";
  d.height = 12;
  // Each closure reads the current values of the captured locals. The date column adds a second
  // date only when workDate is filled, which happens only for seven day blocks.
  d.computed(
       xs[0], 0, ws[0], [&] { return shown.client; }, kBody)
      .computed(
          xs[1], 0, ws[1], [&] { return shown.classes; }, kBody)
      .computed(
          xs[2], 0, ws[2], [&] { return dmy(shown.day) + (workDate.empty() ? "" : " - " + dmy(workDate)); },
          kBody)
      .computed(
          xs[3], 0, ws[3], [&] { return groupedAmount(Decimal(shown.jobs), 0); }, kBody, Align::Right)
      .computed(
          xs[4], 0, ws[4], [&] { return groupedAmount(shown.average()); }, kBody, Align::Right)
      .computed(
          xs[6], 0, ws[6], [&] { return groupedAmount(shown.sales); }, kBody, Align::Right);
  layout.add(d);
  Band t;
  t.name = "CLIENTTOTAL";
  t.height = 22;
  // The sales total starts 10 further left than the sales column and is 10 wider. Both end at 523,
  // so larger sums get more room and the figures still line up.
  t.line(xs[3], 1, kTradingWidth, 1)
      .text(0, 4, "Client Totals for:", kBold)
      .computed(
          xs[1] + 30, 4, 150, [&] { return clientName; }, kBold)
      .computed(
          xs[2] + 70, 4, 60, [&] { return std::to_string(clientDays) + " days"; }, kBold, Align::Right)
      .computed(
          xs[3], 4, ws[3], [&] { return groupedAmount(Decimal(clientJobs), 0); }, kBold, Align::Right)
      .computed(
          xs[4], 4, ws[4], [&] { return groupedAmount(clientAverage); }, kBold, Align::Right)
      .computed(
          xs[6] - 10, 4, ws[6] + 10, [&] { return groupedAmount(clientTotal); }, kBold, Align::Right);
  layout.add(t);

  report::ReportRun run("PrintTradingPattern", layout, report::ReportRun::Variant::PausedPdfCapable);
  run.output = output;
  run.title = "Client Trading Pattern";
  run.rightNames = ui::rightNameList({"Access"});
  ui::Window& w = run.window();
  w.title = "Print Trading Pattern Report";
  ui::CriteriaFields criteria(w);
  criteria.group("ClientGroup", "Client Range", [&] {
    criteria.entries({{"FrClientPrompt", "From", "FR_CLIENT", Binding::local(sel.fromClient, 10), "@s10"},
                      {"ToClientPrompt", "To", "TO_CLIENT", Binding::local(sel.toClient, 10), "@s10"}});
    w.string("ClientNote", "Blank = ALL clients");
  });
  criteria.group("DateGroup", "Date range", [&] {
    criteria.entries({{"FrDatePrompt", "From", "FR_DATE", Binding::local(sel.fromDate), "@d6"},
                      {"ToDatePrompt", "To", "TO_DATE", Binding::local(sel.toDate), "@d6"}});
    w.string("DateNote", "Blank = last 7 days");
  });
  ui::Control& branchList = declareBranchChoice(w, sel.branch);
  criteria.group("ClassGroup", "Client Group/Class", [&] {
    criteria.entries({{"Class1Prompt", "Group 1", "CLASS1", Binding::local(sel.class1, 6), "@s6"},
                      {"Class2Prompt", "Group 2", "CLASS2", Binding::local(sel.class2, 6), "@s6"}});
    w.string("ClassNote", "Blank = Any group");
  });
  // The check box works on this separate number; the body turns it into the selection's flag
  // before the entries are selected.
  std::uint8_t blocks = 0;
  w.check("GROUP_DAYS", "Report in 7 day blocks", Binding::local(blocks), "1", "0");
  ui::CriteriaFields(w).entry(ui::Criterion::dropList(
      "SortPrompt", "Sort By", "SORT_BY", Binding::local(sel.sortBy, 20), {"Client Code", "Classification"}));
  w.check("CREATE_PDF", "Create PDF", Binding::local(run.output.createPdf), "1", "0");
  w.check("PREVIEW", "Preview", Binding::local(run.output.preview), "1", "0");

  run.accepted = [&](report::ReportRun&, ui::Control& c) {
    if (c.id == branchList.id) {
      applyLoginBranch(sel.branch);
      w.display();
    }
  };
  run.prepare = [&](report::ReportRun& r) {
    r.window().updateAll();
    // The title, the PDF name and the display below all use the dates, so blank ones must be
    // filled first.
    sel.applyDefaults(Date::today());
    // With neither PDF nor preview ticked the report goes to the printer. PDF wins over both: with
    // PDF and preview ticked, preview and print end up 0 and only the PDF remains.
    if (!run.output.createPdf && !run.output.preview) run.output.print = 1;
    if (run.output.createPdf) {
      run.output.preview = 0;
      run.output.print = 0;
    }
    title = "Clients Trading Pattern - From " + dmy(sel.fromDate) + " to " + dmy(sel.toDate);
    if (run.output.createPdf) {
      const std::string folder = clip(GET_FOLDER_NAME("Client Trading Pattern Reports"));
      run.output.folder = folder;
      run.output.fileName = folder + "/TP_" + report::safeFileNamePart(clip(sel.fromClient)) + "-" +
                            report::safeFileNamePart(clip(sel.toClient)) + "_" + ymd(sel.fromDate) + "-" +
                            ymd(sel.toDate) + ".PDF";
    }
    r.window().display();
  };
  run.body = [&](report::ReportRun& r) {
    // Applied again right before the select, because the accepted callback does so only when the
    // branch list itself was accepted.
    applyLoginBranch(sel.branch);
    sel.sevenDayBlocks = blocks != 0;
    std::vector<TradingEntry> entries;
    (void)tradingEntries(sel, entries);  // a refused select was told; nothing is listed
    std::string current;
    bool any = false;
    long count = 0;
    for (const TradingEntry& e : entries) {
      r.showCount(++count);
      // The flag lets the first entry open a group even if its client code is blank and so equals
      // the empty starting value. Groups rest on neighbouring entries: a client whose entries were
      // split by another client would get a total for each stretch.
      if (!any || e.client != current) {
        // The finished client's total must print before its name and sums are overwritten below,
        // since the band reads those same variables.
        if (any) r.engine().print("CLIENTTOTAL");
        any = true;
        current = e.client;
        clientName = e.name;
        clientTotal = Decimal(0).rescaled(2);
        clientJobs = 0;
        clientDays = 0;
      }
      clientTotal = clientTotal + e.sales;
      clientJobs += e.jobs;
      // Worked out again from the running sums, not from the entries' averages: 100.00 for 4 jobs
      // and 50.00 for 1 job give 150.00 / 5 = 30.00, not 37.50. Without jobs it is 0.00, which
      // avoids dividing by zero.
      clientAverage = clientJobs ? clientTotal.divide(Decimal(clientJobs), 2) : Decimal(0).rescaled(2);
      clientDays += e.days;
      // A block covers its first day and the six after it, so one starting on the 3rd is shown as
      // ending on the 9th. The empty date otherwise keeps the detail band to a single day.
      workDate = sel.sevenDayBlocks ? e.day + 6 : Date();
      shown = e;
      r.engine().print("DETAIL");
    }
    // A total is otherwise printed only when the next client turns up, so the last one is closed
    // here. With no entries nothing is printed.
    if (any) r.engine().print("CLIENTTOTAL");
  };
  run.run();
}

}  // namespace vok::accounts
