#pragma once
// The job booking analysis: per client, the jobs of a range of job dates split into web
// bookings (booked via 'W') and the others, with their charge before GST; optionally
// for one branch and only for clients with (or without) web bookings. Previewed,
// printed, written as PDF and exported (workbook or CSV). One grouped statement.
#include <string>
#include <vector>

#include "platform/base/date.h"
#include "platform/base/decimal.h"

namespace vok::accounts {

struct BookingSelection {
  Date fromDate, toDate;
  std::string clientOption;  // 'A' all, 'W' with web bookings, 'N' without; blank all
  std::string branch;        // blank: every branch
  // Blank dates: yesterday; one blank date takes the other.
  void applyDefaults(Date today);
};

struct BookingLine {
  std::string client, name;
  long long total = 0, web = 0, other = 0;
  Decimal charge;
};

bool selectBookingLines(const BookingSelection& sel, std::vector<BookingLine>& lines);

void PrintJobBookingAnalysis();

}  // namespace vok::accounts

inline void PRINTJOBBOOKINGANALYSIS() { vok::accounts::PrintJobBookingAnalysis(); }
