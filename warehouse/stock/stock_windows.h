#pragma once
// The warehouse's stock windows: stock in with put-away, stock out with picking, stock on
// hand and the weekly storage charge. The charges view and the printed lists are their
// own folders' (warehouse/charges/charges_windows.h, warehouse/reports/stock_reports.h).
#include <cstdint>
#include <string>

void StockIntoWarehouse();
void UpdateStockInOrder();
void UpdateORDERS_IN(std::uint32_t orderId, const std::string& client, const std::string& clientsClient,
                     const std::string& deliveryPoint);
void UpdateSTOCK_ITEMputAway();

void StockOutOfWarehouse();
void UpdateStockOutOrder();
void UpdateORDERS_OUT(std::uint32_t orderId, const std::string& client, const std::string& clientsClient,
                      const std::string& deliveryPoint);
void PickStock(std::uint32_t lineId, std::uint32_t ordered, std::uint32_t picked,
               const std::string& warehouse, const std::string& client, const std::string& clientsClient,
               const std::string& deliveryPoint, const std::string& product, const std::string& pickType);
void UpdateSTOCK_PICK(std::uint32_t lineId, const std::string& pickType);

void StockInWarehouse();
void ChangeStockItemDetails();

void CalculateStorageCharges();
