#pragma once
// The client's statement number between its invoice run and its billing. The first
// document of a client takes the next number of the company record (`CON:LAST_STMNT`)
// and keeps it in the client's statement summary row (`STMSUM`); every later document
// before the billing reuses it. The company row is locked from its read to the commit
// that writes the summary row, so two runs (or a run and the site run) never hand out
// one number twice and never make two summary rows for one client.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/decimal.h"

namespace vok::invoicing {

struct SummaryTotals {
  Decimal amount, gstCharges, gstCredits, adminCharge, fuelCharge, transport, warehouse, ccCharge, toll;
};

// The client's number: the summary row's, or a new one with its summary row. nullopt
// when the database refused (nothing was changed).
std::optional<std::uint32_t> takeStatementNumber(const std::string& client);

// A document's number with its totals in one transaction, under the company row's lock:
// the client's summary row is reused (its totals overwritten) or made with the next
// number, and the warehouse charges the document listed are marked as printed ('X').
// nullopt when the database refused: nothing was changed.
std::optional<std::uint32_t> recordDocument(const std::string& client, const SummaryTotals& totals,
                                            const std::vector<std::uint32_t>& warehouseCharges);

// Writes the document's totals into the client's summary row holding `number`. False
// when no such row exists (billed or removed meanwhile) or the database refused.
bool writeSummaryTotals(const std::string& client, std::uint32_t number, const SummaryTotals& totals);

}  // namespace vok::invoicing
