// The invoice/statement document: set-up, the job section and the footer. The sections
// between the jobs and the footer are in invoice_sections.cpp.
#include "accounts/invoicing/invoice_document.h"

#include "accounts/invoicing/bound_list.h"
#include "accounts/invoicing/invoice_document_rows.h"
#include "accounts/invoicing/statement_number.h"
#include "accounts/reports/report_support.h"
#include "dictionary/reads/branches.h"
#include "dictionary/reads/custfile.h"
#include "dictionary/reads/stmnt.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_addc.h"
#include "dictionary/tables/inv_cont.h"
#include "dictionary/tables/inv_foj.h"
#include "platform/base/money_text.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/table/levels.h"
#include "services/settings/company_row.h"

namespace vok::invoicing {

// Width 15 is the limit of the formatted text, and trimming drops the padding, so the result can
// be set straight inside a sentence or brackets as the price lines do.
std::string money(const Decimal& amount) {
  return moneyText(amount, {.width = 15, .dollarSign = true, .trimmed = true});
}

// Yrb counts as landscape here, which matters for the page length. prepare() and fillToFooter()
// name the other two landscape kinds instead, because Yrb follows the portrait rules there, so
// this test cannot replace theirs.
bool isLandscape(LayoutKind kind) {
  return kind == LayoutKind::Landscape || kind == LayoutKind::LandscapeFuel || kind == LayoutKind::Yrb;
}

// Used only when a request comes with zero or fewer lines per page. InvoiceRequest starts at 37,
// so a landscape caller must pass 0 or 22 to get the shorter page.
int defaultLinesPerPage(LayoutKind kind) { return isLandscape(kind) ? 22 : 37; }

namespace {

Decimal r2(const Decimal& d) { return d.rescaled(2); }

// A duration added to another: both are hundredths plus one, 0 meaning none.
Time addDuration(Time a, Time b) {
  // Each value carries its own extra one, so a plain sum would hold two and one is taken off.
  // Example: 6001 (6000 hundredths) and 3001 (3000) give 9001, which is 9000 hundredths.
  if (a.value() == 0) return b;
  if (b.value() == 0) return a;
  return Time(a.value() + b.value() - 1);
}

std::string cut(const std::string& text, std::size_t n) { return text.size() > n ? text.substr(0, n) : text; }

// "suburb: first address line", the line left out when blank.
std::string placeWithLine(const std::string& suburb, const std::string& line) {
  // The cut comes after joining, so the suburb survives and a long address line loses its end.
  return cut(line.empty() ? suburb : suburb + ": " + line, 50);
}

}  // namespace

// Defined here and not in the header, where Loaded is only declared: destroying the unique_ptr
// needs the complete type.
InvoiceDocument::~InvoiceDocument() = default;

InvoiceDocument::InvoiceDocument(InvoiceRequest request, InvoiceState& state)
    : req_(std::move(request)), s_(state) {
  if (req_.linesPerPage <= 0) req_.linesPerPage = defaultLinesPerPage(req_.layout);
}

// GST on an amount at the rate in force on the run date. The second rate is tested first, so a
// date past both starts takes it; with no start date set, or a run date before them, the result is
// zero. Example: 120.00 at 10 percent is 120.00 times 0.100000, or 12.00.
Decimal InvoiceDocument::gstByDate(const Decimal& amount) const {
  const Date d = req_.runDate;
  if (!gstStart2_.empty() && d >= gstStart2_) return r2(amount * gstPercent2_.divide(Decimal(100), 6));
  if (!gstStart1_.empty() && d >= gstStart1_) return r2(amount * gstPercent1_.divide(Decimal(100), 6));
  return r2(Decimal(0));
}

// Works from the customer row already in CUSTFILE, so prepare() must have read the client first.
// The details come wholly from one source: a blank field in a branch row stays blank and is not
// filled from the company's.
void InvoiceDocument::readBranch() {
  BranchDetails& b = s_.branch;
  const std::string branch = CUSTFILE.BRANCH.clip();
  if (!branch.empty() && dict::readRow(BRANCHES, branch)) {
    b.coyName = BRANCHES.COY_NAME.clip();
    b.abn = BRANCHES.ABN.clip();
    b.remit = {BRANCHES.REMIT_DET1.clip(), BRANCHES.REMIT_DET2.clip(), BRANCHES.REMIT_DET3.clip()};
    b.invMsg = {BRANCHES.INV_MSG1.clip(), BRANCHES.INV_MSG2.clip(), BRANCHES.INV_MSG3.clip(),
                BRANCHES.INV_MSG4.clip()};
    b.clientMsg = {BRANCHES.CLIENT_MSG1.clip(), BRANCHES.CLIENT_MSG2.clip(), BRANCHES.CLIENT_MSG3.clip(),
                   BRANCHES.CLIENT_MSG4.clip(), BRANCHES.CLIENT_MSG5.clip()};
    b.adminFee = BRANCHES.ADMIN_FEE;
    return;
  }
  // No branch, or one not on file: the company's own details.
  b.coyName = CONTROL.COY_NAME.clip();
  b.abn = CONTROL.ABN.clip();
  b.remit = {CONTROL.REMIT_DET1.clip(), CONTROL.REMIT_DET2.clip(), CONTROL.REMIT_DET3.clip()};
  b.invMsg = {CONTROL.INV_MSG1.clip(), CONTROL.INV_MSG2.clip(), CONTROL.INV_MSG3.clip(),
              CONTROL.INV_MSG4.clip()};
  b.clientMsg = {CONTROL.CLIENT_MSG1.clip(), CONTROL.CLIENT_MSG2.clip(), CONTROL.CLIENT_MSG3.clip(),
                 CONTROL.CLIENT_MSG4.clip(), CONTROL.CLIENT_MSG5.clip()};
  b.adminFee = CONTROL.ADMIN_FEE;
}

// Works out the totals by running print() with a sink that draws nothing, then stores them under a
// statement number. Everything print() depends on must be loaded before this. The later real
// print() starts its totals again from zero, so nothing is counted twice.
bool InvoiceDocument::recordDocument() {
  print([](const std::string&) {});  // the totals, without pages
  // print() has just set this, but no page exists yet; the flag must stay false until the real
  // pass.
  result_.produced = false;
  const InvoiceTotals& t = s_.totals;
  SummaryTotals sum{t.currOs,    t.gstCharges, t.gstCredits, t.adminChg, t.fuel,
                    t.transport, t.warehouse,  t.ccCharge,   t.toll};
  // The namespace is spelled out because the member function of the same name would otherwise hide
  // the free one.
  auto number = invoicing::recordDocument(req_.client, sum, result_.warehouseCharges);
  if (!number) {
    result_.message = "Cannot create summary record for account " + req_.client;
    result_.caption = "Error";
    return false;
  }
  s_.statementNo = *number;
  return true;
}

// Stands in for recordDocument() in re-creation: the number and amounts come from the row stored
// for this client and run date. Both parts of that key are checked first, so a blank one gets its
// own message and not a failed read.
bool InvoiceDocument::readStoredStatement() {
  if (req_.runDate.empty() || req_.client.empty()) {
    result_.message = "Client Code and Statement date is required";
    result_.caption = "";
    return false;
  }
  if (!dict::readRow(STMNT, req_.client, req_.runDate)) {
    result_.message = "Cannot retrieve statement record for account " + req_.client + " at " +
                      formatDate(req_.runDate, "@d6");
    result_.caption = "Error";
    return false;
  }
  s_.statementNo = STMNT.STMNT_NO;
  storedAmountOs_ = STMNT.STMNT_AMT_OS;
  storedAdmin_ = STMNT.ADMIN_CHARGE;
  storedGst_ = STMNT.GST_CHARGES;
  storedCc_ = STMNT.CC_CHARGE;
  storedTransport_ = STMNT.TRANSPORT_TOTAL;
  return true;
}

// The order matters: company and customer rows first, then the branch, the stored statement, the
// document's rows, the recording and last the title. A false return leaves the later steps undone,
// and the document must then not be printed.
bool InvoiceDocument::prepare() {
  if (!req_.companyRead) (void)readCompanyRow();
  if (!dict::readRow(CUSTFILE, req_.client)) {
    result_.message = "Error on retrieving customer file: " + req_.client;
    return false;
  }
  gstPercent1_ = CONTROL.GST_PERCENT1;
  gstPercent2_ = CONTROL.GST_PERCENT2;
  gstStart1_ = CONTROL.GST_START_DATE1;
  gstStart2_ = CONTROL.GST_START_DATE2;
  nextPendW_ = CONTROL.NEXT_PEND_W;
  conAdminFee_ = CONTROL.ADMIN_FEE;
  printFuelLine_ = CONTROL.PRINT_FUEL_LINE_ON_STMNT.clip() == "Y";
  printAdditional_ = CONTROL.PRINT_ADDITIONAL_CHGS.clip() == "Y";
  conAbn_ = !CONTROL.ABN.clip().empty();
  conClientMsg_ = {!CONTROL.CLIENT_MSG1.clip().empty(), !CONTROL.CLIENT_MSG2.clip().empty(),
                   !CONTROL.CLIENT_MSG3.clip().empty(), !CONTROL.CLIENT_MSG4.clip().empty(),
                   !CONTROL.CLIENT_MSG5.clip().empty()};
  // Decides two things later: readJobs() takes only unbilled jobs up to the run date, and the
  // portrait layouts leave out payments and credits.
  isDailyClient_ = CUSTFILE.BILLING_PER.clip() == "D";
  chargeAdmin_ = CUSTFILE.CHARGE_ADMIN != 0;
  doRefSummary_ = CUSTFILE.DO_REF_SUMMARY != 0;
  deductDisc_ = CUSTFILE.DEDUCT_SETTL_DISC_ON_INV != 0;
  warehouseClient_ = CUSTFILE.WAREHOUSE_CLIENT.clip() == "Y";
  // Number of leading characters that group jobs in the reference summary. Zero means 10, and 10
  // is the ceiling: 0 gives 10, 6 gives 6, 15 gives 10.
  refLen_ = CUSTFILE.REF_LEN == 0 ? 10 : std::min<int>(CUSTFILE.REF_LEN, 10);
  settlDisc_ = CUSTFILE.SETTL_DISC;
  ccPercentage_ = CUSTFILE.CC_PERCENTAGE;
  bfwd_ = CUSTFILE.BFWD;
  msgOnInvoice_ = clip(CUSTFILE.MSG_ON_INVOICE.view());
  s_.clientCode = CUSTFILE.CLIENT_CODE.clip();
  s_.clientName = CUSTFILE.NAME.clip();
  s_.addr1 = CUSTFILE.ADDR1.clip();
  s_.addr2 = CUSTFILE.ADDR2.clip();
  s_.addr3 = CUSTFILE.ADDR3.clip();
  s_.pcode = CUSTFILE.PCODE.clip();
  s_.clientAbn = CUSTFILE.ABN.clip();
  s_.periodEnd = req_.runDate;

  readBranch();
  // Clients without terms, and the whole Yrb layout, get an empty due date and no prompt. Both
  // branches set both fields because the state belongs to the caller and may hold the previous
  // client's values.
  if (req_.layout != LayoutKind::Yrb && CUSTFILE.TERMS != 0) {
    s_.dueDate = req_.runDate + static_cast<int>(CUSTFILE.TERMS);
    s_.dueDatePrompt = "Payment Due Date:";
  } else {
    s_.dueDate = Date();
    s_.dueDatePrompt.clear();
  }
  // Must come before printing, since print() opens the amount outstanding with the stored figure.
  if (req_.recreate && !readStoredStatement()) return false;
  load();
  // The callback is asked only when a new document found neither jobs nor warehouse charges;
  // payments alone do not prevent the question. Leaving here, before recordDocument(), means that
  // no number is taken and no summary row written.
  if (!req_.recreate && loaded_->jobs.empty() && loaded_->charges.empty() && req_.somethingToBill &&
      !req_.somethingToBill()) {
    result_.nothingToBill = true;
    return false;
  }
  // Needs the loaded rows and the client's settings for its trial pass, and must precede the
  // title, which shows the number it obtains.
  if (!req_.recreate && !recordDocument()) return false;
  result_.statementNo = s_.statementNo;
  // The landscape layouts go by the company's ABN, the others by the branch's.
  const bool withAbn = (req_.layout == LayoutKind::Landscape || req_.layout == LayoutKind::LandscapeFuel)
                           ? conAbn_
                           : !s_.branch.abn.empty();
  s_.abnLine = withAbn ? "ABN: " + s_.branch.abn : "";
  s_.title = (withAbn ? "TAX INVOICE " : "INVOICE ") + format(static_cast<long long>(s_.statementNo), "@n_7");
  return true;
}

// Sends one band to the current sink and adds the body lines it takes up. Headings and CONTINUE
// pass 0, so they use none of the page's allowance. The sink is held by address and belongs to
// print()'s caller, so call this only while print() is running.
void InvoiceDocument::emit(const std::string& band, int counted) {
  (*sink_)(band);
  counter_ += counted;
}

// Called before a line is printed. With 37 lines per page, the 38th line first closes the page and
// resets the count; the second test then prints the headings, as it also does for the first line
// of an invoice.
void InvoiceDocument::pageRule() {
  // The test is "at least" and not "equal" because extra charges and container lines print without
  // a page check and can carry the count past the limit.
  if (counter_ >= req_.linesPerPage) {
    emit("CONTINUE");
    counter_ = 0;
  }
  if (counter_ == 0) emit("TRANSPORTHEAD");
}

// For lines that must stay together: the page turns two lines early, so with 37 lines per page it
// already turns at 35.
void InvoiceDocument::twoLineRule() {
  if (counter_ >= req_.linesPerPage - 2) {
    emit("CONTINUE");
    counter_ = 0;
  }
  if (counter_ == 0) emit("TRANSPORTHEAD");
}

// Unlike pageRule(), prints headings only after turning a page, not whenever the count is 0. It
// suits lines that follow a job line already on the page.
void InvoiceDocument::shortRule() {
  if (counter_ >= req_.linesPerPage) {
    emit("CONTINUE");
    counter_ = 0;
    emit("TRANSPORTHEAD");
  }
}

// Runs twice for a new document, once for the totals and once for the pages, so every total, list
// and counter it builds is cleared first.
void InvoiceDocument::print(const BandSink& sink) {
  sink_ = &sink;
  result_.produced = true;
  result_.jobs.clear();
  result_.warehouseCharges.clear();
  InvoiceTotals& t = s_.totals;
  t = InvoiceTotals{};
  counter_ = 0;
  refSummary_.clear();
  // Opening amount outstanding, to which printJob() adds each job's total: the stored figure in
  // re-creation, otherwise the client's balance brought forward.
  t.totalOs = req_.recreate ? storedAmountOs_ : bfwd_;
  if (req_.statement) {
    emit("TRANSPORTHEAD");
    s_.line = InvoiceLine{};
    s_.line.total = bfwd_;
    emit("BFWD");
    // Counts the BFWD line, which was emitted uncounted. A count above 0 also keeps pageRule()
    // from printing the headings a second time.
    counter_ = 1;
  }
  jobSection();
  switch (req_.layout) {
    case LayoutKind::Landscape:
    case LayoutKind::LandscapeFuel:
      // LandscapeFuel leaves out both the fuel note and the toll line; its job lines already show
      // the charge with fuel and toll taken off.
      if (req_.layout == LayoutKind::Landscape) {
        fuelNote();
        tollLine();
      }
      accountFee();
      paymentsAndCredits();
      settlementDiscount();
      referenceSummary();
      warehouseSection();
      creditCardSurcharge();
      break;
    case LayoutKind::Portrait:
    case LayoutKind::Kdw:
      accountFee();
      totalJobCharges();
      fuelNote();
      tollLine();
      if (!isDailyClient_) paymentsAndCredits();
      settlementDiscount();
      referenceSummary();
      warehouseSection();
      creditCardSurcharge();
      break;
    case LayoutKind::Yrb:
      accountFee();
      tollLine();
      creditCardSurcharge();
      settlementDiscount();
      referenceSummary();
      break;
  }
  messageLines();
  fillToFooter();
  if (req_.statement) {
    s_.overdueLit = "Due from Previous Periods";
    s_.totalOsLit = "Total Amount Due";
  } else {
    // An invoice asks only for its own amount, so the balance built up during the pass is cleared
    // before the footer band reads it.
    s_.overdueLit.clear();
    s_.totalOsLit.clear();
    t.overdue = Decimal(0);
    t.totalOs = Decimal(0);
  }
  // Must be set before REMITLINES, which prints from the state. Example: 110.00 with 10.00 GST
  // gives 100.00; on LandscapeFuel with 5.00 fuel it gives 95.00.
  s_.periodXgst = r2(t.currOs - t.gstCharges);
  if (req_.layout == LayoutKind::LandscapeFuel) s_.periodXgst = r2(t.currOs - t.fuel - t.gstCharges);
  emit("REMITLINES");
  result_.totals = t;
}

// readDependents() looks up legs, charges and containers by the job numbers readJobs() found, so
// the jobs must be read first.
void InvoiceDocument::load() {
  loaded_ = std::make_unique<Loaded>();
  readJobs();
  readDependents();
  readPayments();
  readWarehouseCharges();
}

// Selects the jobs in one of three ways: billed on the run date for re-creation, unbilled up to
// that date for a daily client, or all with status A for the others. The daily select names its
// index, and MySQL rejects a statement naming one that does not exist, so renaming UNBILLED_KEY
// means changing it here too.
void InvoiceDocument::readJobs() {
  // The columns the document shows or adds up, not the whole wide job row.
  std::string sql =
      "SELECT JOB_NO, JOB_DATE, CASH_JOB, QUOTED_JOB, FR_LOC, TO_LOC, FR_DET1, TO_DET1, REFERENCE, CON_NOTE, "
      "SERVICE, COMMENT, ITEMS, WEIGHT, CUBIC, INV_CHG, GST_AMT, FUEL_SURCHARGE_AMT, TOLL_CHG, LEG_CHG, "
      "WAIT_TIME, HIRE_TIME FROM inv ";
  std::vector<db::Param> params;
  if (req_.recreate) {
    sql += "WHERE CLIENT_CODE = ? AND DATE_BILLED = ?";
    params = {req_.client, req_.runDate.toSql()};
  } else if (isDailyClient_) {
    // The one index that answers it exactly, named so that the server spends no time
    // weighing the job table's other indexes for every client.
    sql +=
        "FORCE INDEX (UNBILLED_KEY) WHERE STATUS = 'A' AND DATE_BILLED IS NULL AND CLIENT_CODE = ? AND "
        "JOB_DATE <= ?";
    params = {req_.client, req_.runDate.toSql()};
  } else {
    sql += "WHERE STATUS = 'A' AND CLIENT_CODE = ?";
    params = {req_.client};
  }
  sql += " ORDER BY JOB_DATE, JOB_NO";  // a stable order; the office reads them by date
  std::vector<Job>& jobs = loaded_->jobs;
  if (ACCESS_INV.sendSql(sql, params) == Level::Benign)
    while (ACCESS_INV.nextRow() == Level::Benign) {
      // INV holds one row at a time and the next read replaces it, so each job is copied out in
      // full.
      Job j;
      j.jobNo = INV.JOB_NO;
      j.date = INV.JOB_DATE;
      j.cash = INV.CASH_JOB != 0;
      j.quoted = INV.QUOTED_JOB.clip() == "Y";
      j.fromLoc = INV.FR_LOC.clip();
      j.toLoc = INV.TO_LOC.clip();
      j.fromDet1 = INV.FR_DET1.clip();
      j.toDet1 = INV.TO_DET1.clip();
      j.reference = INV.REFERENCE.clip();
      j.conNote = INV.CON_NOTE.clip();
      j.service = INV.SERVICE.clip();
      j.comment = std::string(INV.COMMENT.view());
      j.items = INV.ITEMS;
      j.weight = INV.WEIGHT;
      j.cubic = INV.CUBIC;
      j.charge = INV.INV_CHG;
      j.gst = INV.GST_AMT;
      j.fuel = INV.FUEL_SURCHARGE_AMT;
      j.toll = INV.TOLL_CHG;
      j.legChg = INV.LEG_CHG;
      j.wait = INV.WAIT_TIME;
      j.hire = INV.HIRE_TIME;
      jobs.push_back(std::move(j));
    }
}

void InvoiceDocument::jobSection() {
  for (const Job& j : loaded_->jobs) {
    // Recorded before the cash test so that cash jobs reach the billing step too. The figures are
    // the job's own, not the layout's reduced charge, because billing compares them with the job
    // row.
    result_.jobs.push_back({j.jobNo, j.charge, j.gst, j.fuel, j.toll, j.cash});
    if (j.cash) continue;  // cash jobs were paid at the door: neither printed nor counted
    printJob(j);
  }
}

// One select per kind for all the listed jobs (in bounded lists), not one per job.
void InvoiceDocument::readDependents() {
  std::vector<std::uint32_t> jobs;
  for (const Job& j : loaded_->jobs) jobs.push_back(j.jobNo);
  const bool yrb = req_.layout == LayoutKind::Yrb;
  // Takes the job numbers in slices no longer than the limit: if that were 100, 250 jobs would go
  // as 100, 100 and 50. A job falls in one slice, so its legs stay in POSITION order. With no jobs
  // the loop does not run and no empty IN list is sent.
  for (std::size_t at = 0; at < jobs.size(); at += kLongestBoundList) {
    std::vector<db::Param> params;
    const std::string list = boundList(jobs, at, std::min(kLongestBoundList, jobs.size() - at), params);
    if (ACCESS_INV_FOJ.sendSql(
            "SELECT JOB_NO, POSITION, TO_LOC, TO_DET1, SERVICE, ITEMS, WEIGHT, CUBIC, LEG_CHG, WAIT_TIME, "
            "HIRE_TIME FROM inv_foj WHERE JOB_NO IN (" +
                list + ") ORDER BY JOB_NO, POSITION",
            params) == Level::Benign)
      while (ACCESS_INV_FOJ.nextRow() == Level::Benign)
        loaded_->legs[INV_FOJ.JOB_NO].push_back(
            {INV_FOJ.TO_LOC.clip(), INV_FOJ.TO_DET1.clip(), INV_FOJ.SERVICE.clip(), INV_FOJ.ITEMS,
             INV_FOJ.WEIGHT, INV_FOJ.CUBIC, INV_FOJ.LEG_CHG, INV_FOJ.WAIT_TIME, INV_FOJ.HIRE_TIME});
    // Reuses the slice's list and bound values, and is sent only if the company prints additional
    // charges; extraCharges() makes the same test.
    if (printAdditional_ &&
        ACCESS_INV_ADDC.sendSql("SELECT * FROM inv_addc WHERE JOB_NO IN (" + list + ") ORDER BY JOB_NO",
                                params) == Level::Benign)
      while (ACCESS_INV_ADDC.nextRow() == Level::Benign)
        loaded_->extras[INV_ADDC.JOB_NO].push_back(INV_ADDC.DESCRIPTION.clip() + " ( " +
                                                   money(INV_ADDC.CHARGE_AMT) + " )");
    if (yrb &&
        ACCESS_INV_CONT.sendSql("SELECT * FROM inv_cont WHERE JOB_NO IN (" + list + ") ORDER BY JOB_NO",
                                params) == Level::Benign)
      while (ACCESS_INV_CONT.nextRow() == Level::Benign)
        if (!INV_CONT.CONTAINER_NO.clip().empty())
          loaded_->containers[INV_CONT.JOB_NO].emplace_back(INV_CONT.CONTAINER_NO.clip(),
                                                            INV_CONT.CONTAINER_TYPE.clip());
  }
}

// Adds the job to the totals, then prints its line followed by its legs, extra charges, containers
// and comment. The totals use the full charge whatever the layout shows.
void InvoiceDocument::printJob(const Job& j) {
  InvoiceTotals& t = s_.totals;
  // Fuel and toll are already inside the charge, so they feed their own totals but not this one:
  // charge 100.00 and GST 10.00 add 110.00 to the amounts owed.
  const Decimal lineTotal = r2(j.charge + j.gst);
  t.transport = r2(t.transport + j.charge);
  t.transportGst = r2(t.transportGst + j.gst);
  t.totalOs = r2(t.totalOs + lineTotal);
  t.currOs = r2(t.currOs + lineTotal);
  t.gstCharges = r2(t.gstCharges + j.gst);
  t.fuel = r2(t.fuel + j.fuel);
  t.toll = r2(t.toll + j.toll);
  if (doRefSummary_) {
    // Jobs whose references share the first refLen_ characters share an entry: at length 4, ABCD1
    // and ABCD2 both add to ABCD.
    auto& entry = refSummary_[cut(j.reference, static_cast<std::size_t>(refLen_))];
    entry.first = r2(entry.first + j.charge);
    entry.second = r2(entry.second + j.gst);
  }
  pageRule();
  InvoiceLine& l = s_.line;
  // All bands read the same line, so it is blanked before filling; a field left over from the
  // previous band could otherwise print here.
  l = InvoiceLine{};
  l.date = j.date;
  l.jobNo = j.jobNo;
  l.from = j.fromLoc;
  l.to = j.toLoc;
  l.reference = j.reference;
  l.conNote = j.conNote;
  l.service = j.service;
  l.items = j.items;
  l.weight = j.weight;
  l.cubic = j.cubic;
  l.wait = j.wait;
  l.hire = j.hire;
  l.timeOnJob = addDuration(j.hire, j.wait);
  l.charge = j.charge;
  l.fuel = j.fuel;
  l.toll = j.toll;
  l.gst = j.gst;
  l.total = lineTotal;
  switch (req_.layout) {
    case LayoutKind::LandscapeFuel:
      // Fuel and toll are taken out of the charge shown: 120.00 with 15.00 fuel and 5.00 toll
      // shows 100.00. The line total still rests on the full 120.00.
      l.charge = r2(j.charge - j.fuel - j.toll);
      break;
    case LayoutKind::Kdw:
      l.charge = r2(j.charge - j.fuel);
      l.to = j.toDet1;
      break;
    case LayoutKind::Yrb:
      l.charge = r2(j.charge - j.fuel);
      l.from = placeWithLine(j.fromLoc, j.fromDet1);
      l.to = placeWithLine(j.toLoc, j.toDet1);
      break;
    default:
      break;
  }
  emit("INVDET", 1);
  const bool yrb = req_.layout == LayoutKind::Yrb;
  // Price lines are for Yrb only, when the charge without fuel differs from the job's own leg
  // charge. Charge 150.00 with fuel 10.00 leaves 140.00: a leg charge of 90.00 brings price lines,
  // one of 140.00 does not.
  legs(j.jobNo, yrb && r2(j.charge - j.fuel) != r2(j.legChg), j);
  extraCharges(j.jobNo);
  if (yrb) containers(j.jobNo);
  comment(j.comment);
}

void InvoiceDocument::legs(std::uint32_t jobNo, bool priceLines, const Job& job) {
  static const std::vector<InvoiceLeg> none;
  auto found = loaded_->legs.find(jobNo);
  const std::vector<InvoiceLeg>& legs = found == loaded_->legs.end() ? none : found->second;
  const bool yrb = req_.layout == LayoutKind::Yrb;
  for (const InvoiceLeg& leg : legs) {
    if (yrb)
      shortRule();
    else
      pageRule();
    InvoiceLine& l = s_.line;
    l = InvoiceLine{};
    l.text = "On To:";
    l.to = req_.layout == LayoutKind::Kdw ? leg.toDet1
           : yrb                          ? placeWithLine(leg.toLoc, leg.toDet1)
                                          : leg.toLoc;
    l.service = leg.service;
    l.items = leg.items;
    l.weight = leg.weight;
    l.cubic = leg.cubic;
    l.wait = leg.wait;
    l.hire = leg.hire;
    l.timeOnJob = addDuration(leg.hire, leg.wait);
    emit("INVFOJ", 1);
  }
  if (!priceLines) return;
  // One price line per leg when the job's charge is more than its first leg.
  if (counter_ >= req_.linesPerPage) {
    emit("CONTINUE");
    counter_ = 0;
  }
  auto priceLine = [&](const std::string& from, const std::string& to, const Decimal& amount) {
    s_.line = InvoiceLine{};
    s_.line.text = from + " to " + to + " ( " + money(amount) + " )";
    emit("INVADDITIONALCHG", 1);
  };
  // The job's own trip comes first, then each leg from the stop before it. Alpha to Beta at 90.00
  // with a leg to Gamma at 50.00 gives "Alpha to Beta ( $90.00 )" and "Beta to Gamma ( $50.00 )".
  // A quoted job gets no price lines.
  if (!job.quoted) priceLine(job.fromLoc, job.toLoc, job.legChg);
  std::string previous = job.toLoc;
  for (const InvoiceLeg& leg : legs) {
    shortRule();
    if (!job.quoted) priceLine(previous, leg.toLoc, leg.legChg);
    previous = leg.toLoc;
  }
}

void InvoiceDocument::extraCharges(std::uint32_t jobNo) {
  if (!printAdditional_) return;
  // Indexing the map gives a job without extra charges an empty list, so nothing prints for it.
  for (const std::string& text : loaded_->extras[jobNo]) {
    s_.line = InvoiceLine{};
    s_.line.text = cut(text, 70);
    emit("INVADDITIONALCHG", 1);
  }
}

void InvoiceDocument::containers(std::uint32_t jobNo) {
  for (const auto& [number, type] : loaded_->containers[jobNo]) {
    s_.line = InvoiceLine{};
    s_.line.reference = number;
    s_.line.text = type;
    emit("INVCONTAINER", 1);
  }
}

// Prints one line per CR LF break, each with its own page check, so a long comment can run over
// pages. Lines are cut at 80 characters, not wrapped.
void InvoiceDocument::comment(const std::string& text) {
  if (clip(text).empty()) return;
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (;;) {
    std::size_t at = text.find("\r\n", from);
    lines.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + 2;
  }
  // A final line break leaves one empty piece, which is dropped; blank lines inside the comment
  // are kept. "A", break, "B", break prints two lines.
  if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  for (const std::string& line : lines) {
    pageRule();
    s_.line = InvoiceLine{};
    s_.line.text = cut(line, 80);
    emit("INVCOMMENT", 1);
  }
}

// Pads with blank lines so that the footer lands at a fixed height, turning the page when the body
// has run into the footer's space.
void InvoiceDocument::fillToFooter() {
  const int lpp = req_.linesPerPage;
  auto blankUntil = [&](int n) {
    while (counter_ < n) emit("BLANKLINE", 1);
  };
  if (req_.layout == LayoutKind::Landscape || req_.layout == LayoutKind::LandscapeFuel) {
    // With 22 lines, a body under 17 is padded to 15, and one of exactly 17 is left alone. A body
    // of 18 is padded to 22, the page turned, and the new one padded to 17.
    if (counter_ < lpp - 5) {
      blankUntil(lpp - 7);
    } else if (counter_ > lpp - 5) {
      blankUntil(lpp);
      emit("CONTINUE");
      counter_ = 0;
      blankUntil(lpp - 5);
    }
    return;
  }
  // Portrait, Kdw and Yrb keep three lines back. With 37 lines the target is 34: a body of 20 gets
  // 14 blanks, while one of 35 turns the page and gets 34 blanks on the new one.
  const int t = lpp - 3;
  if (counter_ < t) {
    blankUntil(t);
  } else if (counter_ > t) {
    blankUntil(lpp - 2);
    emit("CONTINUE");
    counter_ = 0;
    blankUntil(t);
  }
}

}  // namespace vok::invoicing
