/*
 * Works out the GST figures for a date range, for one branch or for all, and prints them as a
 * short summary. PrintGSTsummarySel collects the dates and the branch, PrintGSTsummary lays out
 * and runs the report, and gstFigures computes the amounts from sums over jobs, credited items and
 * drivers' pay. The printed lines share one band bound to two locals, which are refilled before
 * each print.
 */
#include <string>
#include <vector>

#include "accounts/reports/gst_summary.h"
#include "accounts/reports/report_support.h"
#include "dictionary/library/glo.h"
#include "dictionary/tables/branches.h"
#include "dictionary/tables/control.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/file_drop.h"
#include "services/reporting/report_run.h"
#include "services/reporting/report_selection.h"
#include "services/settings/company_row.h"

namespace vok::accounts {

using report::Align;
using report::Band;
using ui::Binding;

namespace {

// Sums of one select (every column a sum), zero when there are no rows or the select
// fails.
std::vector<Decimal> sums(const std::string& sql, const std::vector<db::Param>& params, std::size_t columns) {
  // Starts with a zero for each column, so the result always has the requested size and callers
  // can index it without a check.
  std::vector<Decimal> out(columns, Decimal::fromUnits(0, 2));
  db::Statement st;
  if (!st.run(sql, params) || !st.fetch()) return out;
  // The statement counts its columns from 1 and the vector from 0. A column without text, or with
  // text that does not parse as a number, keeps its zero.
  for (std::size_t i = 0; i < columns; ++i)
    if (auto text = st.text(static_cast<int>(i) + 1))
      if (auto value = Decimal::parse(*text)) out[i] = *value;
  return out;
}

}  // namespace

GstFigures gstFigures(Date from, Date to, const std::string& branch) {
  GstFigures f;
  // A blank branch means all branches. This one flag decides both the extra SQL condition and the
  // extra parameter, which keeps placeholders and values equal in number.
  const bool oneBranch = !clip(branch).empty();
  std::vector<db::Param> range = {from.toSql(), to.toSql()};
  // The branch goes after the two dates because the branch condition is appended at the end of
  // each select; parameters are matched by position.
  auto withBranch = [&] {
    std::vector<db::Param> p = range;
    if (oneBranch) p.emplace_back(clip(branch));
    return p;
  };
  // Sales: jobs of the range that are not quotes and carry GST.
  auto s = sums(
      "SELECT COALESCE(SUM(INV_CHG), 0), COALESCE(SUM(GST_AMT), 0) FROM inv WHERE JOB_DATE >= ? AND "
      "JOB_DATE <= ? AND STATUS <> 'Q' AND GST_AMT <> 0" +
          std::string(oneBranch ? " AND BRANCH = ?" : ""),
      withBranch(), 2);
  f.sales = s[0];
  f.gstBilled = s[1];
  // Credits: the items with a GST credit of the credit notes and journals of the range
  // (cash receipts carry no GST), of the branch's clients.
  auto c = sums(
      "SELECT COALESCE(SUM(i.AMOUNT), 0), COALESCE(SUM(i.GST_CREDIT), 0) FROM pcjfile p JOIN pcjitems i ON "
      "i.REC_NO = p.REC_NO WHERE p.TRAN_DATE >= ? AND p.TRAN_DATE <= ? AND p.TYPE <> 'CSH' AND "
      "i.GST_CREDIT <> 0" +
          std::string(oneBranch ? " AND (SELECT c.BRANCH FROM custfile c WHERE c.CLIENT_CODE = p.CLIENT_CODE "
                                  "LIMIT 1) = ?"
                                : ""),
      withBranch(), 2);
  f.salesCredited = c[0];
  f.gstCredits = c[1];
  // Drivers' GST on their pay statements: current drivers of the branch, and archived
  // drivers whatever their branch.
  auto d = sums(
      "SELECT COALESCE(SUM(h.GST_AMT), 0) FROM drivhist h WHERE h.PAY_PERIOD >= ? AND "
      "h.PAY_PERIOD <= ? AND h.GST_AMT <> 0" +
          std::string(oneBranch ? " AND (SELECT d.BRANCH FROM drivfile d WHERE d.DRIVER_CODE = "
                                  "h.DRIVER_CODE LIMIT 1) = ?"
                                : ""),
      withBranch(), 1);
  // Passes the dates alone, as this select has no branch condition; withBranch would add a value
  // without a placeholder.
  auto a = sums(
      "SELECT COALESCE(SUM(GST_AMT), 0) FROM drivarch WHERE PAY_PERIOD >= ? AND PAY_PERIOD <= ? AND "
      "GST_AMT <> 0",
      range, 1);
  // Both sums cover the same pay periods, so a driver's GST is included whether it is found in the
  // history or in the archive.
  f.gstPaidToDrivers = d[0] + a[0];
  return f;
}

void PrintGSTsummary(Date from, Date to, bool preview, const std::string& branch) {
  Date reportDate = Date::today();
  std::string title =
      "GST Summary Report for " + format(from.value(), "@d6-") + " to " + format(to.value(), "@d6-");
  // This text and the amount below it are what the DETAIL band shows; they must live until the run
  // has ended.
  std::string descr;
  Dec<11, 2> value;
  report::ReportLayout layout;
  const double width = layout.pageWidth() - 72;
  titleBlock(layout.header, width, Binding::local(reportDate), kLongDate, Binding::local(title));
  layout.header.line(0, 32, width, 32);
  layout.header.height = 48;
  const report::Font label{"Courier New", 10};
  const double valueX = 330, valueW = 110;
  Band detail;
  detail.name = "DETAIL";
  detail.height = 16;
  detail.value(40, 0, 290, Binding::local(descr), "", label)
      .value(valueX, 0, valueW, Binding::local(value), kBigAmount, label, Align::Right);
  layout.add(detail);
  layout.add(Band::blankLine(16));
  // The rule runs from 360 to 440 and ends at the right edge of the amount column, 330 + 110.
  Band rule = Band::underline(valueX + 30, valueX + valueW, 8);
  layout.add(rule);

  report::ReportRun run("PrintGSTsummary", layout, report::ReportRun::Variant::Plain);
  run.previewFlag = preview;
  run.title = title;
  run.body = [&](report::ReportRun& r) {
    (void)readCompanyRow();
    // Computed once in the body, so all the lines print from a single set of figures.
    const GstFigures f = gstFigures(from, to, branch);
    // Fills the two bound locals and then prints; a print before both are set would show the
    // previous line's text or amount.
    auto line = [&](const char* text, const Decimal& amount) {
      descr = text;
      value = amount;
      r.engine().print("DETAIL");
    };
    line("Sales (exclusive of GST) . . . . . . . :", f.sales);
    line("GST billed on above sales  . . . . . . :", f.gstBilled);
    r.engine().print("BLANKLINE");
    line("Sales Credited (exclusive of GST)  . . :", f.salesCredited);
    line("GST Credits  . . . . . . . . . . . . . :", f.gstCredits);
    r.engine().print("BLANKLINE");
    line("GST paid to Drivers  . . . . . . . . . :", f.gstPaidToDrivers);
    r.engine().print("UNDERLINE");
    line("GST payable to the ATO . . . . . . . . :", f.payable());
  };
  run.run();
}

void PrintGSTsummarySel() {
  ui::Window w("Print GST summary", {0, 0, 200, 120});
  Date from, to;
  std::uint8_t preview = 1;
  std::string branch;
  ui::Control& first =
      ui::CriteriaFields(w).group("DateGroup", "Date Range",
                                  {{"FromPrompt", "From", "FR_DATE", Binding::local(from), "@d6"},
                                   {"ToPrompt", "To", "TO_DATE", Binding::local(to), "@d6"}});
  w.check("REPORT_PREVIEW", "Report Preview", Binding::local(preview), "1", "0");
  ui::Control& branchList = ui::CriteriaFields(w).entry(
      ui::Criterion::dropList("BranchPrompt", "Branch", "SEL_BRANCH", Binding::local(branch, 3), {}, "@s3"));
  // The prompt is a control of its own, needed here so that it can be hidden together with the
  // list.
  ui::Control& branchPrompt = ui::CriteriaFields(w).promptOf(branchList);
  report::ReportSelection sel("PrintGSTsummarySel", w);
  sel.setFirstField(&first);
  ui::FileDrop branches(branchList, ACCESS_BRANCHES, dict::BRANCHES_Record::COMPANY_KEY, "BRANCH");
  // Copied once when the window is set up; the callbacks below test this copy, so they all act on
  // the same branch.
  const std::string loginBranch = GLO.LOGIN_BRANCH.clip();
  sel.defaults = [&] {
    // Without multiple branches there is nothing to choose, so list and prompt disappear. With
    // them, an operator's own branch is filled in as the starting value.
    if (!(GLO.MULTI_BRANCH == "Y")) {
      w.hide(branchPrompt);
      w.hide(branchList);
    } else if (!loginBranch.empty()) {
      branch = loginBranch;
    }
  };
  sel.opened = [&] { branches.attach(sel); };
  // An operator tied to a branch reports on that branch only.
  sel.fieldEvent = [&](const ui::Event& e) {
    // Puts the operator's branch back after each event on the list and redraws it, so another
    // choice does not stay on screen.
    if (e.control == branchList.id && !loginBranch.empty()) {
      branch = loginBranch;
      w.display(branchList);
    }
  };
  sel.print = [&] {
    // Set once more at print time, so the report does not depend on a list event having restored
    // the branch.
    if (!loginBranch.empty()) branch = loginBranch;
    // When multiple branches are off, an empty branch is passed whatever the local holds, and
    // gstFigures then leaves out its branch conditions and sums everything.
    PrintGSTsummary(from, to, preview != 0, GLO.MULTI_BRANCH == "Y" ? branch : std::string());
    return true;
  };
  sel.run();
}

}  // namespace vok::accounts
