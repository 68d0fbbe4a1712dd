#include "jobs/despatch/joblists/job_move.h"

#include <string>
#include <vector>

#include "dictionary/reads/stmsum.h"
#include "dictionary/tables/inv.h"
#include "jobs/booking/windows/quote_printer.h"
#include "jobs/despatch/joblists/job_list_common.h"
#include "jobs/rules/job_roads.h"
#include "platform/base/decimal.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "platform/ui/message_window.h"

using namespace vok;
using namespace vok::ui;
namespace booking = vok::booking;

namespace {

// The job row's new status is written only while the job still has the status the move
// started from, so two operators moving the same job at once cannot count its charge
// into the client's balances twice.
constexpr const char* kToAccounts =
    "UPDATE inv SET STATUS = 'A' WHERE JOB_NO = ? AND (STATUS = '' OR STATUS IS NULL)";
constexpr const char* kToOperations = "UPDATE inv SET STATUS = '' WHERE JOB_NO = ? AND STATUS = 'A'";

// A client with a statement summary has had its invoice/statement printed: the move
// changes what it should say.
void warnStatementReprint() {
  dict::STMSUM_Record summary;
  if (!dict::readRow(summary, INV.CLIENT_CODE.clip())) return;
  message("The Invoice/Statement for client " + summary.CLIENT_CODE.clip() + " must be reprinted.", "Warning",
          Icon::Exclamation);
}

struct ClientStatement {
  std::string sql;  // empty: the client is not changed
  std::vector<db::Param> params;
};

// The client's balances move by the job's charge and tax (`sign` +1 to accounts, -1
// back), by arithmetic in the statement; to accounts, a later job date becomes the
// client's last sale.
ClientStatement clientStatement(const dict::INV_Record& job, int sign) {
  ClientStatement s;
  const Decimal charge = job.INV_CHG.value();
  const Decimal total = charge + job.GST_AMT.value();
  const std::string op = sign > 0 ? " + " : " - ";
  const std::string amount = "CAST(? AS DECIMAL(13,2))";
  if (job.CASH_JOB == 0) {
    s.sql = "UPDATE custfile SET TOTAL_OS = TOTAL_OS" + op + amount + ", CURR_OS = CURR_OS" + op + amount +
            ", YTD_SALES = YTD_SALES" + op + amount + ", CURR_SALES = CURR_SALES" + op + amount;
    s.params = {total.toString(), total.toString(), charge.toString(), charge.toString()};
  }
  if (sign > 0 && !job.JOB_DATE.empty()) {
    const std::string date = job.JOB_DATE.toSql();
    s.sql += s.sql.empty() ? "UPDATE custfile SET " : ", ";
    s.sql += "LAST_SALE = CASE WHEN LAST_SALE IS NULL OR LAST_SALE < ? THEN ? ELSE LAST_SALE END";
    s.params.emplace_back(date);
    s.params.emplace_back(date);
  }
  if (!s.sql.empty()) {
    s.sql += " WHERE CLIENT_CODE = ?";
    s.params.emplace_back(job.CLIENT_CODE.clip());
  }
  return s;
}

// The job's rules on the job as read for the list: false (told) when the desk may not
// move it.
bool mayMove(const dict::INV_Record& job) {
  const jobrules::Verdict v = jobrules::check(jobrules::Road::DespatchDesk, jobrules::Action::Move, job);
  if (!v) message(std::string(v.message), "Warning", Icon::Exclamation);
  return bool(v);
}

// The status change and the client's change as one, on the job held and asked of the
// rules again (billed or cancelled meanwhile: refused and told): a failed client update
// leaves the job where it was, without a message.
void moveJob(const char* statusUpdate, int sign) {
  std::string refusal;
  (void)db::runWork([&](db::Work& work) {
    refusal.clear();
    dict::INV_Record job{};
    bool failed = false;
    const jobrules::Verdict v =
        jobrules::checkLocked(jobrules::Road::DespatchDesk, jobrules::Action::Move, INV.JOB_NO, job, &failed);
    if (!work.step(!failed)) return;
    if (!v) {
      refusal = v.message;
      work.refuse("Warning", refusal);
      return;
    }
    long long moved = 0;
    // Moved meanwhile: nothing to do.
    if (!work.run(statusUpdate, {static_cast<long long>(INV.JOB_NO)}, &moved) || moved != 1) {
      work.refuse("Warning", "not moved");
      return;
    }
    // The amounts are those of the row as it is now, held: a job form may have changed
    // the charge since this job was read into the buffer.
    const ClientStatement client = clientStatement(job, sign);
    if (!client.sql.empty()) work.run(client.sql, client.params);
  });
  if (!refusal.empty()) message(refusal, "Warning", Icon::Exclamation);
}

}  // namespace

void MoveJobToAccts() {
  if (INV.JOB_DATE > Date::today()) {
    message("A job dated into the future cannot be moved to accounts.", "Warning", Icon::Exclamation);
    return;
  }
  if (!mayMove(INV)) return;
  warnStatementReprint();
  moveJob(kToAccounts, +1);
}

void MoveJobToOps() {
  if (!mayMove(INV)) return;
  if (message("Move job to operations?", "Warning", Icon::Question, Button::Yes | Button::No, Button::No) !=
      Button::Yes)
    return;
  warnStatementReprint();
  moveJob(kToOperations, -1);
}

namespace vok::despatch {

bool moveJobBetweenOpsAndAccts(std::uint32_t jobNo) {
  INV = {};
  INV.JOB_NO = jobNo;
  if (ACCESS_INV.tryFetch(dict::INV_Record::JOB_NO_KEY) != 0) return false;
  const std::string status = INV.STATUS.clip();
  if (status == "Q")
    booking::printQuoteOf(jobNo, status);
  else if (status.empty())
    MoveJobToAccts();
  else if (status == "A")
    MoveJobToOps();
  return true;
}

}  // namespace vok::despatch
