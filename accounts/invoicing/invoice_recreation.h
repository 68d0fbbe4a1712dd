#pragma once
// Re-creating the PDF of a billed invoice/statement from its stored statement row,
// through the layout the run used, into its place in the invoice archive. Nothing is
// billed, numbered or marked, and a PDF already in the archive is never overwritten.
// The window of the run and the utilities program both use it.
#include <array>
#include <cstdint>
#include <string>

#include "platform/base/date.h"

namespace vok::invoicing {

struct RecreateRequest {
  std::uint32_t statementNo = 0;  // wins over client and date when not 0
  std::string client;
  Date date;
  std::string detailLinesFormat;  // "YRB" takes its own layout
  std::string pageFormat = "P";
  bool fuelColumn = false;
  bool statement = false;
  std::array<std::string, 5> messages;
  std::string portraitLines, landscapeLines;
  std::string archiveRoot;
  std::string productTitle = "vok Courier and Freight";
};

struct RecreateOutcome {
  bool written = false;
  std::string pdfFile;
  std::string message, caption;  // why not
};

RecreateOutcome recreateInvoice(const RecreateRequest& request);

}  // namespace vok::invoicing
