#pragma once
// The GST summary: the goods-and-services-tax position of a date range on one page
// (sales and the GST billed on them, credits and their GST, GST paid to drivers on their
// pay statements, and the GST payable to the tax office), for one branch or all.
#include <string>

#include "platform/base/date.h"
#include "platform/base/decimal.h"

namespace vok::accounts {

// Window "Print GST summary".
void PrintGSTsummarySel();
void PrintGSTsummary(Date from, Date to, bool preview, const std::string& branch);

// The figures of the summary.
struct GstFigures {
  Decimal sales, gstBilled, salesCredited, gstCredits, gstPaidToDrivers;
  Decimal payable() const { return gstBilled - gstCredits - gstPaidToDrivers; }
};
// Reads the figures of the range; `branch` blank for every branch.
GstFigures gstFigures(Date from, Date to, const std::string& branch);

}  // namespace vok::accounts

inline void PRINTGSTSUMMARYSEL() { vok::accounts::PrintGSTsummarySel(); }
