#pragma once
// The driver pay cycle: the pay statements of the current period, the driver period end
// that closes what they paid, and driver archiving.
#include <cstdint>
#include <string>

#include "platform/base/date.h"

namespace vok::driverpay {

// Window "Print Driver Statements": a range of drivers, the five message lines and the
// preview flag; "&Print" prints one statement per current driver with open lines and
// records each one that went to the printer. Rights "Access" and "Update" (it writes).
void PrintDriverStmntSel();

struct MessageLines {
  std::string lines[5];
};
// What became of one driver's statement.
enum class StatementResult { Recorded, NotPrinted, Cancelled, NotRecorded };
// The statement of the driver in the thread's DRIVFILE buffer for the period of the
// thread's CONTROL buffer; with `preview` it shows in the preview first.
StatementResult PrintDriverStmnt(const MessageLines& messages, bool preview);

// Window "Driver Period End" (rights "Access" and "Update").
void PeriodEndForDrivers();
// Closes the driver pay period `periodEnd` (which must still be the control record's)
// and opens the one ending `nextPeriodEnd`, in one transaction. False with `why` when
// nothing was changed.
bool closeDriverPeriod(Date periodEnd, Date nextPeriodEnd, std::string& why);

// Window "Archive Driver" (right "Access").
void ArchiveDriver();
struct ArchiveOutcome {
  bool archived = false;
  bool unpaidJobs = false, openDeductions = false, openPayments = false;
  std::string error;  // a refused statement; nothing was changed
};
// Archives the current driver `code` with the termination date `endDate`. When
// `paysThroughSystem`, any job line not yet paid and any open extra deduction or payment
// keeps the driver current; otherwise they are written off (lines paid, extras
// deleted) together with the archiving, in one transaction.
ArchiveOutcome archiveDriver(std::int16_t code, Date endDate, bool paysThroughSystem);

}  // namespace vok::driverpay

inline void PRINTDRIVERSTMNTSEL() { vok::driverpay::PrintDriverStmntSel(); }
inline void PERIODENDFORDRIVERS() { vok::driverpay::PeriodEndForDrivers(); }
inline void ARCHIVEDRIVER() { vok::driverpay::ArchiveDriver(); }
