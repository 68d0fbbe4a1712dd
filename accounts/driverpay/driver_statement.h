#pragma once
// One driver's pay statement for the current driver pay period: what it prints and what
// it records.
//
// Preparing a statement only reads: the driver's open job-driver lines up to the period
// end (every line not yet paid, 'X' ones of an earlier run of the period included), the
// jobs and their legs, the log days of an hourly driver, the open extra payments and
// deductions, and the pay computation down to the net payment.
//
// Recording it is one transaction, run only once the statement was handed to the
// printer: exactly the printed lines become 'X' with the period (lines an earlier run of
// the period stamped and this one did not print go back to open), the extra payments
// and deductions it took are stamped with the period, the log days get their start and
// stop of work, and the driver's history row of the period is added or replaced. The
// driver period end closes exactly what these stamps name, so a statement that was never
// printed closes nothing and a second run of the period replaces the first.
#include <cstdint>
#include <string>
#include <vector>

#include "dictionary/tables/auxded.h"
#include "dictionary/tables/auxpay.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/drivfile.h"
#include "dictionary/tables/drivlog.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_driv.h"
#include "dictionary/tables/inv_foj.h"
#include "platform/base/clock_time.h"
#include "platform/base/date.h"
#include "platform/base/decimal.h"

namespace vok::driverpay {

// A duration in hundredths of a second as "hh:mm" ("" when zero).
std::string hoursAndMinutes(std::int64_t hundredths);
// The duration a time field holds as a span (its value less the one that marks a time).
std::int64_t spanOf(Time t);

struct StatementJob {
  dict::INV_DRIV_Record line;
  bool jobFound = false;
  dict::INV_Record job;
  std::vector<dict::INV_FOJ_Record> legs;
  Decimal pay;  // what the statement pays for the job (zero for wage and hourly drivers)
};

struct StatementDay {
  dict::DRIVLOG_Record day;   // START_WORK and STOP_WORK as the statement works them out
  std::int64_t workTime = 0;  // hundredths of a second
  Decimal pay;
};

// A line of the pay computation, in printing order.
struct StatementLine {
  enum class Kind { Total, Blank, Underline, AmountUnderline };
  Kind kind = Kind::Total;
  std::string description;  // at most 40 characters
  Decimal amount;
};

struct DriverStatement {
  dict::DRIVFILE_Record driver;
  Date periodEnd, lastPeriodEnd;
  std::vector<StatementJob> jobs;
  std::vector<StatementDay> days;  // hourly drivers only
  Decimal hourlyRate;
  std::vector<StatementLine> lines;
  std::vector<std::uint32_t> extraPayments, extraDeductions;  // AUXPAY and AUXDED record numbers taken

  Decimal gross, gst, taxPercent, cashKept, fuelLevy, extraDeductionTotal, nett;
  long long paygTax = 0;  // whole dollars
};

// Whether the driver has a job-driver line not yet paid dated on or before `periodEnd`.
bool hasOpenLines(std::int16_t driverCode, Date periodEnd);

// Works out the statement of `driver` for the period of `control` (the CONTROL row).
// Uses the thread's INV, INV_FOJ, DRIVFILE and CONTROL buffers for the driver pay
// computation.
DriverStatement prepareStatement(const dict::DRIVFILE_Record& driver, const dict::CONTROL_Record& control);

// Records a printed statement in one transaction. False when nothing was recorded:
// `why` then says what stopped it (a line paid meanwhile, a refused write).
bool recordStatement(const DriverStatement& s, std::string& why);

}  // namespace vok::driverpay
