#pragma once
// The warehouse's printed lists of one order (pick, shipping and put-away lists) and the
// current stock report.
#include <cstdint>

void PrintPickList(std::uint32_t orderId);
void PrintShippingList(std::uint32_t orderId);
void PrintPutawayList(std::uint32_t orderId);
void PrintCurrentStockReport();
