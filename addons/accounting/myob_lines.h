#pragma once
// The lines of MYOB's invoice import file: one invoice (a client statement) becomes
// one to eight transaction lines, each of eight comma-separated fields.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/date.h"
#include "platform/base/decimal.h"

namespace vok::addons {

// The posting accounts of the "MYOB ... Posting Account" settings; blank = not set.
struct MyobAccounts {
  std::string invoice, fuel, warehouse, payments, creditNotes, creditJournals, adminFee, ccSurcharge;
};

// The statement's values an invoice's lines are made of.
struct MyobInvoice {
  std::string cardId;
  std::uint32_t number = 0;
  Date date;
  Decimal total, gst, admin, fuel, warehouse, payments, creditNotes, creditJournals, ccCharge;
};

// The company's two GST rates, each from its start date (the control record).
struct MyobGstRates {
  Decimal percent1;
  Date start1;
  Decimal percent2;
  Date start2;
  // The percentage for a document dated `d`: rate 2 from its start, else rate 1 from
  // its start, else none.
  Decimal percentOn(Date d) const;
};

inline constexpr std::string_view kMyobHeader =
    "Card ID,Invoice #,Date,Account #,Amount,Inc-Tax Amount,Tax Code,GST Amount";

// "$1234.50", "$-12.30": no grouping, no blanks, two places.
std::string myobMoney(const Decimal& amount);

// One field: as it stands, or quoted when it holds a comma, a quote or a line break,
// so a value can never add a field or a line to the file.
std::string myobField(std::string_view text);

// The invoice's transaction lines (without the empty line that follows them), with the
// GST of each charge at `gstPercent`.
std::vector<std::string> myobInvoiceLines(const MyobInvoice& inv, const MyobAccounts& accounts,
                                          const Decimal& gstPercent);

}  // namespace vok::addons
