#pragma once
// The client documents on the report engine: the quote of a job, the client price lists.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/decimal.h"
#include "platform/report/report_output.h"

namespace vok::documents {

// The quote of a job held as a quote ('Q'): a PDF "Q<job>.pdf" in the folder of the
// setting "PDF-Folder-Quotes", opened afterwards and offered in the "Send Email" window
// to the address the operator picks for the job's client. Nothing without the folder;
// nothing for a job that is missing or not a quote.
struct QuoteOutcome {
  bool written = false;
  std::string pdfFile;
  bool emailOffered = false;
};
QuoteOutcome PrintQuote(std::uint32_t jobNo);

// What the price list window hands its reports.
struct PriceListRequest {
  std::string client, fromTown, printedFor;
  char rateType = 'L';  // 'L' local, 'N' national, 'I' international
  std::array<std::string, 6> services;
  std::array<std::int16_t, 6> weights{};
  std::array<std::string, 5> messages;
  bool withGst = true, withFuel = true, shortListOnly = true, printPrice = true, printKm = true;
  report::ReportOutput output;  // the PDF's folder, name and properties
};

// One town of a price list as the job pricing prices it.
struct TownPrice {
  std::string town;
  std::int16_t km = 0;
  std::array<Decimal, 6> prices;
};

// The towns of the request's rate type (and short list) in name order, each priced for
// every service given (the first always), with the list's rules of which towns are kept:
// the three-column list (`plus` false) keeps a town by its price, or by its kilometres
// when prices are not printed; the multi-service list keeps a town with any price.
std::vector<TownPrice> priceTowns(const PriceListRequest& r, bool plus);

// The three-column list of one service and the multi-service list, written as the PDF
// that the request's output names (never previewed or printed). True when written.
bool PrintPriceList(const PriceListRequest& r);
bool PrintPriceListPlus(const PriceListRequest& r);
// Window "Print Price List".
void PrintPriceListSel();

}  // namespace vok::documents

inline void PRINTQUOTE(std::uint32_t jobNo) { vok::documents::PrintQuote(jobNo); }
inline void PRINTPRICELISTSEL() { vok::documents::PrintPriceListSel(); }
