#pragma once
// Re-creating the PDF of a billed invoice/statement from its stored statement row,
// through the layout the run used, into its place in the invoice archive. Nothing is
// billed, numbered or marked, and a PDF already in the archive is never overwritten.
// The window of the run and the utilities program both use it.
#include <array>
#include <cstdint>
#include <string>

#include "accounts/invoicing/layout_choices.h"
#include "platform/base/date.h"

namespace vok::invoicing {

// The customer format "YRB" takes its own layout.
struct RecreateRequest : LayoutChoices {
  std::uint32_t statementNo = 0;  // wins over client and date when not 0
  std::string client;
  Date date;
  std::string productTitle = "vok Courier and Freight";
};

struct RecreateOutcome {
  bool written = false;
  std::string pdfFile;
  std::string message, caption;  // why not
};

RecreateOutcome recreateInvoice(const RecreateRequest& request);

}  // namespace vok::invoicing
