/*
 * Holds one function pointer for the whole program, null until setQuotePrinter is called, which
 * printQuoteOf tests before it calls through it.
 */
#include "jobs/booking/windows/quote_printer.h"

namespace vok::booking {

namespace {

QuotePrinter& installedPrinter() {
  static QuotePrinter printer = nullptr;
  return printer;
}

}  // namespace

void setQuotePrinter(QuotePrinter printer) { installedPrinter() = printer; }
QuotePrinter quotePrinter() { return installedPrinter(); }

bool printQuoteOf(std::uint32_t jobNo, std::string_view status) {
  if (status != "Q" || !installedPrinter()) return false;
  installedPrinter()(jobNo);
  return true;
}

}  // namespace vok::booking
