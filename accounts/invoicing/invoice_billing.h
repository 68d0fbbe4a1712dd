#pragma once
// Marking a client's jobs billed after its daily invoice was printed, as one
// transaction: the statement row made from the client's summary row, the jobs the
// document listed (and only those, by job number, each still the client's, unbilled in
// accounts and at the figures the document printed, else the client is not billed)
// marked billed with the statement number, the statement aged into the client's period balances with its jobs
// taken off the current balance, and the summary row removed. A failure anywhere leaves the client exactly as
// before; a second marking of the same document (another run, a re-run after a crash) finds no summary row
// and bills nothing.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/date.h"
#include "platform/base/decimal.h"

namespace vok::invoicing {

// A job as the document printed it: the figures its billing must still find.
struct PrintedJob {
  std::uint32_t jobNo = 0;
  Decimal charge;  // INV_CHG
  Decimal gst;     // GST_AMT
  Decimal fuel;    // FUEL_SURCHARGE_AMT
  Decimal toll;    // TOLL_CHG
  bool cash = false;
};

// The job numbers of a document, in its order.
std::vector<std::uint32_t> jobNumbers(const std::vector<PrintedJob>& jobs);

struct BillingResult {
  bool done = false;
  std::string message;  // for the operator, when not done
  std::string caption = "Error";
  explicit operator bool() const { return done; }
};

struct BillingRequest {
  std::string client;
  Date runDate;
  std::uint32_t statementNo = 0;  // the number the document printed
  std::vector<PrintedJob> jobs;   // the jobs the document listed, with their printed figures
  bool setInvoiceNumber = true;   // the site edition leaves INVOICE_BILLED as it is
  bool withCardCharge = true;     // the site edition's statement row has no card surcharge
  // The text of both refusals in the site edition ("Statement summary record ...").
  bool summaryMessageForBoth = false;
};

BillingResult markClientBilled(const BillingRequest& request);

// Whether the client has jobs in accounts (status "A"); for a daily run, jobs not yet
// billed dated up to the run date.
bool hasJobsInAccounts(const std::string& client, bool daily, Date runDate);

// The billing of several clients in one transaction, so a run pays for one commit per
// batch instead of one per client. Each client is billed exactly as markClientBilled
// does; when any client of the batch is refused (or the commit is), the whole batch is
// undone and every client of it billed again on its own, so a refused client costs the
// others nothing. Results come back through each request's callback, in the order the
// requests were added, when the batch is full and on flush(). Requests still waiting
// when the batch ends (a run cut short) are dropped: those clients stay unbilled with
// their summary rows, and a rerun bills them.
class BillingBatch {
 public:
  using Done = std::function<void(const BillingRequest&, const BillingResult&)>;
  explicit BillingBatch(std::size_t size = 50);
  ~BillingBatch();
  BillingBatch(const BillingBatch&) = delete;
  BillingBatch& operator=(const BillingBatch&) = delete;

  void add(BillingRequest request, Done done);
  void flush();

 private:
  struct Pending {
    BillingRequest request;
    Done done;
  };
  std::size_t size_;
  std::vector<Pending> pending_;
};

}  // namespace vok::invoicing
