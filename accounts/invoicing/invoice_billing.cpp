#include "accounts/invoicing/invoice_billing.h"

#include <map>
#include <optional>

#include "accounts/invoicing/bound_list.h"
#include "dictionary/reads/inv.h"
#include "dictionary/reads/stmsum.h"
#include "platform/base/decimal.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "platform/table/row_query.h"
#include "services/settings/period_dates.h"

namespace vok::invoicing {

namespace {

// The period dates of each billing cycle, read once per transaction.
class PeriodDatesCache {
 public:
  const std::optional<PeriodDates>& of(const std::string& cycle) {
    auto found = dates_.find(cycle);
    if (found == dates_.end()) found = dates_.emplace(cycle, periodDatesOf(cycle)).first;
    return found->second;
  }

 private:
  std::map<std::string, std::optional<PeriodDates>> dates_;
};

std::string noSummary(const std::string& client) {
  return "Statement summary record for account " + client +
         " could not be created. You must rerun this invoice again.";
}
std::string noStatement(const std::string& client) {
  return "Statement record for account " + client +
         " could not be created. You must rerun this invoice again.";
}

std::string failedText(const BillingRequest& req) {
  return req.summaryMessageForBoth ? noSummary(req.client) : noStatement(req.client);
}

// The first listed job that is no longer as the document printed it ("job 100123: charge
// 225.49 printed, 252.92 now"); an empty text when the jobs could not be read; nullopt
// when every job is as printed. Read after the refused billing was rolled back, to name
// the job for the operator: the refusal itself is the marking's (markPrintedJobs).
std::optional<std::string> jobChangedSincePrinted(const BillingRequest& req) {
  using I = dict::INV_Record;
  const std::vector<std::uint32_t> numbers = jobNumbers(req.jobs);
  std::map<std::uint32_t, const PrintedJob*> printed;
  for (const PrintedJob& j : req.jobs) printed[j.jobNo] = &j;
  std::size_t seen = 0;
  for (std::size_t at = 0; at < numbers.size(); at += kLongestBoundList) {
    const std::vector<std::uint32_t> part(
        numbers.begin() + static_cast<std::ptrdiff_t>(at),
        numbers.begin() + static_cast<std::ptrdiff_t>(std::min(numbers.size(), at + kLongestBoundList)));
    table::Rows<I> rows;
    rows.where(table::in(&I::JOB_NO, part));
    I row;
    while (rows.next(row)) {
      const auto found = printed.find(row.JOB_NO);
      if (found == printed.end()) continue;
      ++seen;
      const PrintedJob& p = *found->second;
      const std::string job = "job " + std::to_string(p.jobNo);
      if (!(row.STATUS == "A") || !row.DATE_BILLED.empty()) return job + ": no longer unbilled in accounts";
      if (row.CLIENT_CODE.clip() != req.client)
        return job + ": moved to account " + std::string(row.CLIENT_CODE.clip());
      if ((row.CASH_JOB != 0) != p.cash) return job + ": cash flag changed";
      const struct {
        const char* name;
        Decimal now;
        const Decimal& then;
      } figures[] = {{"charge", row.INV_CHG.value(), p.charge},
                     {"GST", row.GST_AMT.value(), p.gst},
                     {"fuel surcharge", row.FUEL_SURCHARGE_AMT.value(), p.fuel},
                     {"toll", row.TOLL_CHG.value(), p.toll}};
      for (const auto& f : figures)
        if (!(f.now == f.then))
          return job + ": " + f.name + " " + f.then.toString() + " printed, " + f.now.toString() + " now";
    }
    if (rows.failed()) return std::string();
  }
  if (seen != printed.size()) return std::string("a listed job is no longer stored");
  return std::nullopt;
}

std::string jobsChangedText(const BillingRequest& req) {
  const std::optional<std::string> changed = jobChangedSincePrinted(req);
  const std::string which = changed && !changed->empty() ? " (" + *changed + ")" : std::string();
  return "Jobs for account " + req.client + " changed after the invoice was printed" + which +
         "; nothing was marked as Billed. Please reprint the invoice.";
}

// Marks the listed jobs billed, each only while it is still the client's, unbilled in
// accounts and at the figures the document printed (charge, GST, fuel surcharge, toll,
// cash flag); the rows marked, or nullopt when a statement failed. One statement per
// bounded list: the check and the marking are the same row locks and the same round
// trip. Status and client are compared byte for byte, as the printed job is (not by the
// columns' case-insensitive collation); the amounts are compared as numbers, which tell
// any two amounts of two places apart.
std::optional<long long> markPrintedJobs(const BillingRequest& req) {
  const std::vector<std::uint32_t> numbers = jobNumbers(req.jobs);
  long long marked = 0;
  for (std::size_t at = 0; at < numbers.size(); at += kLongestBoundList) {
    const std::size_t count = std::min(kLongestBoundList, numbers.size() - at);
    std::vector<db::Param> params{req.runDate.toSql()};
    if (req.setInvoiceNumber) params.emplace_back(static_cast<long long>(req.statementNo));
    params.emplace_back(req.client);
    const std::string list = boundList(numbers, at, count, params);
    // The same padding as the list: the last job repeated matches its row once.
    std::string figures;
    for (std::size_t i = 0; i < boundLength(count); ++i) {
      const PrintedJob& j = req.jobs[at + std::min(i, count - 1)];
      figures += i ? ", (?, ?, ?, ?, ?, ?)" : "(?, ?, ?, ?, ?, ?)";
      params.insert(params.end(), {static_cast<long long>(j.jobNo), j.cash ? 1 : 0, j.charge.toString(),
                                   j.gst.toString(), j.fuel.toString(), j.toll.toString()});
    }
    db::Statement& mark = db::threadStatement(
        std::string(req.setInvoiceNumber
                        ? "UPDATE inv FORCE INDEX (PRIMARY) SET DATE_BILLED = ?, INVOICE_BILLED = ? WHERE"
                        : "UPDATE inv FORCE INDEX (PRIMARY) SET DATE_BILLED = ? WHERE") +
        " STATUS = BINARY 'A' AND DATE_BILLED IS NULL AND RTRIM(CLIENT_CODE) = BINARY ? AND JOB_NO IN (" +
        list + ") AND (JOB_NO, CASH_JOB <> 0, INV_CHG, GST_AMT, FUEL_SURCHARGE_AMT, TOLL_CHG) IN (" +
        figures + ")");
    if (!mark.execute(params)) return std::nullopt;
    marked += mark.rowsAffected();
  }
  return marked;
}

// What the client's billing came to inside its transaction.
enum class Billing : std::uint8_t {
  Done,
  Refused,      // the reason is in the result
  JobsChanged,  // a listed job is not as printed: named once the transaction is undone
};

// The client's billing inside the caller's transaction: anything but Done leaves work the
// caller must roll back.
Billing billClient(const BillingRequest& req, BillingResult& out, PeriodDatesCache& periods) {
  const std::string failed = failedText(req);
  // The client row first, then its summary row (read through the client row): the order
  // every writer of balances keeps. One statement per client and date: the database does
  // not hold that key unique (its date may be empty), so the same locking read counts the
  // client's statements of the date, under the client row's lock. Every statement here is
  // prepared once per thread: a run bills hundreds of clients with the same few.
  db::Statement& st = db::threadStatement(
      "SELECT C.BILLING_PER, S.STMNT_NO, S.STMNT_AMT, S.CC_CHARGE, S.GST_CHARGES, S.GST_CREDITS, "
      "S.ADMIN_CHARGE, S.FUEL_CHARGE, S.TRANSPORT_TOTAL, S.WAREHOUSE_TOTAL, S.TOLL_CHARGE, "
      "(SELECT COUNT(*) FROM stmnt T WHERE T.CLIENT_CODE = C.CLIENT_CODE AND T.STMNT_DATE = ?) AS DATED "
      "FROM custfile C LEFT JOIN stmsum S ON S.CLIENT_CODE = C.CLIENT_CODE WHERE C.CLIENT_CODE = ? "
      "FOR UPDATE");
  if (!st.execute({req.runDate.toSql(), req.client}) || !st.fetch()) {
    out.message = failed;
    return Billing::Refused;
  }
  const std::string cycle = db::textOf(st, "BILLING_PER").value_or("");
  if (!db::textOf(st, "STMNT_NO")) {
    st.closeCursor();
    out.message = noSummary(req.client);
    return Billing::Refused;
  }
  std::vector<std::string> v;
  for (const char* column :
       {"STMNT_NO", "STMNT_AMT", "CC_CHARGE", "GST_CHARGES", "GST_CREDITS", "ADMIN_CHARGE", "FUEL_CHARGE",
        "TRANSPORT_TOTAL", "WAREHOUSE_TOTAL", "TOLL_CHARGE"})
    v.push_back(db::textOf(st, column).value_or("0"));
  const long long alreadyDated = db::integerOf(st, "DATED").value_or(0);
  st.closeCursor();
  // A summary row with another number belongs to a later document: this one is stale.
  if (v[0] != std::to_string(req.statementNo)) {
    out.message = noSummary(req.client);
    return Billing::Refused;
  }
  const std::string amount = v[1];
  if (alreadyDated > 0) {
    out.message = "Account " + req.client + " already has a statement dated " + req.runDate.toSql() +
                  "; nothing was marked as Billed.";
    out.caption = "Warning";
    return Billing::Refused;
  }
  if (!db::threadStatement("INSERT INTO stmnt (CLIENT_CODE, STMNT_DATE, STMNT_NO, STMNT_AMT, STMNT_AMT_OS, "
                           "CC_CHARGE, GST_CHARGES, GST_CREDITS, ADMIN_CHARGE, FUEL_CHARGE, TRANSPORT_TOTAL, "
                           "WAREHOUSE_TOTAL, TOLL_CHARGE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
           .execute({req.client, req.runDate.toSql(), static_cast<long long>(req.statementNo), amount, amount,
                     req.withCardCharge ? v[2] : std::string("0"), v[3], v[4], v[5], v[6], v[7], v[8],
                     v[9]})) {
    out.message = failed;
    return Billing::Refused;
  }
  // The listed jobs, each still as the document printed it: the statement's amount is
  // the printed one, so a job whose charge changed (or that moved to another client, was
  // billed or left accounts) since leaves the whole client as it was.
  const std::optional<long long> marked = markPrintedJobs(req);
  if (!marked) {
    out.message = failed;
    return Billing::Refused;
  }
  if (*marked != static_cast<long long>(req.jobs.size())) return Billing::JobsChanged;
  // The statement is owed from now on: it counts in the client's period balance of its
  // date, and the jobs it bills leave the current balance, which moving them to accounts
  // raised (cash jobs never did), at the figures just checked. The total moves by the
  // difference: what the statement adds beyond its jobs (account fee, card surcharge,
  // warehouse charges).
  const std::optional<PeriodDates>& dates = periods.of(cycle);
  if (!dates) {
    out.message = failed;
    return Billing::Refused;
  }
  Decimal billed(0);
  for (const PrintedJob& j : req.jobs)
    if (!j.cash) billed += j.charge + j.gst;
  const std::string jobs = billed.rescaled(2).toString();
  const std::string bucket = "PER_BAL" + std::to_string(periodBucket(req.runDate, *dates));
  if (!db::threadStatement("UPDATE custfile SET CURR_OS = CURR_OS - ?, TOTAL_OS = TOTAL_OS + ? - ?, " +
                           bucket + " = " + bucket + " + ? WHERE CLIENT_CODE = ?")
           .execute({jobs, amount, jobs, amount, req.client}) ||
      !table::deleteWhere(table::eq(&dict::STMSUM_Record::CLIENT_CODE, req.client))) {
    out.message = failed;
    return Billing::Refused;
  }
  return Billing::Done;
}

}  // namespace

std::vector<std::uint32_t> jobNumbers(const std::vector<PrintedJob>& jobs) {
  std::vector<std::uint32_t> numbers;
  numbers.reserve(jobs.size());
  for (const PrintedJob& j : jobs) numbers.push_back(j.jobNo);
  return numbers;
}

BillingResult markClientBilled(const BillingRequest& req) {
  BillingResult out;
  {
    db::Work tx;
    if (!tx.ok()) {
      out.message = failedText(req);
      return out;
    }
    PeriodDatesCache periods;
    const Billing billing = billClient(req, out, periods);
    if (billing == Billing::Refused) return out;
    if (billing == Billing::Done) {
      if (!tx.finish()) {
        out.message = failedText(req);
        return out;
      }
      out.done = true;
      return out;
    }
  }
  // Undone: the jobs read now are as others left them, so the first that differs from the
  // print can be named.
  out.message = jobsChangedText(req);
  out.caption = "Warning";
  return out;
}

BillingBatch::BillingBatch(std::size_t size) : size_(size == 0 ? 1 : size) {}

BillingBatch::~BillingBatch() = default;

void BillingBatch::add(BillingRequest request, Done done) {
  pending_.push_back({std::move(request), std::move(done)});
  if (pending_.size() >= size_) flush();
}

void BillingBatch::flush() {
  if (pending_.empty()) return;
  std::vector<Pending> work;
  work.swap(pending_);
  std::vector<BillingResult> results(work.size());
  bool all = false;
  {
    db::Work tx;
    PeriodDatesCache periods;
    all = tx.ok();
    for (std::size_t i = 0; all && i < work.size(); ++i)
      all = billClient(work[i].request, results[i], periods) == Billing::Done;
    all = all && tx.finish();  // any refusal: everything of the batch undone
  }
  for (std::size_t i = 0; i < work.size(); ++i) {
    if (all) {
      results[i] = BillingResult{};
      results[i].done = true;
    } else {
      results[i] = markClientBilled(work[i].request);  // each on its own, as if never batched
    }
    if (work[i].done) work[i].done(work[i].request, results[i]);
  }
}

bool hasJobsInAccounts(const std::string& client, bool daily, Date runDate) {
  using I = dict::INV_Record;
  auto where = table::eq(&I::STATUS, "A") && table::eq(&I::CLIENT_CODE, client);
  if (daily) where = where && table::isNull(&I::DATE_BILLED) && table::le(&I::JOB_DATE, runDate);
  return table::Rows<I>().where(where).exists().found;
}

}  // namespace vok::invoicing
