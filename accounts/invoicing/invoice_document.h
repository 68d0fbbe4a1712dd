#pragma once
// One client's invoice or statement for a run date: what prints, in what order, with
// which amounts. The document decides the lines, the page rule (a "continues" line and
// the column headings when a page is full) and the totals; a layout (invoice_layouts.h)
// decides how each named band looks. The same document runs in re-creation mode from a
// stored statement: it then lists the jobs billed on that date, takes no number and
// writes nothing.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "accounts/invoicing/invoice_billing.h"
#include "platform/base/clock_time.h"
#include "platform/base/date.h"
#include "platform/base/decimal.h"
#include "platform/report/report_output.h"

namespace vok::invoicing {

// The four layouts of the run and the landscape one with a fuel column.
enum class LayoutKind { Landscape, LandscapeFuel, Portrait, Yrb, Kdw };

struct InvoiceRequest {
  LayoutKind layout = LayoutKind::Portrait;
  bool recreate = false;   // re-create a billed statement: no number taken, nothing written
  bool statement = false;  // 'S': a statement; anything else an invoice
  std::array<std::string, 5> messages;
  std::string client;
  Date runDate;
  Date discountDate;
  int linesPerPage = 37;
  // A run that read the company row once for all its clients: the document does not read it again.
  bool companyRead = false;
  // Asked when a new document finds no job to list: false means the client has nothing to
  // bill after all (another run billed it since the run chose its clients), and no
  // document is made. Empty: the document is made as it stands.
  std::function<bool()> somethingToBill;
  // Where the document goes: preview, PDF (its file and properties), printer.
  report::ReportOutput output;
};

// The values of the line being printed; each band shows the ones it names.
struct InvoiceLine {
  Date date;
  std::uint32_t jobNo = 0;
  std::string from, to, reference, conNote, service, text, kind;
  long items = 0;
  Decimal weight, cubic;
  Time wait, hire, timeOnJob;
  Decimal charge, fuel, toll, gst, total;  // ex-GST charge (layout's meaning), fuel, toll, GST, line total
};

// Company details of the client's branch (or of the control record).
struct BranchDetails {
  std::string coyName, abn;
  std::array<std::string, 4> invMsg;
  std::array<std::string, 3> remit;
  std::array<std::string, 5> clientMsg;
  Decimal adminFee;
};

struct InvoiceTotals {
  Decimal currOs, totalOs, gstCharges, gstCredits, adminChg, adminGst, fuel, toll, transport, transportGst,
      warehouse, warehouseGst, ccCharge, overdue;
};

// Everything the bands read: the header, the totals, the current line.
struct InvoiceState {
  BranchDetails branch;
  std::string clientCode, clientName, addr1, addr2, addr3, pcode, clientAbn;
  std::string abnLine, title, dueDatePrompt, overdueLit, totalOsLit;
  Date periodEnd, dueDate;
  std::uint32_t statementNo = 0;
  InvoiceTotals totals;
  Decimal periodXgst;  // the footer's amount without GST (and without fuel on the fuel layouts)
  InvoiceLine line;
};

// What one document did, for the run and the billing step.
struct InvoiceResult {
  bool produced = false;  // pages were printed (the document was not skipped)
  std::uint32_t statementNo = 0;
  std::vector<PrintedJob> jobs;  // every job the document took (cash jobs included), as printed
  std::vector<std::uint32_t> warehouseCharges;
  InvoiceTotals totals;
  std::string message, caption;  // why it was skipped, or a warning about the summary row
  bool nothingToBill = false;    // skipped quietly: the client had nothing to bill
};

// Prints band `name` with the state as it stands.
using BandSink = std::function<void(const std::string& name)>;

class InvoiceDocument {
 public:
  InvoiceDocument(InvoiceRequest request, InvoiceState& state);
  ~InvoiceDocument();

  // The set-up before the report opens: company details, due date, every row the
  // document lists (read here, so printing asks the database nothing), and the title with
  // the statement number. A normal run works the document out once without pages and
  // records it in one transaction under the company row's lock: the number taken (or the
  // summary row's reused) with the document's totals in the summary row, and the
  // warehouse charges it lists marked as printed. Re-creation reads the number from the
  // stored statement and writes nothing. False when the document cannot be produced
  // (result().message says why).
  bool prepare();
  // The pages: every band in order through `sink`. Writes nothing.
  void print(const BandSink& sink);

  const InvoiceResult& result() const { return result_; }
  const InvoiceRequest& request() const { return req_; }

 private:
  struct Job;
  struct Loaded;  // the jobs with their legs, extra charges and containers, payments, charges
  void load();
  void readJobs();
  void readDependents();
  void readPayments();
  void readWarehouseCharges();
  void readBranch();
  bool recordDocument();
  bool readStoredStatement();
  void jobSection();
  void printJob(const Job& job);
  void legs(std::uint32_t jobNo, bool priceLines, const Job& job);
  void extraCharges(std::uint32_t jobNo);
  void containers(std::uint32_t jobNo);
  void comment(const std::string& text);
  // Sections after the jobs.
  void fuelNote();
  void tollLine();
  void accountFee();
  void totalJobCharges();
  void paymentsAndCredits();
  void settlementDiscount();
  void referenceSummary();
  void warehouseSection();
  void creditCardSurcharge();
  void messageLines();
  void fillToFooter();

  // Page rules: a full page ends with CONTINUE; an empty one starts with the headings.
  void pageRule();
  void twoLineRule();
  void shortRule();
  void emit(const std::string& band, int counted = 0);
  Decimal gstByDate(const Decimal& amount) const;

  InvoiceRequest req_;
  InvoiceState& s_;
  InvoiceResult result_;
  const BandSink* sink_ = nullptr;
  int counter_ = 0;
  std::map<std::string, std::pair<Decimal, Decimal>> refSummary_;
  bool isDailyClient_ = false;
  bool chargeAdmin_ = false, doRefSummary_ = false, deductDisc_ = false, warehouseClient_ = false;
  int refLen_ = 10;
  Decimal settlDisc_, ccPercentage_, bfwd_, conAdminFee_;
  std::string msgOnInvoice_;
  bool printFuelLine_ = false, printAdditional_ = false, conAbn_ = false;
  std::array<bool, 5> conClientMsg_{};
  Decimal gstPercent1_, gstPercent2_;
  Date gstStart1_, gstStart2_, nextPendW_;
  std::unique_ptr<Loaded> loaded_;
  Decimal storedAmountOs_, storedAdmin_, storedGst_, storedCc_, storedTransport_;
};

// Text helpers shared with the layouts.
std::string money(const Decimal& amount);  // "$12.34", left-aligned, minus sign when negative
bool isLandscape(LayoutKind kind);
int defaultLinesPerPage(LayoutKind kind);

}  // namespace vok::invoicing
