#pragma once
// The quote document of a job (PRINTQUOTE of the reports library), as the job form and
// the job lists print it. Until that report is installed there is none: quote buttons
// stay disabled and a quote is not printed.
#include <cstdint>
#include <string_view>

namespace vok::booking {

using QuotePrinter = void (*)(std::uint32_t jobNo);
void setQuotePrinter(QuotePrinter printer);
QuotePrinter quotePrinter();
// The tool tip of a quote button disabled for want of the quote document.
inline constexpr const char* kNoQuotePrinterWhy = "The quote document is not installed.";
// Prints the quote of the job when `status` is 'Q' and a printer is installed; true when
// it printed.
bool printQuoteOf(std::uint32_t jobNo, std::string_view status);

}  // namespace vok::booking
